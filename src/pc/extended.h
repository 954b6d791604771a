// The 80-bit extended real of the PC's floating-point unit, computed with integers so that every
// compiler and CPU gives the same bits: a sign, a 15-bit exponent biased by 16383 and a 64-bit
// significand with its leading 1 explicit. Every operation rounds to nearest, an exact half to
// the even significand, as the FPU does in its default mode.
//
// Only what the demo needs is here: zero and normal values. Results beyond the exponent range
// saturate to the largest magnitude and results below it become zero; the FPU would give
// infinities and denormals there, but the demo's values (times below 8, products below 10,000)
// never come near either end.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <limits>

namespace velquint {

struct Extended {
  std::uint64_t significand = 0;      // bit 63 set for every value but zero
  std::uint16_t signAndExponent = 0;  // bit 15 the sign, bits 0..14 the biased exponent
  // The same bits; +0 and -0 differ.
  friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

inline constexpr int kExtendedBias = 16383;
inline constexpr int kExtendedMaxExponent = 0x7FFE;  // 0x7FFF holds the FPU's infinities
inline constexpr int kExtendedSignificandBits = 64;
inline constexpr std::uint16_t kExtendedSignBit = 0x8000;

// A 128-bit unsigned integer as two halves.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

// The full product of two 64-bit integers, from 32-bit pieces: for compilers without a 128-bit
// integer type (32-bit targets). Always built, so that the tests check it against the other.
constexpr Wide MultiplyWidePortable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu;
  const std::uint64_t aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu;
  const std::uint64_t bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t highHigh = aHigh * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

constexpr Wide MultiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Unsigned128 = unsigned __int128;
  const Unsigned128 product = static_cast<Unsigned128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return MultiplyWidePortable(a, b);
#endif
}

namespace extended_detail {

constexpr int LeadingZeros(std::uint64_t v) {
  return std::countl_zero(v);
}

constexpr bool IsNegative(Extended x) {
  return (x.signAndExponent & kExtendedSignBit) != 0;
}

constexpr int BiasedExponent(Extended x) {
  return x.signAndExponent & 0x7FFF;
}

constexpr Extended Largest(bool negative) {
  return {~std::uint64_t{0},
          static_cast<std::uint16_t>((negative ? kExtendedSignBit : 0) | kExtendedMaxExponent)};
}

// The value significand.high:significand.low x 2^(biasedExponent - bias - 127), the high half's
// top bit set, rounded to 64 bits: to nearest, a half to even. The low half's lowest bit may
// stand for anything below it that was shifted out (a sticky bit).
constexpr Extended RoundWide(bool negative, int biasedExponent, Wide significand) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  // Up when above a half, or on a half with an odd last bit: computed, not branched on, as the
  // rest below the significand is as good as random.
  const bool up = (significand.low > kHalf) | ((significand.low == kHalf) & (significand.high & 1));
  std::uint64_t kept = significand.high + up;
  if (kept == 0) {  // carried out: 2^64 is 2^63 one exponent up
    kept = kHalf;
    ++biasedExponent;
  }
  if (biasedExponent > kExtendedMaxExponent) return Largest(negative);
  if (biasedExponent < 1) return {0, static_cast<std::uint16_t>(negative ? kExtendedSignBit : 0)};
  return {kept, static_cast<std::uint16_t>((negative ? kExtendedSignBit : 0) | biasedExponent)};
}

// Shifts right by `n` bits, keeping whether any bit shifted out was set in the lowest bit.
constexpr Wide ShiftRightSticky(Wide v, int n) {
  if (n == 0) return v;
  if (n >= 128) return {0, (v.high | v.low) != 0 ? 1u : 0u};
  std::uint64_t lost = 0;
  Wide r{};
  if (n >= 64) {
    lost = v.low | (n > 64 ? v.high << (128 - n) : 0);
    r = {0, n == 64 ? v.high : v.high >> (n - 64)};
  } else {
    lost = v.low << (64 - n);
    r = {v.high >> n, (v.low >> n) | (v.high << (64 - n))};
  }
  if (lost != 0) r.low |= 1;
  return r;
}

}  // namespace extended_detail

// From the bits as the FPU stores them.
constexpr Extended ExtendedFromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
  return {significand, signAndExponent};
}

// Exact.
constexpr Extended ExtendedFromInteger(std::int64_t n) {
  if (n == 0) return {};
  const bool negative = n < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(n) + 1 : static_cast<std::uint64_t>(n);
  const int zeros = extended_detail::LeadingZeros(magnitude);
  return {magnitude << zeros, static_cast<std::uint16_t>((negative ? kExtendedSignBit : 0) |
                                                         (kExtendedBias + 63 - zeros))};
}

// x x 2^n, exact within the range.
constexpr Extended ScaledByPowerOfTwo(Extended x, int n) {
  if (x.significand == 0) return x;
  const bool negative = extended_detail::IsNegative(x);
  return extended_detail::RoundWide(negative, extended_detail::BiasedExponent(x) + n,
                                    {x.significand, 0});
}

constexpr Extended Negated(Extended x) {
  return {x.significand, static_cast<std::uint16_t>(x.signAndExponent ^ kExtendedSignBit)};
}

