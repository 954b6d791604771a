#include "effects/bolt_trace.h"

#include <cstdlib>

namespace {

constexpr int kScreenWidthPx = 320;
constexpr int kScreenHeightPx = 200;

enum class BoltMove : uint8_t { kBackward, kForward, kSideways };

// Which way a new point has passed the target: -1 below it, +1 above it, 0 not looked at.
struct BoltRule {
  BoltMove x;
  BoltMove y;
  int8_t xPast;
  int8_t yPast;
};

constexpr std::array<BoltRule, 9> kBoltRules = {{
    {BoltMove::kSideways, BoltMove::kForward, 0, 0},  // 0 is resolved before use
    {BoltMove::kBackward, BoltMove::kSideways, -1, 0},
    {BoltMove::kBackward, BoltMove::kBackward, -1, -1},
    {BoltMove::kSideways, BoltMove::kBackward, 0, -1},
    {BoltMove::kForward, BoltMove::kBackward, +1, -1},
    {BoltMove::kForward, BoltMove::kSideways, +1, 0},
    {BoltMove::kForward, BoltMove::kForward, +1, +1},
    {BoltMove::kSideways, BoltMove::kForward, 0, +1},
    {BoltMove::kBackward, BoltMove::kForward, -1, +1},
}};

// Indexed by the sign of (target - current) + 1, x first, then y.
constexpr std::array<std::array<int16_t, 3>, 3> kBoltDirections = {{
    {2, 1, 8},  // target to the left: above, same row, below
    {3, 7, 7},  // same column
    {4, 5, 6},  // target to the right
}};

int Sign(int value) { return (value > 0) - (value < 0); }

int MoveCoordinate(BoltMove move, int c, int step, RandomSource& random) {
  const auto s = static_cast<uint32_t>(step);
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

bool HasPassed(int8_t sense, int value, int target) {
  return sense == 0 || (sense < 0 ? value < target : value > target);
}

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidthPx && y >= 0 && y < kScreenHeightPx; }

void FillBoltPoints(const BoltPointList& list, Screen& screen, uint8_t colour) {
  for (size_t i = 0; i < list.count; ++i) {
    const BoltPoint& p = list.points[i];
    screen[static_cast<size_t>(p.y) * kScreenWidthPx + static_cast<size_t>(p.x)] = colour;
  }
}

}  // namespace

int16_t BoltDirection(int16_t currentX, int16_t currentY, int16_t targetX, int16_t targetY) {
  return kBoltDirections[static_cast<size_t>(Sign(targetX - currentX) + 1)]
                        [static_cast<size_t>(Sign(targetY - currentY) + 1)];
}

void RecordBoltLine(BoltPointList& list, const Screen& screen, int16_t x1, int16_t y1, int16_t x2,
                    int16_t y2) {
  int x = x1;
  int y = y1;
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int strideX = x2 < x1 ? -1 : 1;
  const int strideY = y2 < y1 ? -1 : 1;
  auto record = [&] {
    if (OnScreen(x, y) && screen[static_cast<size_t>(y) * kScreenWidthPx + static_cast<size_t>(x)] == 0 &&
        list.count < kBoltPointCapacity) {
      list.points[list.count++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
  };
  if (dx > dy) {
    int error = dx / 2;
    while (x != x2) {
      record();
      x += strideX;
      error += dy;
      if (error > dx) {
        y += strideY;
        error -= dx;
      }
    }
  } else {
    int error = dy / 2;
    while (y != y2) {
      record();
      y += strideY;
      error += dx;
      if (error > dy) {
        x += strideX;
        error -= dy;
      }
    }
  }
}

// A loop, not self-calls: codes that may stand still can take many steps, and the
// stack must not grow with them. The points and their order are the same.
void TraceBolt(BoltPointList& list, const Screen& screen, RandomSource& random, int16_t currentX,
               int16_t currentY, int16_t targetX, int16_t targetY, int16_t code, int16_t step) {
  if (code == 0) code = BoltDirection(currentX, currentY, targetX, targetY);
  // Unknown codes, strides below a pixel, and up-left in single pixels (which
  // never moves) would give no bolt or one that never ends.
  if (code < 1 || code > 8 || step < 1 || (code == 2 && step == 1)) return;
  const BoltRule& rule = kBoltRules[static_cast<size_t>(code)];
  int x = currentX;
  int y = currentY;
  while (x != targetX || y != targetY) {
    const int nx = MoveCoordinate(rule.x, x, step, random);
    const int ny = MoveCoordinate(rule.y, y, step, random);
    const bool overshoot = HasPassed(rule.xPast, nx, targetX) && HasPassed(rule.yPast, ny, targetY);
    if (nx < 1 || nx >= kScreenWidthPx || ny < 1 || ny >= kScreenHeightPx || overshoot) return;
    RecordBoltLine(list, screen, static_cast<int16_t>(x), static_cast<int16_t>(y),
                   static_cast<int16_t>(nx), static_cast<int16_t>(ny));
    x = nx;
    y = ny;
  }
}

void DrawBoltPoints(const BoltPointList& list, Screen& screen) { FillBoltPoints(list, screen, kBoltColour); }

void EraseBoltPoints(const BoltPointList& list, Screen& screen) { FillBoltPoints(list, screen, 0); }
