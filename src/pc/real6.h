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

// Inline: the rain converts every drop's time twice a step.
namespace real6_detail {

inline constexpr int kExponentBias = 129;
inline constexpr int kMaxBiasedExponent = 255;
inline constexpr int kSignificandBits = 40;  // the implied leading 1 and the 39-bit fraction
inline constexpr int kFractionBits = kSignificandBits - 1;
inline constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
inline constexpr std::uint8_t kSignBit = 0x80;
inline constexpr int kDroppedBits = kExtendedSignificandBits - kSignificandBits;
inline constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
inline constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);
// Both formats put the binary point after the leading 1: 1.0 has 129 here and 16383 there.
inline constexpr int kExponentShift = kExtendedBias - kExponentBias;

constexpr Real6 Pack(int biasedExponent, std::uint64_t fraction, bool negative) {
  Real6 r{};
  r.bytes[0] = static_cast<std::uint8_t>(biasedExponent);
  for (int i = 0; i < 5; ++i) r.bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (negative) r.bytes[5] |= kSignBit;
  return r;
}

}  // namespace real6_detail

// Rounds to the 40-bit significand, to nearest, an exact half away from zero; too small: zero;
// too large: the largest magnitude, keeping the sign.
constexpr Real6 ToReal6(Extended value) {
  using namespace real6_detail;
  if (value.significand == 0) return Real6{};
  const bool negative = (value.signAndExponent & kExtendedSignBit) != 0;
  int biased = (value.signAndExponent & 0x7FFF) - kExponentShift;
  std::uint64_t kept = value.significand >> kDroppedBits;
  // To nearest; an exact half goes up in magnitude, that is away from zero.
  if ((value.significand & kDroppedMask) >= kHalf) ++kept;
  if (kept >> kSignificandBits) {  // rounded up to the next power of two
    kept >>= 1;
    ++biased;
  }
  if (biased <= 0) return Real6{};
  // Beyond the format: the largest magnitude it holds (the demo's times never come near).
  if (biased > kMaxBiasedExponent) return Pack(kMaxBiasedExponent, kFractionMask, negative);
  return Pack(biased, kept & kFractionMask, negative);
}

// Exact.
constexpr Extended FromReal6(const Real6& value) {
  using namespace real6_detail;
  if (value.bytes[0] == 0) return Extended{};
  std::uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= static_cast<std::uint64_t>(value.bytes[1 + i]) << (8 * i);
  const bool negative = (fraction >> kFractionBits) & 1;
  const std::uint64_t significand =
      ((std::uint64_t{1} << kFractionBits) | (fraction & kFractionMask)) << kDroppedBits;
  return ExtendedFromBits(static_cast<std::uint16_t>((negative ? kExtendedSignBit : 0) |
                                                     (value.bytes[0] + kExponentShift)),
                          significand);
}

}  // namespace velquint
