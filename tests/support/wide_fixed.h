// Reals to far more precision than the extended format, for checking its constants and its
// rounding independently of the code under test: fixed-point numbers of 384 bits (64 whole,
// 320 fractional) in 32-bit pieces, so that they work the same on every target, and series for
// pi, sine and cosine on them. Every operation truncates; the errors stay near 2^-310, far below
// the 2^-64 the extended format resolves.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

#include "pc/extended.h"

namespace velquint::testing {

class WideFixed {
 public:
  static constexpr int kLimbs = 12;
  static constexpr int kFractionBits = 320;

  WideFixed() = default;
  static WideFixed Integer(std::uint64_t n) {
    WideFixed f;
    f.limbs_[kFractionBits / 32] = static_cast<std::uint32_t>(n);
    f.limbs_[kFractionBits / 32 + 1] = static_cast<std::uint32_t>(n >> 32);
    return f;
  }
  // significand x 2^power, exactly; the bits must lie within the format.
  static WideFixed Dyadic(std::uint64_t significand, int power) {
    WideFixed f;
    for (int bit = 0; bit < 64; ++bit) {
      if (((significand >> bit) & 1) == 0) continue;
      const int at = bit + power + kFractionBits;
      EXPECT_TRUE(at >= 0 && at < kLimbs * 32) << "bit out of the format";
      if (at >= 0 && at < kLimbs * 32) f.limbs_[at / 32] |= std::uint32_t{1} << (at % 32);
    }
    return f;
  }
  // The magnitude of an extended value.
  static WideFixed Of(Extended x) {
    if (x.significand == 0) return {};
    return Dyadic(x.significand, (x.signAndExponent & 0x7FFF) - kExtendedBias - 63);
  }

  bool IsZero() const {
    for (std::uint32_t l : limbs_) {
      if (l != 0) return false;
    }
    return true;
  }
  friend bool operator<(const WideFixed& a, const WideFixed& b) {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i];
    }
    return false;
  }
  friend WideFixed operator+(WideFixed a, const WideFixed& b) {
    std::uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
      carry += std::uint64_t{a.limbs_[i]} + b.limbs_[i];
      a.limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    return a;
  }
  // a - b for a >= b.
  friend WideFixed operator-(WideFixed a, const WideFixed& b) {
    std::int64_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
      std::int64_t d = std::int64_t{a.limbs_[i]} - b.limbs_[i] - borrow;
      borrow = d < 0 ? 1 : 0;
      if (d < 0) d += std::int64_t{1} << 32;
      a.limbs_[i] = static_cast<std::uint32_t>(d);
    }
    return a;
  }
  friend WideFixed operator*(const WideFixed& a, const WideFixed& b) {
    std::array<std::uint64_t, 2 * kLimbs + 1> wide{};
    for (int i = 0; i < kLimbs; ++i) {
      std::uint64_t carry = 0;
      for (int j = 0; j < kLimbs; ++j) {
        const std::uint64_t t = std::uint64_t{a.limbs_[i]} * b.limbs_[j] + wide[i + j] + carry;
        wide[i + j] = t & 0xFFFFFFFFu;
        carry = t >> 32;
      }
      wide[i + kLimbs] += carry;
    }
    WideFixed r;
    for (int i = 0; i < kLimbs; ++i)
      r.limbs_[i] = static_cast<std::uint32_t>(wide[i + kFractionBits / 32]);
    return r;
  }
  WideFixed Times(std::uint32_t n) const {
    WideFixed r;
    std::uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
      carry += std::uint64_t{limbs_[i]} * n;
      r.limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    return r;
  }
  WideFixed DividedBy(std::uint32_t n) const {
    WideFixed r;
    std::uint64_t rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
      rest = (rest << 32) | limbs_[i];
      r.limbs_[i] = static_cast<std::uint32_t>(rest / n);
      rest %= n;
    }
    return r;
  }

  // To the extended format, to nearest, a half to even. An `exact` value (one that no series
  // truncated) is rounded by all its bits; otherwise nullopt when it lies so near a half that
  // the series' errors could tip it.
  std::optional<Extended> Rounded(bool negative, bool exact = false) const {
    int top = kLimbs * 32 - 1;
    while (top >= 0 && Bit(top) == 0) --top;
    const std::uint16_t sign = negative ? kExtendedSignBit : 0;
    if (top < 0) return ExtendedFromBits(sign, 0);
    std::uint64_t significand = 0;
    for (int k = 0; k < 64; ++k)
      significand |= static_cast<std::uint64_t>(Bit(top - k)) << (63 - k);
    // The bits below the significand against a half of its last place.
    const int first = top - 64;
    const int lowest = exact ? 0 : kGuardBits;
    const int halfBit = Bit(first);
    bool restZero = true;
    bool restOnes = true;
    for (int b = first - 1; b >= lowest; --b) {
      restZero = restZero && Bit(b) == 0;
      restOnes = restOnes && Bit(b) == 1;
    }
    bool up = halfBit == 1;
    if (exact) {
      if (halfBit == 1 && restZero) up = (significand & 1) != 0;  // a tie: to even
    } else if (first >= kGuardBits && ((halfBit == 1 && restZero) || (halfBit == 0 && restOnes))) {
      return std::nullopt;  // too near a half to call
    }
    int power = top - kFractionBits;
    if (up) {
      ++significand;
      if (significand == 0) {
        significand = std::uint64_t{1} << 63;
        ++power;
      }
    }
    return ExtendedFromBits(static_cast<std::uint16_t>(sign | (power + kExtendedBias)),
                            significand);
  }

  std::uint64_t Whole() const {
    return std::uint64_t{limbs_[kFractionBits / 32]} | std::uint64_t{limbs_[kFractionBits / 32 + 1]}
                                                           << 32;
  }
  // The first 32 bits of the fraction, as a 32-bit integer.
  std::uint32_t FractionTop32() const { return limbs_[kFractionBits / 32 - 1]; }

 private:
  // The lowest bits carry the truncation errors of the series; they decide nothing.
  static constexpr int kGuardBits = 32;
  int Bit(int b) const { return b < 0 ? 0 : (limbs_[b / 32] >> (b % 32)) & 1; }
  std::array<std::uint32_t, kLimbs> limbs_{};
};

