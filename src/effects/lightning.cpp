#include "effects/lightning.h"

#include <cstdlib>

#include "pc/pc.h"

namespace velquint {
namespace {

constexpr std::int16_t kStrikeFirstColumn = 10;
constexpr std::uint32_t kStrikeColumns = 300;  // columns 10..309
constexpr std::int16_t kStrikeTargetRow = kScreenHeight - 1;

enum class BoltMove : std::uint8_t { kBackward, kForward, kSideways };

// How a direction moves each coordinate, and which way a new point must have passed the target
// to end the bolt: -1 below it, +1 above it, 0 not looked at.
struct BoltRule {
  BoltMove x;
  BoltMove y;
  std::int8_t xPast;
  std::int8_t yPast;
};

constexpr std::array<BoltRule, 9> kBoltRules = {{
    {BoltMove::kSideways, BoltMove::kForward, 0, 0},  // 0 is replaced before use
    {BoltMove::kBackward, BoltMove::kSideways, -1, 0},
    {BoltMove::kBackward, BoltMove::kBackward, -1, -1},
    {BoltMove::kSideways, BoltMove::kBackward, 0, -1},
    {BoltMove::kForward, BoltMove::kBackward, +1, -1},
    {BoltMove::kForward, BoltMove::kSideways, +1, 0},
    {BoltMove::kForward, BoltMove::kForward, +1, +1},
    {BoltMove::kSideways, BoltMove::kForward, 0, +1},
    {BoltMove::kBackward, BoltMove::kForward, -1, +1},
}};

// By the sign of (target - current) + 1: x first, then y.
constexpr std::array<std::array<std::int16_t, 3>, 3> kBoltDirections = {{
    {2, 1, 8},  // target to the left: above, same row, below
    {3, 7, 7},  // same column
    {4, 5, 6},  // to the right
}};

int Sign(int value) {
  return (value > 0) - (value < 0);
}

int MoveCoordinate(BoltMove move, int c, int step, RandomSource& random) {
  const auto s = static_cast<std::uint32_t>(step);
  switch (move) {
    case BoltMove::kBackward:
      return c - step + 1 + static_cast<int>(random.Below(s));
    case BoltMove::kForward:
      return c + 1 + static_cast<int>(random.Below(s));
    case BoltMove::kSideways:
      break;
  }
  return c - step + 1 + static_cast<int>(random.Below(2 * s));
}

bool HasPassed(std::int8_t sense, int value, int target) {
  return sense == 0 || (sense < 0 ? value < target : value > target);
}

bool OnScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

void FillBoltPoints(const BoltPointList& list, Screen& screen, std::uint8_t colour) {
  for (std::size_t i = 0; i < list.count; ++i) {
    const BoltPoint& p = list.points[i];
    PutPixel(screen, static_cast<std::uint16_t>(p.x), static_cast<std::uint16_t>(p.y), colour);
  }
}

// Bresenham along the major axis up to, not including, its end; the minor axis steps when the
// error term exceeds the major delta.
template <typename Visit>
void WalkLine(int& major, int majorEnd, int majorStride, int majorDelta, int& minor,
              int minorStride, int minorDelta, Visit visit) {
  int error = majorDelta / 2;
  while (major != majorEnd) {
    visit();
    major += majorStride;
    error += minorDelta;
    if (error > majorDelta) {
      minor += minorStride;
      error -= majorDelta;
    }
  }
}

}  // namespace

std::int16_t BoltDirection(std::int16_t x, std::int16_t y, std::int16_t targetX,
                           std::int16_t targetY) {
  return kBoltDirections[static_cast<std::size_t>(Sign(targetX - x) + 1)]
                        [static_cast<std::size_t>(Sign(targetY - y) + 1)];
}

void RecordBoltLine(BoltPointList& list, const Screen& screen, std::int16_t x1, std::int16_t y1,
                    std::int16_t x2, std::int16_t y2) {
  int x = x1;
  int y = y1;
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int strideX = x2 < x1 ? -1 : 1;
  const int strideY = y2 < y1 ? -1 : 1;
  auto record = [&] {
    if (OnScreen(x, y) && screen[static_cast<std::size_t>(y * kScreenWidth + x)] == 0 &&
        list.count < kBoltPointCapacity) {
      list.points[list.count++] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    }
  };
  // Strictly longer in x walks x; equal deltas walk y.
  if (dx > dy) {
    WalkLine(x, x2, strideX, dx, y, strideY, dy, record);
  } else {
    WalkLine(y, y2, strideY, dy, x, strideX, dx, record);
  }
}

// A loop rather than a call per step: directions that can stand still may take many steps, and
// the stack must not grow with them. The points and their order are those of the recursion.
void TraceBolt(BoltPointList& list, const Screen& screen, RandomSource& random, std::int16_t x,
               std::int16_t y, std::int16_t targetX, std::int16_t targetY, std::int16_t direction,
               std::int16_t step) {
  if (direction == 0) direction = BoltDirection(x, y, targetX, targetY);
  // No bolt for unknown directions or strides below a pixel, nor up-left in single pixels,
  // which never moves and so would never end.
  if (direction < 1 || direction > 8 || step < 1 || (direction == 2 && step == 1)) return;
  const BoltRule& rule = kBoltRules[static_cast<std::size_t>(direction)];
  int cx = x;
  int cy = y;
  while (cx != targetX || cy != targetY) {
    const int nx = MoveCoordinate(rule.x, cx, step, random);
    const int ny = MoveCoordinate(rule.y, cy, step, random);
    const bool overshoot = HasPassed(rule.xPast, nx, targetX) && HasPassed(rule.yPast, ny, targetY);
    if (nx < 1 || nx >= kScreenWidth || ny < 1 || ny >= kScreenHeight || overshoot) return;
    RecordBoltLine(list, screen, static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy),
                   static_cast<std::int16_t>(nx), static_cast<std::int16_t>(ny));
    cx = nx;
    cy = ny;
  }
}

void DrawBoltPoints(const BoltPointList& list, Screen& screen) {
  FillBoltPoints(list, screen, kBoltColour);
}

void EraseBoltPoints(const BoltPointList& list, Screen& screen) {
  FillBoltPoints(list, screen, 0);
}

void StrikeBolt(BoltPointList& list, Screen& screen, RandomSource& random) {
  list.count = 0;
  const auto x = static_cast<std::int16_t>(kStrikeFirstColumn + random.Below(kStrikeColumns));
  TraceBolt(list, screen, random, x, 0, x, kStrikeTargetRow, kBoltDirectionDown, kBoltStep);
  DrawBoltPoints(list, screen);
}

void StrikeLightning(Pc& pc, BoltPointList& list, std::uint8_t flashMs) {
  StrikeBolt(list, pc.vga.screen, pc.random);
  Delay(pc, flashMs);
  EraseBoltPoints(list, pc.vga.screen);
}

}  // namespace velquint
