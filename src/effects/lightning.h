// Lightning bolts: traced as a chain of random segments through the pixels that are 0, then
// drawn in white all at once, and erased by writing 0 to the same pixels.
#pragma once

#include <array>
#include <cstdint>

#include "assets/scene_palette.h"
#include "pc/random.h"
#include "pc/vga.h"

namespace velquint {

struct Pc;

// Room for the worst downward strike (five points per row), so no bolt is ever cut short.
inline constexpr int kBoltPointCapacity = 1000;
inline constexpr std::uint8_t kBoltColour = kGreyRampFirst;
inline constexpr std::int16_t kBoltStep = 5;
inline constexpr std::int16_t kBoltDirectionDown = 7;

struct BoltPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend bool operator==(const BoltPoint&, const BoltPoint&) = default;
};

struct BoltPointList {
  std::uint16_t count = 0;
  std::array<BoltPoint, kBoltPointCapacity> points{};
};

// The direction code 1..8 that points from (x, y) towards the target.
std::int16_t BoltDirection(std::int16_t x, std::int16_t y, std::int16_t targetX,
                           std::int16_t targetY);
// Appends the pixels of the line from (x1, y1) towards (x2, y2) that are 0 on the screen,
// leaving out (x2, y2). Pixels off the screen, and points past the list's end, are left out.
void RecordBoltLine(BoltPointList& list, const Screen& screen, std::int16_t x1, std::int16_t y1,
                    std::int16_t x2, std::int16_t y2);
// Traces from (x, y) towards the target in random segments of up to `step` pixels along
// `direction` (1 left, clockwise to 8 down-left; 0 picks it from the target). Draws nothing.
void TraceBolt(BoltPointList& list, const Screen& screen, RandomSource& random, std::int16_t x,
               std::int16_t y, std::int16_t targetX, std::int16_t targetY, std::int16_t direction,
               std::int16_t step);
void DrawBoltPoints(const BoltPointList& list, Screen& screen);
void EraseBoltPoints(const BoltPointList& list, Screen& screen);
// Empties the list, traces a bolt down from a random column of the top row and draws it; the
// bolt stays on the screen.
void StrikeBolt(BoltPointList& list, Screen& screen, RandomSource& random);
// A strike that is erased again after `flashMs`.
void StrikeLightning(Pc& pc, BoltPointList& list, std::uint8_t flashMs);

}  // namespace velquint