// A value with its sign, for series whose terms alternate.
struct SignedWide {
  WideFixed magnitude;
  bool negative = false;
};

inline SignedWide Difference(const WideFixed& plus, const WideFixed& minus) {
  if (plus < minus) return {minus - plus, true};
  return {plus - minus, false};
}

// pi = 16 atan(1/5) - 4 atan(1/239), atan(1/k) = 1/k - 1/(3k^3) + 1/(5k^5) - ...
inline WideFixed Pi() {
  const auto atanOfInverse = [](std::uint32_t k) {
    WideFixed plus, minus;
    WideFixed power = WideFixed::Integer(1).DividedBy(k);
    for (std::uint32_t n = 0; !power.IsZero(); ++n) {
      (n % 2 == 0 ? plus : minus) = (n % 2 == 0 ? plus : minus) + power.DividedBy(2 * n + 1);
      power = power.DividedBy(k * k);
    }
    return plus - minus;
  };
  return atanOfInverse(5).Times(16) - atanOfInverse(239).Times(4);
}

// Taylor series of sine and cosine of x >= 0.
inline std::pair<SignedWide, SignedWide> SineAndCosine(const WideFixed& x) {
  WideFixed sinPlus, sinMinus, cosPlus, cosMinus;
  WideFixed term = WideFixed::Integer(1);  // x^n / n!
  for (std::uint32_t n = 0; !term.IsZero() || n < 2; ++n) {
    WideFixed& sum =
        n % 2 == 0 ? (n % 4 == 0 ? cosPlus : cosMinus) : (n % 4 == 1 ? sinPlus : sinMinus);
    sum = sum + term;
    term = (term * x).DividedBy(n + 1);
  }
  return {Difference(sinPlus, sinMinus), Difference(cosPlus, cosMinus)};
}

// The extended value nearest to numerator / denominator.
inline Extended NearestExtended(std::int64_t numerator, std::uint32_t denominator) {
  const bool negative = numerator < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(numerator) + 1 : static_cast<std::uint64_t>(numerator);
  const std::optional<Extended> r =
      WideFixed::Integer(magnitude).DividedBy(denominator).Rounded(negative);
  EXPECT_TRUE(r.has_value()) << numerator << "/" << denominator << " is too near a half";
  return r.value_or(Extended{});
}

}  // namespace velquint::testing
