#include "frontends/sdl/changed_areas.h"

#include <algorithm>
#include <cstring>

namespace velquint {
namespace {

constexpr int kBlock = 16;

int Right(const PictureRect& r) {
  return r.x + r.width - 1;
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
    // Most rows are as they were: compared whole first, and then in blocks.
    const bool rowSame = std::memcmp(&before[row], &now[row], width * sizeof(Pixel)) == 0;
    int x = rowSame ? size.width : 0;
    while (x < size.width) {
      if (x + kBlock <= size.width &&
          std::memcmp(&before[row + static_cast<std::size_t>(x)],
                      &now[row + static_cast<std::size_t>(x)], kBlock * sizeof(Pixel)) == 0) {
        x += kBlock;
        continue;
      }
      if (before[row + static_cast<std::size_t>(x)] == now[row + static_cast<std::size_t>(x)]) {
        ++x;
        continue;
      }
      const int first = x;
      int last = x;
      for (++x; x < size.width && x <= last + kChangedAreaJoin; ++x) {
        if (before[row + static_cast<std::size_t>(x)] != now[row + static_cast<std::size_t>(x)]) {
          last = x;
        }
      }
      x = last + 1;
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
