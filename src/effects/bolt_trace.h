#pragma once
// Lightning bolts: a jagged one-pixel path traced into a point list first, then
// flashed all at once and later erased pixel by pixel.

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/random.h"
#include "pc/vga.h"

constexpr uint8_t kBoltColour = 224;
constexpr int16_t kBoltStrikeCode = 7;  // down
constexpr int16_t kBoltStrikeStepPx = 5;
constexpr int16_t kBoltStrikeFirstColumn = 10;
constexpr uint32_t kBoltStrikeColumns = 300;  // 10..309
constexpr int16_t kBoltStrikeTargetRow = 199;

// A downward strike descends at least one row a step and records at most one
// point per pixel of its largest stride, so 199 rows never need more than this.
constexpr size_t kBoltPointCapacity = static_cast<size_t>(kBoltStrikeStepPx) * kBoltStrikeTargetRow;

struct BoltPoint {
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const BoltPoint&, const BoltPoint&) = default;
};

struct BoltPointList {
  uint16_t count = 0;
  std::array<BoltPoint, kBoltPointCapacity> points{};
};

// Direction code 1..8 (1 left, then clockwise through up to 8 down-left) from
// the current point towards the target.
int16_t BoltDirection(int16_t currentX, int16_t currentY, int16_t targetX, int16_t targetY);

// Appends the pixels of the line from (x1, y1) towards (x2, y2) that are 0 on the
// screen, leaving out (x2, y2). Pixels off the screen and points beyond the
// list's capacity are left out too.
void RecordBoltLine(BoltPointList& list, const Screen& screen, int16_t x1, int16_t y1, int16_t x2,
                    int16_t y2);

// Traces a bolt from the current point towards the target in random segments of
// up to `step` pixels along direction `code` (0 picks it from the target).
// Appends points only; draws nothing.
void TraceBolt(BoltPointList& list, const Screen& screen, RandomSource& random, int16_t currentX,
               int16_t currentY, int16_t targetX, int16_t targetY, int16_t code, int16_t step);

void DrawBoltPoints(const BoltPointList& list, Screen& screen);
void EraseBoltPoints(const BoltPointList& list, Screen& screen);
