#include "pc/real6.h"

#include <cmath>

namespace velquint {

// Placeholder conversion until the exact rounding lands: truncates the significand.
Real6 ToReal6(long double value) {
  Real6 r{};
  if (value == 0.0L) return r;
  int exponent = 0;
  const long double m = std::frexp(std::fabs(value), &exponent);  // m in [0.5, 1)
  const int biased = exponent - 1 + 129;
  if (biased <= 0) return r;
  const auto significand = static_cast<std::uint64_t>(std::ldexp(m, 40));  // 40 bits, top one set
  const std::uint64_t fraction = significand & ((1ULL << 39) - 1);
  r.bytes[0] = static_cast<std::uint8_t>(biased);
  for (int i = 0; i < 5; ++i) r.bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (value < 0) r.bytes[5] |= 0x80;
  return r;
}

long double FromReal6(const Real6& value) {
  if (value.bytes[0] == 0) return 0.0L;
  std::uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= static_cast<std::uint64_t>(value.bytes[1 + i]) << (8 * i);
  const bool negative = (fraction >> 39) & 1;
  fraction &= (1ULL << 39) - 1;
  const long double magnitude =
      std::ldexp(static_cast<long double>((1ULL << 39) | fraction), value.bytes[0] - 129 - 39);
  return negative ? -magnitude : magnitude;
}

}  // namespace velquint
