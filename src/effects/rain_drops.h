// 100 rain drops in ballistic flights, bouncing off the logo's shape in the collision mask.
// Heights count upward from the bottom row: height h is screen row 199 - h.
#pragma once

#include <array>
#include <cstdint>

#include "effects/collision_mask.h"
#include "pc/random.h"
#include "pc/real6.h"
#include "pc/vga.h"

namespace velquint {

inline constexpr int kRainDropCount = 100;

struct RainDrop {
  std::int16_t startX = 0;
  std::int16_t startY = 0;
  std::uint8_t colour = 0;
  std::uint8_t speed = 0;
  std::uint8_t angle = 0;
  Real6 time{};
};

using RainDrops = std::array<RainDrop, kRainDropCount>;

void InitRainDrops(RainDrops& drops, RandomSource& random);
void RespawnRainDrop(RainDrop& drop, RandomSource& random);
void StepRainDrops(RainDrops& drops, Screen& screen, CollisionMask mask, RandomSource& random);

}  // namespace velquint
