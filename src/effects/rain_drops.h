// 100 rain drops in ballistic flights, bouncing off the logo's shape in the collision mask.
// Heights count upward from the bottom row: height h is screen row 199 - h.
#pragma once

#include <array>
#include <cstdint>

#include "effects/collision_mask.h"
#include "pc/extended.h"
#include "pc/random.h"
#include "pc/real6.h"
#include "pc/vga.h"

namespace velquint {

inline constexpr int kRainDropCount = 100;

inline constexpr std::uint8_t kLaunchSpeed = 20;
inline constexpr std::uint8_t kFallAngleDegrees = 0;
inline constexpr std::uint8_t kBounceRightDegrees = 60;
inline constexpr std::uint8_t kBounceLeftDegrees = 150;

// The flight's constants as the 80-bit values the FPU works with (sign and exponent, then the
// significand), rounded from their decimals: -4.905 and 0.03.
inline constexpr Extended kGravityTerm = ExtendedFromBits(0xC001, 0x9CF5C28F5C28F5C3);
inline constexpr Extended kTimeStep = ExtendedFromBits(0x3FF9, 0xF5C28F5C28F5C28F);

// speed x cos(theta) and speed x sin(theta) of a launch at speed 20, each product rounded to the
// extended format, where theta = (angle / 180) x pi, each step rounded too, with pi to 64 bits
// (significand C90FDAA22168C235h) and the sine and cosine correctly rounded. The drops fly at
// three angles only, so the terms are constants; the tests work them out again from series at
// much higher precision.
struct LaunchTerms {
  Extended across;
  Extended up;
};

inline constexpr LaunchTerms kFallTerms = {ExtendedFromInteger(20), Extended{}};
inline constexpr LaunchTerms kBounceRightTerms = {ExtendedFromBits(0x4002, 0x9FFFFFFFFFFFFFFE),
                                                  ExtendedFromBits(0x4003, 0x8A906689B97F5443)};
inline constexpr LaunchTerms kBounceLeftTerms = {ExtendedFromBits(0xC003, 0x8A906689B97F5443),
                                                 ExtendedFromBits(0x4002, 0xA000000000000000)};

// A drop's angle is only ever one of the three, and its speed 20.
constexpr const LaunchTerms& LaunchTermsOf(std::uint8_t angle) {
  return angle == kBounceRightDegrees  ? kBounceRightTerms
         : angle == kBounceLeftDegrees ? kBounceLeftTerms
                                       : kFallTerms;
}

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
