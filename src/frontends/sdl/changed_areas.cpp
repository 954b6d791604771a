#include "frontends/sdl/changed_areas.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velquint {
namespace {

int Right(const PictureRect& r) {
  return r.x + r.width - 1;
}

// The first pixel in [from, end) where the rows `before` and `now` differ; `end` when none. Eight
// bytes are compared at a time, and the first differing byte of a word is its lowest one in
// memory.
template <typename Pixel>
int NextDifference(const Pixel* before, const Pixel* now, int from, int end) {
  constexpr int kWordPixels = static_cast<int>(sizeof(std::uint64_t) / sizeof(Pixel));
  constexpr int kPixelBits = 8 * static_cast<int>(sizeof(Pixel));
  int x = from;
  for (; x + kWordPixels <= end; x += kWordPixels) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, before + x, sizeof a);
    std::memcpy(&b, now + x, sizeof b);
    if (a == b) continue;
    if constexpr (std::endian::native == std::endian::little) {
      return x + std::countr_zero(a ^ b) / kPixelBits;
    } else {
      return x + std::countl_zero(a ^ b) / kPixelBits;
    }
  }
  for (; x < end; ++x) {
    if (before[x] != now[x]) return x;
  }
  return end;
}

template <typename Pixel>
void FindChanged(std::span<const Pixel> before, std::span<const Pixel> now, PictureSize size,
                 std::vector<PictureRect>& areas) {
  areas.clear();
  // Areas reaching the row above are `open`: a run of this row that comes near one joins it.
  std::size_t openFrom = 0;
  const auto width = static_cast<std::size_t>(size.width);
  for (int y = 0; y < size.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width);
    const Pixel* was = &before[row];
    const Pixel* is = &now[row];
    // Most rows are as they were: compared whole first.
    const bool rowSame = std::memcmp(was, is, width * sizeof(Pixel)) == 0;
    // Past the last change of a run, the pixels it could join with are known to be the same.
    const auto beyond = [&](int last) { return std::min(size.width, last + kChangedAreaJoin + 1); };
    int x = rowSame ? size.width : NextDifference(was, is, 0, size.width);
    while (x < size.width) {
      const int first = x;
      int last = x;
      for (;;) {
        const int next = NextDifference(was, is, last + 1, beyond(last));
        if (next == beyond(last)) break;
        last = next;
      }
      x = NextDifference(was, is, beyond(last), size.width);
      const auto joins = [&](const PictureRect& r) {
        return r.y + r.height >= y && first <= Right(r) + kChangedAreaJoin &&
               last >= r.x - kChangedAreaJoin;
      };
      const auto open =
          std::find_if(areas.begin() + static_cast<std::ptrdiff_t>(openFrom), areas.end(), joins);
      if (open == areas.end()) {
        areas.push_back({first, y, last - first + 1, 1});
        continue;
      }
      const int left = std::min(open->x, first);
      const int right = std::max(Right(*open), last);
      *open = {left, open->y, right - left + 1, y - open->y + 1};
    }
    // Areas that did not reach this row are closed; the open ones go to the end.
    const auto closed =
        std::partition(areas.begin() + static_cast<std::ptrdiff_t>(openFrom), areas.end(),
                       [&](const PictureRect& r) { return r.y + r.height <= y; });
    openFrom = static_cast<std::size_t>(closed - areas.begin());
  }
}

}  // namespace

void FindChangedAreas(std::span<const std::uint8_t> before, std::span<const std::uint8_t> now,
                      PictureSize size, std::vector<PictureRect>& areas) {
  FindChanged(before, now, size, areas);
}

void FindChangedAreas(std::span<const std::uint32_t> before, std::span<const std::uint32_t> now,
                      PictureSize size, std::vector<PictureRect>& areas) {
  FindChanged(before, now, size, areas);
}

}  // namespace velquint
