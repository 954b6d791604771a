// Extended values from and to doubles, for tests that write their values as decimals. Every
// double is exactly an extended value; the way back rounds the significand to 53 bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <ostream>

#include "pc/extended.h"

namespace velquint {

namespace testing {

inline Extended ExtendedFromDouble(double v) {
  if (v == 0) return ExtendedFromBits(std::signbit(v) ? kExtendedSignBit : 0, 0);
  int power = 0;
  const double m = std::frexp(std::fabs(v), &power);  // v = m x 2^power, m in [0.5, 1)
  const auto significand = static_cast<std::uint64_t>(std::ldexp(m, 64));
  const int biased = power - 1 + kExtendedBias;
  return ExtendedFromBits(static_cast<std::uint16_t>((v < 0 ? kExtendedSignBit : 0) | biased),
                          significand);
}

inline double ToDouble(Extended x) {
  if (x.significand == 0) return 0.0;
  const double magnitude = std::ldexp(static_cast<double>(x.significand),
                                      (x.signAndExponent & 0x7FFF) - kExtendedBias - 63);
  return (x.signAndExponent & kExtendedSignBit) != 0 ? -magnitude : magnitude;
}

}  // namespace testing

inline void PrintTo(const Extended& x, std::ostream* os) {
  *os << testing::ToDouble(x) << " (" << std::hex << x.signAndExponent << ":" << x.significand
      << std::dec << ")";
}

}  // namespace velquint
