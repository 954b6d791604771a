#include "pc/real6.h"

#include <cmath>
#include <limits>

namespace velquint {
namespace {

constexpr int kExponentBias = 129;
constexpr int kMaxBiasedExponent = 255;
constexpr int kSignificandBits = 40;  // the implied leading 1 and the 39-bit fraction
constexpr int kFractionBits = kSignificandBits - 1;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
constexpr std::uint8_t kSignBit = 0x80;
// long double's significand on x86-64 is 64 bits, which the rounding below relies on.
constexpr int kExtendedBits = std::numeric_limits<long double>::digits;
static_assert(kExtendedBits == 64, "the 6-byte real needs the 80-bit extended format");
constexpr int kDroppedBits = kExtendedBits - kSignificandBits;
constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);

Real6 Pack(int biasedExponent, std::uint64_t fraction, bool negative) {
  Real6 r{};
  r.bytes[0] = static_cast<std::uint8_t>(biasedExponent);
  for (int i = 0; i < 5; ++i) r.bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (negative) r.bytes[5] |= kSignBit;
  return r;
}

}  // namespace

Real6 ToReal6(long double value) {
  const bool negative = std::signbit(value);
  if (std::isnan(value)) return Real6{};
  if (std::isinf(value)) {
    return Pack(kMaxBiasedExponent, kFractionMask, negative);
  }
  if (value == 0.0L) return Real6{};
  int exponent = 0;
  // value = m * 2^exponent with m in [0.5, 1): m * 2^64 is the whole significand, exactly.
  const long double m = std::frexp(std::fabs(value), &exponent);
  auto significand = static_cast<std::uint64_t>(std::ldexp(m, kExtendedBits));
  std::uint64_t kept = significand >> kDroppedBits;
  // To nearest; an exact half goes up in magnitude, that is away from zero.
  if ((significand & ((std::uint64_t{1} << kDroppedBits) - 1)) >= kHalf) ++kept;
  if (kept >> kSignificandBits) {  // rounded up to the next power of two
    kept >>= 1;
    ++exponent;
  }
  // 1.fraction * 2^(biased - 129) = m * 2^exponent, so biased = exponent - 1 + 129.
  const int biased = exponent - 1 + kExponentBias;
  if (biased <= 0) return Real6{};
  // Beyond the format: the largest magnitude it holds (the demo's times never come near).
  if (biased > kMaxBiasedExponent) return Pack(kMaxBiasedExponent, kFractionMask, negative);
  return Pack(biased, kept & kFractionMask, negative);
}

long double FromReal6(const Real6& value) {
  if (value.bytes[0] == 0) return 0.0L;
  std::uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= static_cast<std::uint64_t>(value.bytes[1 + i]) << (8 * i);
  const bool negative = (fraction >> kFractionBits) & 1;
  fraction &= kFractionMask;
  const long double magnitude =
      std::ldexp(static_cast<long double>((std::uint64_t{1} << kFractionBits) | fraction),
                 value.bytes[0] - kExponentBias - kFractionBits);
  return negative ? -magnitude : magnitude;
}

}  // namespace velquint
