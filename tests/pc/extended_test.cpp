/*
 * Checks the arithmetic on Extended, a floating-point value with a 64-bit significand whose
 * leading bit is stored, down to the last bit of the result. Tables of worked cases cover integer
 * conversion, sums, products, rounding to 32 bits, comparison and the ends of the range. A seeded
 * random run then compares sums and products with exact results that WideFixed works out and
 * rounds on its own. Equality on Extended compares bits, so a wrong sign of zero fails a test just
 * as a wrong last bit does.
 */
#include "pc/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "support/extended_values.h"
#include "support/wide_fixed.h"

namespace velquint {
namespace {

using testing::WideFixed;

// Builds a value from its raw parts: the sign in bit 15 above the biased exponent, then the
// significand, read as significand / 2^63. X(0x4003, 0xA000000000000000) is 1.25 x 2^(0x4003 -
// 0x3FFF) = 1.25 x 16 = 20.
Extended X(std::uint16_t signAndExponent, std::uint64_t significand) {
  return ExtendedFromBits(signAndExponent, significand);
}

// The explicit leading bit. On its own it is a significand of exactly 1.0; bit 0 beside it is
// worth 2^-63 at exponent kOne.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint16_t kOne = 0x3FFF;  // the biased exponent of [1, 2)

// The ends of int64 are the delicate cases. The maximum, 2^63 - 1, has 63 one bits, so it moves up
// one place and ends in E, with exponent kOne + 62 = 0x403D. The minimum has the magnitude 2^63,
// which a signed 64-bit integer cannot hold, so its sign must be split off without a signed
// negation.
TEST(Extended, IntegersAreExactWithTheLeadingBitExplicit) {
  const struct {
    std::int64_t n;
    Extended bits;
  } cases[] = {
      {0, X(0, 0)},
      {1, X(kOne, kTop)},
      {-1, X(0x8000 | kOne, kTop)},
      {20, X(0x4003, 0xA000000000000000)},
      {std::numeric_limits<std::int64_t>::max(), X(0x403D, 0xFFFFFFFFFFFFFFFE)},
      {std::numeric_limits<std::int64_t>::min(), X(0xC03E, kTop)},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtendedFromInteger(c.n), c.bits) << c.n;
}

struct OperationCase {
  const char* name;
  Extended a, b, result;
};

// The rounding cases that matter: exact halves to even, carries into the exponent, sticky bits
// from far below, cancellation, zeros and their signs.
TEST(Extended, SumsRoundToNearestWithHalvesToEven) {
  const Extended one = X(kOne, kTop);
  const Extended halfUlp = X(kOne - 64, kTop);  // 2^-64: half of the last place of 1
  // 2^-65. Added to halfUlp it makes 3/4 of the last place of 1, a sum that needs no rounding
  // itself.
  const Extended quarterUlp = X(kOne - 65, kTop);
  // Ties turn on the last bit of the significand. 2 - 2^-64 lies midway between 2 - 2^-63, whose
  // bits are all ones and so odd, and 2, which is even: it gives 2. In the carry row, 2 - 2^-63
  // plus 2^-63 overflows the 64 bits, so the significand restarts at kTop with the exponent one
  // higher.
  const OperationCase cases[] = {
      {"a half below even stays", one, halfUlp, one},
      {"a half above odd goes to even", X(kOne, kTop | 1), halfUlp, X(kOne, kTop | 2)},
      {"more than a half goes up", one, halfUlp + quarterUlp, X(kOne, kTop | 1)},
      {"a bit far below still breaks the tie", one, X(kOne - 64, kTop | 1), X(kOne, kTop | 1)},
      {"less than a half goes down", one, quarterUlp, one},
      {"the carry moves the exponent", X(kOne, ~std::uint64_t{0}), X(kOne - 63, kTop),
       X(kOne + 1, kTop)},
      {"carry out with an odd last bit", X(kOne, ~std::uint64_t{0}), X(kOne, ~std::uint64_t{0}),
       X(kOne + 1, ~std::uint64_t{0})},
      {"cancellation is exact", X(kOne, kTop | 5), X(0x8000 | kOne, kTop | 4), X(kOne - 63, kTop)},
      {"x - x is +0", one, -one, X(0, 0)},
      {"1 - 2^-200 rounds back to 1", one, -X(kOne - 200, kTop), one},
      {"2 - 2^-64 is a tie that goes to 2", X(kOne + 1, kTop), -halfUlp, X(kOne + 1, kTop)},
      {"2 - 2^-63 is the largest below 2", X(kOne + 1, kTop), -X(kOne - 63, kTop),
       X(kOne, ~std::uint64_t{0})},
      {"-0 + -0 is -0", X(0x8000, 0), X(0x8000, 0), X(0x8000, 0)},
      {"-0 + +0 is +0", X(0x8000, 0), X(0, 0), X(0, 0)},
      {"x + 0 is x", X(0xC002, 0x9000000000000001), X(0x8000, 0), X(0xC002, 0x9000000000000001)},
  };
  for (const OperationCase& c : cases) {
    EXPECT_EQ(c.a + c.b, c.result) << c.name;
    // The result must not depend on which side the smaller operand stands.
    EXPECT_EQ(c.b + c.a, c.result) << c.name << ", the other way round";
  }
  // The table reaches subtraction through unary minus; this is the binary operator. 3 is 1.5 x 2.
  EXPECT_EQ(X(kOne + 2, kTop) - X(kOne, kTop), X(kOne + 1, 0xC000000000000000));  // 4 - 1
}

TEST(Extended, ProductsRoundToNearestWithHalvesToEven) {
  const Extended three = ExtendedFromInteger(3);
  const OperationCase cases[] = {
      {"exact", ExtendedFromInteger(-6), ExtendedFromInteger(7), ExtendedFromInteger(-42)},
      // (2^64 - 1)^2 = 2^128 - 2^65 + 1: the top 64 bits 2^64 - 2, the rest just above a half.
      {"far below a half goes down", X(kOne, ~std::uint64_t{0}), X(kOne, ~std::uint64_t{0}),
       X(kOne + 1, ~std::uint64_t{0} - 1)},
      // (1 + 2^-63) x 3 = 3 + 1.5 units of the last place of [2, 4): a tie, to the even 2 units.
      {"a tie after the product's shift", X(kOne, kTop | 1), three,
       X(kOne + 1, 0xC000000000000002)},
      // (1 + 2^-63) x 1.5 = 1.5 + 1.5 units: a tie between 1 (odd) and 2 units.
      {"a tie goes up to the even neighbour", X(kOne, kTop | 1), X(kOne, 0xC000000000000000),
       X(kOne, 0xC000000000000002)},
      // (1 + 3 x 2^-63) x 1.5 = 1.5 + 4.5 units: a tie between 4 (even) and 5 units.
      {"a tie goes down to the even neighbour", X(kOne, kTop | 3), X(kOne, 0xC000000000000000),
       X(kOne, 0xC000000000000004)},
      {"zero keeps the sign of the product", X(0x8000, 0), three, X(0x8000, 0)},
  };
  for (const OperationCase& c : cases) {
    EXPECT_EQ(c.a * c.b, c.result) << c.name;
    EXPECT_EQ(c.b * c.a, c.result) << c.name << ", the other way round";
  }
}

TEST(Extended, OutOfRangeSaturatesOrBecomesZero) {
  // Overflow gives exponent 0x7FFE with a full significand, the largest finite value, and keeps
  // the sign; it does not become an infinity.
  const Extended huge = X(0x7FFE, kTop);
  EXPECT_EQ(huge * huge, X(0x7FFE, ~std::uint64_t{0}));
  EXPECT_EQ(-huge * huge, X(0xFFFE, ~std::uint64_t{0}));
  const Extended tiny = X(1, kTop);
  EXPECT_EQ(tiny * tiny, X(0, 0));
  // -3 is -1.5 x 2, so scaling by 2^-2 takes the exponent from kOne + 1 to kOne - 1 and leaves
  // sign and significand alone: -0.75.
  EXPECT_EQ(ScaledByPowerOfTwo(ExtendedFromInteger(-3), -2),
            X(0x8000 | (kOne - 1), 0xC000000000000000));
}

// Every product and sum of random operands against the exact result in wide fixed point,
// rounded there: exponents spread so that sums shift across every position of the significand.
TEST(Extended, RandomSumsAndProductsAreTheExactResultRounded) {
  // The fixed start makes each run draw the same operands, so a failure can be repeated.
  std::uint64_t state = 0x1234;
  const auto next = [&] {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  const auto randomValue = [&](int spread) {
    std::uint64_t significand = next() | kTop;
    // Runs of zeros and ones at the bottom make ties and near-ties common.
    if (next() % 3 == 0) significand &= ~std::uint64_t{0} << (next() % 64);
    // Sets up to 63 low bits. Neither this mask nor the one above touches bit 63, so the
    // significand keeps its leading bit.
    if (next() % 3 == 0) significand |= (std::uint64_t{1} << (next() % 64)) - 1;
    // Lands between -spread and spread: for 30, the remainder by 61 is 0 to 60, and the power -30
    // to 30.
    const int power = static_cast<int>(next() % (2 * spread + 1)) - spread;
    const auto sign = static_cast<std::uint16_t>(next() % 2 == 0 ? 0 : kExtendedSignBit);
    return X(static_cast<std::uint16_t>(sign | (kOne + power)), significand);
  };
  const auto exact = [](const Extended& x) { return WideFixed::Of(x); };
  // The wide arithmetic below works on magnitudes, so signs are read here and handed to Rounded as
  // its first argument.
  const auto negative = [](const Extended& x) {
    return (x.signAndExponent & kExtendedSignBit) != 0;
  };
  for (int i = 0; i < 20000; ++i) {
    // Products below 2^62 and sums of operands up to 2^60 apart: the wide format holds them.
    const Extended p = randomValue(30);
    const Extended q = randomValue(30);
    std::optional<Extended> product =
        (exact(p) * exact(q)).Rounded(negative(p) != negative(q), true);
    ASSERT_EQ(p * q, product.value())
        << ::testing::PrintToString(p) << " x " << ::testing::PrintToString(q);
    // With powers from -60 to 60 the exponents can lie up to 120 apart, so the smaller operand
    // sometimes falls wholly below the 64 bits of the larger and counts only for rounding.
    const Extended a = randomValue(60);
    const Extended b = randomValue(60);
    std::optional<Extended> sum;
    if (negative(a) == negative(b)) {
      sum = (exact(a) + exact(b)).Rounded(negative(a), true);
    } else {
      // For opposite signs the magnitudes are subtracted, and the result has the sign of a unless
      // b is the larger. With a = -2 and b = 5 the difference is negative, which flips the minus
      // of a: +3. Equal magnitudes give +0.
      const testing::SignedWide d = testing::Difference(exact(a), exact(b));
      sum = d.magnitude.IsZero() ? X(0, 0) : d.magnitude.Rounded(d.negative != negative(a), true);
    }
    ASSERT_EQ(a + b, sum.value()) << "a " << ::testing::PrintToString(a) << " b "
                                  << ::testing::PrintToString(b);
  }
}

TEST(Extended, TheWideProductOfThirtyTwoBitPiecesIsTheFullProduct) {
  const struct {
    std::uint64_t a, b;
    // The high half comes first: 2^63 x 2 = 2^64 is {1, 0}.
    Wide product;
  } cases[] = {
      {0, ~std::uint64_t{0}, {0, 0}},
      {~std::uint64_t{0}, ~std::uint64_t{0}, {~std::uint64_t{0} - 1, 1}},
      {0xFFFFFFFF, 0xFFFFFFFF, {0, 0xFFFFFFFE00000001}},
      {kTop, 2, {1, 0}},
      {0x123456789ABCDEF0, 0x0FEDCBA987654321, {0x0121FA00AD77D742, 0x2236D88FE5618CF0}},
  };
  for (const auto& c : cases) {
    // Both routines run through the same table, so the portable one is checked even where
    // MultiplyWide works another way.
    for (const Wide w : {MultiplyWidePortable(c.a, c.b), MultiplyWide(c.a, c.b)}) {
      EXPECT_EQ(w.high, c.product.high) << std::hex << c.a << " x " << c.b;
      EXPECT_EQ(w.low, c.product.low) << std::hex << c.a << " x " << c.b;
    }
  }
}

TEST(Extended, RoundsToTheNearestIntegerWithHalvesToEven) {
  const auto half = [](std::int64_t n) { return ScaledByPowerOfTwo(ExtendedFromInteger(n), -1); };
  const struct {
    Extended value;
    std::int32_t rounded;
  } cases[] = {
      {X(0, 0), 0},
      {half(1), 0},                         // 0.5
      {half(3), 2},                         // 1.5
      {half(5), 2},                         // 2.5
      {half(-5), -2},                       // -2.5
      {half(-7), -4},                       // -3.5
      {half(1) + X(kOne - 64, kTop), 1},    // just above a half
      {X(kOne - 1, ~std::uint64_t{0}), 1},  // just below 1
      {X(kOne - 2, ~std::uint64_t{0}), 0},  // just below a half
      {ExtendedFromInteger(std::numeric_limits<std::int32_t>::max()),
       std::numeric_limits<std::int32_t>::max()},
      {ExtendedFromInteger(std::numeric_limits<std::int32_t>::min()),
       std::numeric_limits<std::int32_t>::min()},
      {ExtendedFromInteger(std::int64_t{1} << 31), kInt32Indefinite},
      {half((std::int64_t{1} << 32) - 1), kInt32Indefinite},  // 2^31 - 0.5 rounds to 2^31
      {ExtendedFromInteger(std::int64_t{1} << 40), kInt32Indefinite},
  };
  // The range has to be judged after rounding. 2^31 - 0.5 is still below 2^31, but it ties between
  // the odd 2^31 - 1 and the even 2^31, goes up and no longer fits. The minimum of int32 does fit
  // and comes back as itself.
  for (const auto& c : cases) {
    EXPECT_EQ(RoundToInt32(c.value), c.rounded) << ::testing::PrintToString(c.value);
  }
}

TEST(Extended, ComparesByValue) {
  const Extended one = ExtendedFromInteger(1);
  const Extended two = ExtendedFromInteger(2);
  EXPECT_LT(one, two);
  EXPECT_LT(-two, -one);
  EXPECT_LT(-one, X(0, 0));
  // 1 - 2^-64 has the larger significand but the smaller exponent: the exponent has to decide
  // first.
  EXPECT_LT(X(kOne - 1, ~std::uint64_t{0}), one);
  EXPECT_TRUE((X(0, 0) <=> X(0x8000, 0)) == 0) << "+0 and -0 are equivalent";
  EXPECT_FALSE(X(0, 0) == X(0x8000, 0)) << "but not the same bits";
}

// The constants the demo's arithmetic starts from, against values worked out here.
TEST(Extended, PiToSixtyFourBitsIsTheNearestToPi) {
  // Pi lies in [2, 4), hence exponent 0x4000. The bits after the 64th are more than a half, so the
  // last digit goes up from 4 to 5.
  const std::optional<Extended> pi = testing::Pi().Rounded(false);
  ASSERT_TRUE(pi.has_value());
  EXPECT_EQ(*pi, X(0x4000, 0xC90FDAA22168C235));
}

}  // namespace
}  // namespace velquint