constexpr Extended operator-(Extended x) {
  return Negated(x);
}

constexpr Extended operator*(Extended a, Extended b) {
  using namespace extended_detail;
  const bool negative = IsNegative(a) != IsNegative(b);
  if (a.significand == 0 || b.significand == 0) {
    return {0, static_cast<std::uint16_t>(negative ? kExtendedSignBit : 0)};
  }
  // (a x 2^-63) (b x 2^-63) = product x 2^-126, the product in [2^126, 2^128).
  Wide product = MultiplyWide(a.significand, b.significand);
  int exponent = BiasedExponent(a) + BiasedExponent(b) - kExtendedBias + 1;
  if ((product.high >> 63) == 0) {
    product = {(product.high << 1) | (product.low >> 63), product.low << 1};
    --exponent;
  }
  return RoundWide(negative, exponent, product);
}

constexpr Extended operator+(Extended a, Extended b) {
  using namespace extended_detail;
  if (b.significand == 0) {
    // -0 + -0 is -0; every other sum with a zero is the other value, +0 for two zeros.
    if (a.significand == 0 && a.signAndExponent != b.signAndExponent) return {};
    return a;
  }
  if (a.significand == 0) return b;
  // |a| >= |b|.
  if (BiasedExponent(a) < BiasedExponent(b) ||
      (BiasedExponent(a) == BiasedExponent(b) && a.significand < b.significand)) {
    const Extended t = a;
    a = b;
    b = t;
  }
  const bool negative = IsNegative(a);
  int exponent = BiasedExponent(a);
  const Wide big{a.significand, 0};
  const Wide small = ShiftRightSticky({b.significand, 0}, exponent - BiasedExponent(b));
  Wide sum{};
  if (IsNegative(a) == IsNegative(b)) {
    sum.low = big.low + small.low;
    sum.high = big.high + small.high + (sum.low < big.low ? 1 : 0);
    if (sum.high < big.high) {  // carried out of 128 bits: one bit right, the carry on top
      sum = ShiftRightSticky(sum, 1);
      sum.high |= std::uint64_t{1} << 63;
      ++exponent;
    }
  } else {
    sum.low = big.low - small.low;
    sum.high = big.high - small.high - (big.low < small.low ? 1 : 0);
    if (sum.high == 0 && sum.low == 0) return {};  // exact cancellation: +0
    // Left by the leading zeros: when many, b was shifted by at most one bit and nothing lost.
    const int zeros = sum.high != 0 ? LeadingZeros(sum.high) : 64 + LeadingZeros(sum.low);
    if (zeros >= 64) {
      sum = {sum.low << (zeros - 64), 0};
    } else if (zeros > 0) {
      sum = {(sum.high << zeros) | (sum.low >> (64 - zeros)), sum.low << zeros};
    }
    exponent -= zeros;
  }
  return RoundWide(negative, exponent, sum);
}

constexpr Extended operator-(Extended a, Extended b) {
  return a + Negated(b);
}

// By value; +0 and -0 are equivalent.
constexpr std::weak_ordering operator<=>(Extended a, Extended b) {
  using namespace extended_detail;
  const bool aZero = a.significand == 0;
  const bool bZero = b.significand == 0;
  if (aZero && bZero) return std::weak_ordering::equivalent;
  const int aSign = aZero ? 0 : IsNegative(a) ? -1 : 1;
  const int bSign = bZero ? 0 : IsNegative(b) ? -1 : 1;
  if (aSign != bSign) return aSign < bSign ? std::weak_ordering::less : std::weak_ordering::greater;
  // Same sign: compare magnitudes, exponent first.
  const auto magnitude = [](Extended x) {
    return Wide{static_cast<std::uint64_t>(BiasedExponent(x)), x.significand};
  };
  const Wide ma = magnitude(a);
  const Wide mb = magnitude(b);
  std::weak_ordering order = ma.high != mb.high ? ma.high <=> mb.high : ma.low <=> mb.low;
  return aSign < 0 ? 0 <=> order : order;
}

// The x87's "integer indefinite": what a store of an integer out of range gives.
inline constexpr std::int32_t kInt32Indefinite = std::numeric_limits<std::int32_t>::min();

// To the nearest integer, an exact half to the even one, as a 32-bit integer; out of range, the
// integer indefinite.
constexpr std::int32_t RoundToInt32(Extended x) {
  using namespace extended_detail;
  if (x.significand == 0) return 0;
  const int power = BiasedExponent(x) - kExtendedBias;  // x = significand x 2^(power - 63)
  if (power < -1) return 0;                             // below a half
  if (power > 31) return kInt32Indefinite;
  const int shift = 63 - power;  // 32..64
  const std::uint64_t whole = shift == 64 ? 0 : x.significand >> shift;
  const std::uint64_t rest = shift == 64 ? x.significand : x.significand << (64 - shift);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  const std::uint64_t rounded = whole + ((rest > kHalf) | ((rest == kHalf) & (whole & 1)));
  if (IsNegative(x)) {
    if (rounded > std::uint64_t{1} << 31) return kInt32Indefinite;
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(rounded));
  }
  if (rounded > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return kInt32Indefinite;
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace velquint
