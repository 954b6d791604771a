/*
 * Checks the search for changed areas between two pictures, first against exact rectangles, then
 * against random changes, then through the scaler that redraws from them. Pictures are flat
 * row-major pixel arrays; each test changes a copy, hands old and new to FindChangedAreas and
 * reads the rectangles it leaves in a vector reused from call to call. The last test feeds those
 * rectangles to SharpScaler and compares the patched window with a whole scale. Random input comes
 * from a generator with fixed seeds, so its number sequence repeats from run to run.
 */
#include "frontends/sdl/changed_areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "frontends/common/sharp_scaler.h"

namespace velquint {
namespace {

using Pixels = std::vector<std::uint32_t>;

// Pixels lie row after row without padding, so (x, y) is at y * width + x: in a 320-wide picture
// (2, 5) is element 1602. At checks no bounds; callers keep x and y inside size.
struct Picture {
  PictureSize size;
  Pixels pixels;
  explicit Picture(PictureSize s, std::uint32_t colour = 0)
      : size(s), pixels(static_cast<std::size_t>(s.width * s.height), colour) {}
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y * size.width + x)]; }
};

// Steps a linear congruential generator modulo 2^32 and drops the low eight bits, which repeat
// with short periods. The result fits 24 bits, so the small remainders taken from it below still
// vary well.
std::uint32_t Noise(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// The right and bottom edges are exclusive: {17, 9, 1, 1} holds pixel (17, 9) but not (18, 9).
bool Inside(const PictureRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

TEST(ChangedAreas, FewRectanglesThatHoldEveryChange) {
  struct Change {
    int x;
    int y;
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
    std::vector<PictureRect> areas;
  };
  // Pixels 10 and 18 have seven unchanged ones between them and share an area 18 - 10 + 1 = 9
  // wide; 10 and 19 have eight between and stay apart. Downwards, a single unchanged row
  // separates.
  const Case cases[] = {
      {"nothing changed", {}, {}},
      {"one pixel", {{17, 9}}, {{17, 9, 1, 1}}},
      {"the corners", {{0, 0}, {319, 199}}, {{0, 0, 1, 1}, {319, 199, 1, 1}}},
      {"close in a row: one", {{10, 5}, {18, 5}}, {{10, 5, 9, 1}}},
      {"apart in a row: two", {{10, 5}, {19, 5}}, {{10, 5, 1, 1}, {19, 5, 1, 1}}},
      {"a drop that fell a row", {{40, 20}, {41, 21}}, {{40, 20, 2, 2}}},
      {"a drop that fell three rows apart: two",
       {{40, 20}, {40, 22}},
       {{40, 20, 1, 1}, {40, 22, 1, 1}}},
      {"a column", {{300, 0}, {300, 1}, {300, 2}, {300, 3}}, {{300, 0, 1, 4}}},
      {"a slanted line", {{0, 0}, {3, 1}, {6, 2}, {9, 3}}, {{0, 0, 10, 4}}},
      {"either side of eight bytes", {{7, 3}, {8, 3}}, {{7, 3, 2, 1}}},
      {"the end of a row", {{311, 4}, {319, 4}}, {{311, 4, 9, 1}}},
      {"a run reaching the end of a row", {{317, 6}, {318, 6}, {319, 6}}, {{317, 6, 3, 1}}},
      // A row's last eight pixels and the next row's first: the search never runs past a row.
      {"the end of a row, the start of the next",
       {{315, 4}, {2, 5}},
       {{315, 4, 1, 1}, {2, 5, 1, 1}}},
      {"the last pixel of a row, the first of the next",
       {{319, 7}, {0, 8}},
       {{319, 7, 1, 1}, {0, 8, 1, 1}}},
  };
  // The expected lists are written by y, then x; sorting a copy keeps the order in which areas are
  // found out of the comparison.
  const auto sorted = [](std::vector<PictureRect> areas) {
    std::sort(areas.begin(), areas.end(), [](const PictureRect& a, const PictureRect& b) {
      return std::pair(a.y, a.x) < std::pair(b.y, b.x);
    });
    return areas;
  };
  std::vector<PictureRect> areas;
  for (const Case& c : cases) {
    // Colours, and DAC indexes (the palette unchanged): the same places.
    Picture before({320, 200}, 7);
    Picture now = before;
    // One-byte elements must give the same areas as four-byte ones, although eight bytes then span
    // eight pixels instead of two.
    std::vector<std::uint8_t> indexesBefore(before.pixels.size(), 7);
    std::vector<std::uint8_t> indexesNow = indexesBefore;
    for (const Change& change : c.changes) {
      now.At(change.x, change.y) = 9;
      indexesNow[static_cast<std::size_t>(change.y * 320 + change.x)] = 9;
    }
    FindChangedAreas(before.pixels, now.pixels, before.size, areas);
    EXPECT_EQ(sorted(areas), c.areas) << c.what << ", colours";
    // The vector still holds the areas of the colours here, so this also shows that a call
    // replaces old contents.
    FindChangedAreas(indexesBefore, indexesNow, before.size, areas);
    EXPECT_EQ(sorted(areas), c.areas) << c.what << ", indexes";
  }
}

TEST(ChangedAreas, ScatteredChangesAreAllHeldAndStaySmall) {
  std::uint32_t state = 99;
  const PictureSize size{320, 200};
  std::vector<PictureRect> areas;
  for (int round = 0; round < 20; ++round) {
    Picture before(size);
    for (auto& p : before.pixels) p = Noise(state) % 4;
    Picture now = before;
    // A rain pass: a couple of hundred pixels here and there.
    for (int i = 0; i < 200; ++i) ++now.At(Noise(state) % 320, Noise(state) % 200);
    FindChangedAreas(before.pixels, now.pixels, size, areas);
    // Overlapping areas count twice, so this is at least the number of pixels held. The limit is
    // 16000, against at most 200 changed pixels.
    long covered = 0;
    for (const PictureRect& r : areas) covered += static_cast<long>(r.width) * r.height;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        if (before.At(x, y) == now.At(x, y)) continue;
        ASSERT_TRUE(std::any_of(areas.begin(), areas.end(),
                                [&](const PictureRect& r) { return Inside(r, x, y); }))
            << x << ',' << y << ", round " << round;
      }
    }
    EXPECT_LT(covered, 64'000 / 4) << "round " << round;
  }
}

// The window's way of keeping its picture: scale the first picture whole, then for each next one
// only the output areas of what changed. It must end with what scaling each picture whole gives,
// in the window's letterbox too (nothing outside the picture's rectangle is written).
TEST(ChangedAreas, UpdatingTheChangedAreasGivesTheWholeScalesPicture) {
  struct Case {
    PictureSize source;
    PictureSize target;
  };
  // The ratios are mostly fractional and differ by axis, as 320x200 to 1000x750 is 3.125 by 3.75;
  // two targets are narrower than their source.
  const Case cases[] = {
      {{320, 200}, {640, 480}},  {{320, 200}, {960, 720}}, {{320, 200}, {1280, 960}},
      {{320, 200}, {1000, 750}}, {{720, 400}, {960, 720}}, {{720, 400}, {640, 480}},
      {{320, 200}, {300, 225}},
  };
  enum class Kind { kScattered, kColumn, kCorners, kEverything };
  constexpr std::uint32_t kBars = 0x00ABCDEF;
  constexpr int kBar = 3;  // letterbox on every side
  std::uint32_t state = 4242;
  std::vector<PictureRect> areas;
  for (const Case& c : cases) {
    SharpScaler scaler(c.source, c.target);
    const auto pitch = static_cast<std::size_t>(c.target.width + 2 * kBar);
    Pixels window(pitch * static_cast<std::size_t>(c.target.height + 2 * kBar), kBars);
    // Starts at the picture's top left pixel inside the bars: for a 640-wide target the pitch is
    // 646 and the offset 3 * 646 + 3 = 1941. The span runs on to the window's end, so bars to the
    // right and below stay reachable and a stray write there shows up.
    const std::span<std::uint32_t> picture = std::span(window).subspan(kBar * pitch + kBar);
    Picture shown(c.source);
    for (auto& p : shown.pixels) p = Noise(state);
    scaler.ScaleArea(shown.pixels, {0, 0, c.target.width, c.target.height}, picture, pitch);
    // Each kind starts from the picture the one before left, and the window is never scaled whole
    // again, so an error in one update would carry on into the next.
    for (const Kind kind : {Kind::kScattered, Kind::kColumn, Kind::kCorners, Kind::kEverything}) {
      Picture next = shown;
      switch (kind) {
        case Kind::kScattered:
          for (int i = 0; i < 300; ++i) {
            next.At(Noise(state) % c.source.width, Noise(state) % c.source.height) = Noise(state);
          }
          break;
        case Kind::kColumn:
          for (int y = 0; y < c.source.height; ++y) next.At(c.source.width - 7, y) = Noise(state);
          break;
        case Kind::kCorners:
          next.At(0, 0) = Noise(state);
          next.At(c.source.width - 1, c.source.height - 1) = Noise(state);
          break;
        case Kind::kEverything:  // a fade changes every colour
          // Flipping the lowest bit of three bytes leaves no pixel equal to its old value.
          for (auto& p : next.pixels) p ^= 0x010101;
          break;
      }
      FindChangedAreas(shown.pixels, next.pixels, c.source, areas);
      for (const PictureRect& area : areas) {
        // The area is in source pixels and OutputAreaOf turns it into target pixels; the colours
        // must come from the new picture.
        scaler.ScaleArea(next.pixels, scaler.OutputAreaOf(area), picture, pitch);
      }
      Pixels whole(static_cast<std::size_t>(c.target.width * c.target.height));
      scaler.Scale(next.pixels, whole);
      for (int y = 0; y < c.target.height + 2 * kBar; ++y) {
        for (int x = 0; x < c.target.width + 2 * kBar; ++x) {
          const bool bar =
              x < kBar || y < kBar || x >= c.target.width + kBar || y >= c.target.height + kBar;
          // The whole scale has no bars and a pitch of just the target width, so window pixel (3,
          // 3) is compared with its element 0.
          const std::uint32_t expected =
              bar ? kBars : whole[static_cast<std::size_t>((y - kBar) * c.target.width + x - kBar)];
          ASSERT_EQ(window[static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x)],
                    expected)
              << c.source.width << 'x' << c.source.height << " to " << c.target.width << 'x'
              << c.target.height << ", change " << static_cast<int>(kind) << ", at " << x - kBar
              << ',' << y - kBar;
        }
      }
      // The window now shows this picture, so the next search must compare with it; against an
      // older one, pixels changed in this round would be missed and stay on screen.
      shown = next;
    }
  }
}

}  // namespace
}  // namespace velquint
