#include "pc/real6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace velquint {
namespace {

using Bytes = std::array<std::uint8_t, 6>;

Real6 FromBytes(Bytes b) {
  return Real6{b};
}

// 2^e as an extended value.
long double Pow2(int e) {
  return std::ldexp(1.0L, e);
}

struct EncodingCase {
  long double value;
  Bytes bytes;
};

TEST(Real6, EncodesExactValuesAndLoadsThemBack) {
  const EncodingCase cases[] = {
      {0.0L, {0, 0, 0, 0, 0, 0}},
      {1.0L, {0x81, 0, 0, 0, 0, 0}},
      {-1.0L, {0x81, 0, 0, 0, 0, 0x80}},
      {0.5L, {0x80, 0, 0, 0, 0, 0}},
      {3.0L, {0x82, 0, 0, 0, 0, 0x40}},
      {-6.5L, {0x83, 0, 0, 0, 0, 0xD0}},
      {1.0L + Pow2(-39), {0x81, 0x01, 0, 0, 0, 0}},              // the last fraction bit
      {2.0L - Pow2(-39), {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},  // every fraction bit
      {Pow2(-128), {0x01, 0, 0, 0, 0, 0}},                       // the smallest the format holds
      {Pow2(126) * (2.0L - Pow2(-39)), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},  // the largest
  };
  for (const EncodingCase& c : cases) {
    EXPECT_EQ(ToReal6(c.value).bytes, c.bytes) << static_cast<double>(c.value);
    EXPECT_EQ(FromReal6(FromBytes(c.bytes)), c.value) << static_cast<double>(c.value);
  }
}

TEST(Real6, StoringWhatWasLoadedKeepsEveryByte) {
  const Bytes patterns[] = {{0x81, 0x12, 0x34, 0x56, 0x78, 0x1A},
                            {0x7B, 0xFF, 0x00, 0xFF, 0x00, 0xF5},
                            {0x01, 0x01, 0x00, 0x00, 0x00, 0x80},
                            {0xFE, 0xAA, 0x55, 0xAA, 0x55, 0x2A}};
  for (const Bytes& b : patterns) EXPECT_EQ(ToReal6(FromReal6(FromBytes(b))).bytes, b);
}

struct RoundingCase {
  const char* name;
  long double value;
  long double stored;
};

// One unit in the last place of the format near 1 is 2^-39; half of it is 2^-40.
TEST(Real6, RoundsToNearestWithHalvesAwayFromZero) {
  const long double unit = Pow2(-39);
  const long double half = Pow2(-40);
  const long double tiny = Pow2(-63);  // the last bit of the extended format near 1
  const RoundingCase cases[] = {
      {"half above an even significand goes up", 1.0L + half, 1.0L + unit},
      {"half above an odd significand goes up", 1.0L + unit + half, 1.0L + 2 * unit},
      {"negative half goes down, away from zero", -(1.0L + half), -(1.0L + unit)},
      {"just below a half goes down", 1.0L + half - tiny, 1.0L},
      {"just above a half goes up", 1.0L + half + tiny, 1.0L + unit},
      {"rounding up carries into the exponent", 2.0L - Pow2(-41), 2.0L},
      {"negative carry", -(4.0L - Pow2(-39)), -4.0L},
      {"a significand of 40 bits is kept", 1.0L + 3 * unit, 1.0L + 3 * unit},
  };
  for (const RoundingCase& c : cases) {
    EXPECT_EQ(FromReal6(ToReal6(c.value)), c.stored) << c.name;
  }
}

TEST(Real6, TooSmallForTheFormatIsZero) {
  const long double smallest = Pow2(-128);
  const long double cases[] = {smallest / 2, -smallest / 2, Pow2(-200),
                               std::numeric_limits<long double>::denorm_min(),
                               smallest * (1.0L - Pow2(-30))};
  for (long double v : cases) {
    EXPECT_EQ(ToReal6(v).bytes, (Bytes{0, 0, 0, 0, 0, 0})) << static_cast<double>(v);
  }
  // Just below the smallest value, but close enough to round up to it.
  EXPECT_EQ(FromReal6(ToReal6(smallest * (1.0L - Pow2(-45)))), smallest);
  // Negative zero is stored as plain zero.
  EXPECT_EQ(ToReal6(-0.0L).bytes, (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(Real6, BeyondTheFormatKeepsTheLargestMagnitude) {
  const long double largest = FromReal6(FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(FromReal6(ToReal6(Pow2(127))), largest);
  EXPECT_EQ(FromReal6(ToReal6(-Pow2(300))), -largest);
  EXPECT_EQ(FromReal6(ToReal6(std::numeric_limits<long double>::infinity())), largest);
  EXPECT_EQ(ToReal6(std::numeric_limits<long double>::quiet_NaN()).bytes,
            (Bytes{0, 0, 0, 0, 0, 0}));
}

// Whether a stored time lies above (+1), on (0) or below (-1) the exact decimal 0.03 k, compared
// exactly: the stored value is an integer over a power of two.
int SideOfExactTime(const Real6& stored, int k) {
  const int exponent = stored.bytes[0] - 129 - 39;  // value = significand * 2^exponent
  std::uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= std::uint64_t{stored.bytes[1 + i]} << (8 * i);
  const std::uint64_t significand = (fraction & ((std::uint64_t{1} << 39) - 1)) | (1ULL << 39);
  // significand * 2^exponent against 3k / 100; for times below 8 both sides fit 64 bits.
  EXPECT_TRUE(exponent < 0 && -exponent < 50) << exponent;
  const std::uint64_t lhs = significand * 100;
  const std::uint64_t rhs = static_cast<std::uint64_t>(3 * k) << (-exponent);
  return lhs > rhs ? 1 : lhs < rhs ? -1 : 0;
}

// The times of a flight as the rain accumulates them: 0.03 added in extended precision, the sum
// stored back in 6 bytes, step after step. Which side of the exact decimal they fall on decides
// the half-pixel cases of a 60-degree bounce.
TEST(Real6, TimeStepsAccumulateToTheKnownSidesOfTheirDecimals) {
  Real6 time{};
  std::array<int, 241> side{};
  for (int k = 1; k <= 240; ++k) {
    const Real6 previous = time;
    time = ToReal6(FromReal6(time) + 0.03L);
    ASSERT_GT(FromReal6(time), FromReal6(previous)) << "step " << k;
    ASSERT_LT(std::fabs(FromReal6(time) - 0.03L * k), 1e-9L) << "step " << k;
    side[k] = SideOfExactTime(time, k);
  }
  const struct {
    int step;
    int side;
  } expected[] = {{5, 1}, {15, 1}, {25, -1}, {35, -1}, {45, 1}, {55, 1}};
  for (const auto& e : expected) EXPECT_EQ(side[e.step], e.side) << "step " << e.step;
  // The first step is exact 0.03 to 40 bits, nearly to the extended value.
  EXPECT_EQ(ToReal6(0.03L), ToReal6(FromReal6(ToReal6(0.0L)) + 0.03L));
}

}  // namespace
}  // namespace velquint
