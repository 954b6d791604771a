// The 6-byte real storage format: byte 0 the exponent biased by 129 (0: the value is zero),
// bytes 1..5 the 39-bit fraction, least significant first, with the sign in the top bit of
// byte 5; the leading 1 is implied.
#pragma once

#include <array>
#include <cstdint>

#include "pc/extended.h"

namespace velquint {

struct Real6 {
  std::array<std::uint8_t, 6> bytes{};
  friend bool operator==(const Real6&, const Real6&) = default;
};

// Rounds to the 40-bit significand, to nearest, an exact half away from zero; too small: zero;
// too large: the largest magnitude, keeping the sign.
Real6 ToReal6(Extended value);
// Exact.
Extended FromReal6(const Real6& value);

}  // namespace velquint
