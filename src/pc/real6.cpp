#include "pc/real6.h"

namespace velquint {
namespace {

constexpr int kExponentBias = 129;
constexpr int kMaxBiasedExponent = 255;
constexpr int kSignificandBits = 40;  // the implied leading 1 and the 39-bit fraction
constexpr int kFractionBits = kSignificandBits - 1;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
constexpr std::uint8_t kSignBit = 0x80;
constexpr int kDroppedBits = kExtendedSignificandBits - kSignificandBits;
constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);
// Both formats put the binary point after the leading 1: 1.0 has 129 here and 16383 there.
constexpr int kExponentShift = kExtendedBias - kExponentBias;

Real6 Pack(int biasedExponent, std::uint64_t fraction, bool negative) {
  Real6 r{};
  r.bytes[0] = static_cast<std::uint8_t>(biasedExponent);
  for (int i = 0; i < 5; ++i) r.bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (negative) r.bytes[5] |= kSignBit;
  return r;
}

}  // namespace

Real6 ToReal6(Extended value) {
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

Extended FromReal6(const Real6& value) {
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
