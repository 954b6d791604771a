#include "pc/real6.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/extended_values.h"
#include "support/wide_fixed.h"

namespace velquint {
namespace {

using Bytes = std::array<std::uint8_t, 6>;

Real6 FromBytes(Bytes b) {
  return Real6{b};
}

using testing::ToDouble;

// 2^e as an extended value.
Extended Pow2(int e) {
  return ScaledByPowerOfTwo(ExtendedFromInteger(1), e);
}

Extended Whole(int n) {
  return ExtendedFromInteger(n);
}

Extended Half(int n) {  // n / 2
  return ScaledByPowerOfTwo(ExtendedFromInteger(n), -1);
}

struct EncodingCase {
  Extended value;
  Bytes bytes;
};

TEST(Real6, EncodesExactValuesAndLoadsThemBack) {
  const EncodingCase cases[] = {
      {Whole(0), {0, 0, 0, 0, 0, 0}},
      {Whole(1), {0x81, 0, 0, 0, 0, 0}},
      {Whole(-1), {0x81, 0, 0, 0, 0, 0x80}},
      {Half(1), {0x80, 0, 0, 0, 0, 0}},
      {Whole(3), {0x82, 0, 0, 0, 0, 0x40}},
      {Half(-13), {0x83, 0, 0, 0, 0, 0xD0}},
      {Whole(1) + Pow2(-39), {0x81, 0x01, 0, 0, 0, 0}},              // the last fraction bit
      {Whole(2) - Pow2(-39), {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},  // every fraction bit
      {Pow2(-128), {0x01, 0, 0, 0, 0, 0}},  // the smallest the format holds
      {Pow2(126) * (Whole(2) - Pow2(-39)), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},  // the largest
  };
  for (const EncodingCase& c : cases) {
    EXPECT_EQ(ToReal6(c.value).bytes, c.bytes) << ToDouble(c.value);
    EXPECT_EQ(FromReal6(FromBytes(c.bytes)), c.value) << ToDouble(c.value);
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
  Extended value;
  Extended stored;
};

// One unit in the last place of the format near 1 is 2^-39; half of it is 2^-40.
TEST(Real6, RoundsToNearestWithHalvesAwayFromZero) {
  const Extended unit = Pow2(-39);
  const Extended half = Pow2(-40);
  const Extended tiny = Pow2(-63);  // the last bit of the extended format near 1
  const Extended one = Whole(1);
  const Extended two = Whole(2);
  const RoundingCase cases[] = {
      {"half above an even significand goes up", one + half, one + unit},
      {"half above an odd significand goes up", one + unit + half, one + two * unit},
      {"negative half goes down, away from zero", -(one + half), -(one + unit)},
      {"just below a half goes down", one + half - tiny, one},
      {"just above a half goes up", one + half + tiny, one + unit},
      {"rounding up carries into the exponent", two - Pow2(-41), two},
      {"negative carry", -(Whole(4) - Pow2(-39)), -Whole(4)},
      {"a significand of 40 bits is kept", one + Whole(3) * unit, one + Whole(3) * unit},
  };
  for (const RoundingCase& c : cases) {
    EXPECT_EQ(FromReal6(ToReal6(c.value)), c.stored) << c.name;
  }
}

TEST(Real6, TooSmallForTheFormatIsZero) {
  const Extended smallest = Pow2(-128);
  const Extended almostOne = Whole(1) - Pow2(-30);
  const Extended cases[] = {Pow2(-129), -Pow2(-129), Pow2(-200), Pow2(-16000),
                            smallest * almostOne};
  for (Extended v : cases) {
    EXPECT_EQ(ToReal6(v).bytes, (Bytes{0, 0, 0, 0, 0, 0})) << ToDouble(v);
  }
  // Just below the smallest value, but close enough to round up to it.
  EXPECT_EQ(FromReal6(ToReal6(smallest * (Whole(1) - Pow2(-45)))), smallest);
  // Negative zero is stored as plain zero.
  EXPECT_EQ(ToReal6(-Whole(0)).bytes, (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(Real6, BeyondTheFormatKeepsTheLargestMagnitude) {
  const Extended largest = FromReal6(FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(FromReal6(ToReal6(Pow2(127))), largest);
  EXPECT_EQ(FromReal6(ToReal6(-Pow2(300))), -largest);
  EXPECT_EQ(FromReal6(ToReal6(Pow2(16383))), largest);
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
  const Extended step = testing::NearestExtended(3, 100);  // 0.03 to the extended format
  Real6 time{};
  std::array<int, 241> side{};
  for (int k = 1; k <= 240; ++k) {
    const Real6 previous = time;
    time = ToReal6(FromReal6(time) + step);
    ASSERT_GT(FromReal6(time), FromReal6(previous)) << "step " << k;
    const Extended drift = FromReal6(time) - testing::NearestExtended(3 * k, 100);
    ASSERT_LT(drift, Pow2(-30)) << "step " << k;
    ASSERT_GT(drift, -Pow2(-30)) << "step " << k;
    side[k] = SideOfExactTime(time, k);
  }
  const struct {
    int step;
    int side;
  } expected[] = {{5, 1}, {15, 1}, {25, -1}, {35, -1}, {45, 1}, {55, 1}};
  for (const auto& e : expected) EXPECT_EQ(side[e.step], e.side) << "step " << e.step;
  // The first step is 0.03 rounded to 40 bits.
  EXPECT_EQ(ToReal6(step), ToReal6(FromReal6(ToReal6(Whole(0))) + step));
}

}  // namespace
}  // namespace velquint
