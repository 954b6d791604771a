#include "effects/rain_drops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "assets/logo_picture.h"
#include "support/extended_values.h"
#include "support/scripted_random.h"
#include "support/wide_fixed.h"

namespace velquint {
namespace {

using testing::Below;
using testing::Draw;
using testing::ExtendedFromDouble;
using testing::RealDraw;
using testing::ScriptedRandom;

constexpr std::uint8_t kDropColour = 230;
constexpr std::uint8_t kBackdrop = 0x33;

struct Pixel {
  int x, y;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}

RainDrop Drop(std::int16_t startX, std::int16_t startY, std::uint8_t angle, double time) {
  return {startX, startY, kDropColour, 20, angle, ToReal6(ExtendedFromDouble(time))};
}

// The flight's constants against values worked out here from their definitions: decimals
// rounded to the extended format, and the launch terms from theta = (angle / 180) x pi with pi to
// 64 bits, each step rounded, sine and cosine from series far more precise than the format, and
// the products with the speed rounded again.
TEST(RainConstants, AreTheirDefinitionsRoundedToTheExtendedFormat) {
  using testing::WideFixed;
  EXPECT_EQ(kGravityTerm, testing::NearestExtended(-4905, 1000));
  EXPECT_EQ(kTimeStep, testing::NearestExtended(3, 100));
  const Extended pi = ExtendedFromBits(0x4000, 0xC90FDAA22168C235);
  const auto rounded = [](const WideFixed& v, bool negative) {
    const std::optional<Extended> r = v.Rounded(negative);
    EXPECT_TRUE(r.has_value()) << "too near a half to round";
    return r.value_or(Extended{});
  };
  for (const std::uint8_t angle : {kFallAngleDegrees, kBounceRightDegrees, kBounceLeftDegrees}) {
    SCOPED_TRACE(int{angle});
    const Extended ratio = testing::NearestExtended(angle, 180);
    // Both factors have 64 bits, so their product is exact in the wide format.
    const Extended theta = rounded(WideFixed::Of(ratio) * WideFixed::Of(pi), false);
    const auto [sine, cosine] = testing::SineAndCosine(WideFixed::Of(theta));
    const Extended sin = rounded(sine.magnitude, sine.negative);
    const Extended cos = rounded(cosine.magnitude, cosine.negative);
    const bool sinNegative = (sin.signAndExponent & kExtendedSignBit) != 0;
    const bool cosNegative = (cos.signAndExponent & kExtendedSignBit) != 0;
    const LaunchTerms& terms = LaunchTermsOf(angle);
    EXPECT_EQ(terms.across, rounded(WideFixed::Of(cos).Times(kLaunchSpeed), cosNegative));
    EXPECT_EQ(terms.up, rounded(WideFixed::Of(sin).Times(kLaunchSpeed), sinNegative));
  }
}

// One drop under test, drop 1; the other 99 wait far left of the screen, where they are never
// drawn, tested or restarted within the steps a test takes.
struct RainDropsTest : ::testing::Test {
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  std::array<std::uint8_t, kCollisionMaskBytes> storage{};
  CollisionMask mask{storage};
  RainDrops drops{};
  ScriptedRandom random;

  RainDropsTest() {
    drops.fill(Drop(-30000, 199, 0, 0.0));
    drops[0].colour = 224;  // different from the test drop's
  }

  RainDrop& drop() { return drops[0]; }
  void SetSolid(int x, int row) { storage[(x / 8) * 200 + row] |= BitMaskTable[x % 8]; }
  void Step() { StepRainDrops(drops, *screen, mask, random); }
  std::uint8_t At(Pixel p) const { return (*screen)[p.y * kScreenWidth + p.x]; }

  // Where the test drop is drawn; it must be the one pixel of its colour.
  std::vector<Pixel> Drawn() const {
    std::vector<Pixel> found;
    for (int i = 0; i < kScreenBytes; ++i) {
      if ((*screen)[i] == kDropColour) found.push_back({i % kScreenWidth, i / kScreenWidth});
    }
    return found;
  }
};

TEST_F(RainDropsTest, InitDrawsColourColumnHeightAndTimeInOrderForEveryDrop) {
  struct Draws {
    std::uint32_t colour, column, height;
    double real;
    std::uint32_t whole;
  };
  std::vector<Draws> draws;
  for (int i = 0; i < kRainDropCount; ++i) {
    draws.push_back({static_cast<std::uint32_t>(i % 32), static_cast<std::uint32_t>(i * 3 % 369),
                     static_cast<std::uint32_t>(i % 20), i / 128.0 + 1.0 / 3,
                     static_cast<std::uint32_t>(i % 4)});
  }
  draws.back() = {31, 368, 19, 0.5, 3};  // the top of every range
  std::vector<Draw> script;
  for (const Draws& d : draws) {
    script.insert(script.end(), {Below(32, d.colour), Below(369, d.column), Below(20, d.height),
                                 RealDraw(d.real), Below(4, d.whole)});
  }
  random = ScriptedRandom(script);
  screen->fill(kBackdrop);
  InitRainDrops(drops, random);
  EXPECT_TRUE(random.Finished());
  for (int i = 0; i < kRainDropCount; ++i) {
    const RainDrop& d = drops[i];
    EXPECT_EQ(d.colour, 224 + draws[i].colour) << i;
    EXPECT_EQ(d.startX, static_cast<int>(draws[i].column) - 120) << i;
    EXPECT_EQ(d.startY, 199 - static_cast<int>(draws[i].height)) << i;
    // The real and the whole part are added in extended precision, then stored.
    EXPECT_EQ(d.time,
              ToReal6(ExtendedFromDouble(draws[i].real) + ExtendedFromInteger(draws[i].whole)))
        << i;
    EXPECT_EQ(d.speed, 20) << i;
    EXPECT_EQ(d.angle, 0) << i;
  }
  EXPECT_EQ(drops[0].startX, -120);
  EXPECT_EQ(drops[99].colour, 255);
  EXPECT_EQ(drops[99].startX, 248);
  EXPECT_EQ(drops[99].startY, 180);
  EXPECT_EQ(drops[99].time, ToReal6(ExtendedFromDouble(3.5)));
  for (std::uint8_t v : *screen) ASSERT_EQ(v, kBackdrop) << "InitRainDrops draws nothing";
}

TEST_F(RainDropsTest, RespawnStartsAtTheTopKeepingTheColour) {
  RainDrop d = Drop(123, 45, 150, 2.5);
  d.colour = 241;
  const struct {
    std::uint32_t draw;
    std::int16_t startX;
  } cases[] = {{0, -120}, {120, 0}, {368, 248}};
  for (const auto& c : cases) {
    random = ScriptedRandom({Below(369, c.draw)});
    RespawnRainDrop(d, random);
    EXPECT_EQ(d.startX, c.startX);
    EXPECT_EQ(d.startY, 199);
    EXPECT_EQ(d.time, Real6{});
    EXPECT_EQ(d.speed, 20);
    EXPECT_EQ(d.angle, 0);
    EXPECT_EQ(d.colour, 241);
  }
}

struct FlightCase {
  std::uint8_t angle;
  double timeBefore;  // the step adds 0.03
  Pixel drawn;
};

// From (100, height 100): x = 100 + nearest(20 cos(a) t), h = 100 + nearest(20 sin(a) t - 4.905
// t^2).
TEST_F(RainDropsTest, PositionsOfTheThreeLaunchAnglesAtKnownTimes) {
  const FlightCase cases[] = {
      {0, 0.97, {120, 199 - 95}},    // t = 1: 20, -4.905
      {0, 1.97, {140, 199 - 80}},    // t = 2: 40, -19.62
      {60, 0.97, {110, 199 - 112}},  // t = 1: 10, 17.32 - 4.905 = 12.42
      {60, 1.97, {120, 199 - 115}},  // t = 2: 20, 34.64 - 19.62 = 15.02
      {150, 0.97, {83, 199 - 105}},  // t = 1: -17.32, 10 - 4.905 = 5.095
      {150, 1.97, {65, 199 - 100}},  // t = 2: -34.64, 20 - 19.62 = 0.38
  };
  for (const FlightCase& c : cases) {
    screen->fill(0);
    drop() = Drop(100, 100, c.angle, c.timeBefore);
    Step();
    EXPECT_EQ(Drawn(), std::vector<Pixel>{c.drawn}) << int{c.angle} << " at " << c.timeBefore;
  }
}

// At 60 degrees the offset 10 t is a half pixel every tenth step from the fifth on; the time as
// stored in 6 bytes, not the exact decimal, decides the way it rounds.
TEST_F(RainDropsTest, SixtyDegreeHalfPixelsFollowTheStoredTime) {
  drop() = Drop(100, 50, 60, 0.0);
  std::vector<int> offsets;
  for (int step = 1; step <= 55; ++step) {
    Step();
    const std::vector<Pixel> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u) << "step " << step << ": the previous pixel was erased";
    if (step % 10 == 5) offsets.push_back(drawn[0].x - 100);
  }
  EXPECT_EQ(offsets, (std::vector<int>{2, 5, 7, 10, 14, 17}));
}

// A first time from the random generator can make 20 t an exact half; it goes to the even
// column. The step erases the position at that time.
TEST_F(RainDropsTest, ExactHalvesRoundToTheEvenInteger) {
  const struct {
    double time;
    Pixel erased;
  } cases[] = {
      {0.125, {102, 49}},  // 2.5 -> 2; -0.077 -> 0
      {0.625, {112, 51}},  // 12.5 -> 12; -1.916 -> -2
      {1.125, {122, 55}},  // 22.5 -> 22; -6.208 -> -6
  };
  for (const auto& c : cases) {
    screen->fill(kBackdrop);
    drop() = Drop(100, 150, 0, c.time);
    Step();
    EXPECT_EQ(At(c.erased), 0) << c.time;
    EXPECT_EQ(std::count(screen->begin(), screen->end(), 0), 1) << c.time;
  }
}

TEST_F(RainDropsTest, RestartedDropStaysOnRowZeroElevenPositionsDriftingRight) {
  drop() = Drop(10, 199, 0, 0.0);
  std::vector<int> rows;
  int lastX = 10;
  for (int step = 1; step <= 11; ++step) {
    Step();
    const std::vector<Pixel> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    rows.push_back(drawn[0].y);
    EXPECT_GE(drawn[0].x, lastX);
    lastX = drawn[0].x;
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(lastX, 17);  // nearest(20 x 0.33)
}

struct LandingCase {
  const char* name;
  std::vector<Pixel> solid;
  std::vector<Draw> script;
  std::vector<Pixel> drawn;  // in the landing step
  std::uint8_t angle;
  std::int16_t startX, startY;
  std::vector<Pixel> drawnNext;  // one step later
};

// The drop falls from (150, height 50) onto (151, row 149) in its first step.
TEST_F(RainDropsTest, LandingCases) {
  // clang-format off
  const LandingCase cases[] = {
      // name; solid pixels; draws; drawn; angle, start x, start height; drawn one step later
      {"free above: up and right from the pixel above",
       {{151, 149}},                                  {},                {{151, 148}}, 60,  151,  51,  {{151, 147}}},
      {"free above left: up and left from there",
       {{151, 149}, {151, 148}},                      {},                {{150, 148}}, 150, 150,  51,  {{149, 148}}},
      {"blocked: restart at the top",
       {{151, 149}, {151, 148}, {150, 148}},          {Below(369, 200)}, {{80, 0}},    0,   80,   199, {{81, 0}}},
      {"blocked, restarting left of the screen: not drawn",
       {{151, 149}, {151, 148}, {150, 148}},          {Below(369, 0)},   {},           0,   -120, 199, {}},
      {"the restart point is not tested again",
       {{151, 149}, {151, 148}, {150, 148}, {80, 0}}, {Below(369, 200)}, {{80, 0}},    0,   80,   199, {{81, 0}}},
  };
  // clang-format on
  for (const LandingCase& c : cases) {
    SCOPED_TRACE(c.name);
    storage.fill(0);
    screen->fill(0);
    for (Pixel p : c.solid) SetSolid(p.x, p.y);
    drop() = Drop(150, 50, 0, 0.0);
    random = ScriptedRandom(c.script);
    Step();
    EXPECT_EQ(Drawn(), c.drawn);
    EXPECT_EQ(drop().angle, c.angle);
    EXPECT_EQ(drop().startX, c.startX);
    EXPECT_EQ(drop().startY, c.startY);
    EXPECT_EQ(drop().time, Real6{});
    EXPECT_EQ(drop().speed, 20);
    Step();
    EXPECT_EQ(Drawn(), c.drawnNext);
    EXPECT_TRUE(random.Finished());
  }
}

struct LeavingCase {
  const char* name;
  RainDrop drop;
  Pixel erased;
  std::uint32_t restartDraw;
  std::vector<Pixel> drawn;
};

TEST_F(RainDropsTest, LeavingTheScreenRestartsAndDrawsOnRowZeroInTheSameStep) {
  const LeavingCase cases[] = {
      {"right of column 319", Drop(319, 100, 0, 0.0), {319, 99}, 130, {{10, 0}}},
      {"below height 0", Drop(50, 0, 0, 0.30), {56, 199}, 130, {{10, 0}}},
      {"right, restarting left of the screen", Drop(319, 100, 0, 0.0), {319, 99}, 0, {}},
  };
  for (const LeavingCase& c : cases) {
    SCOPED_TRACE(c.name);
    screen->fill(0);
    (*screen)[c.erased.y * kScreenWidth + c.erased.x] = kDropColour;  // as the last step drew it
    drop() = c.drop;
    random = ScriptedRandom({Below(369, c.restartDraw)});
    Step();
    EXPECT_EQ(Drawn(), c.drawn);
    EXPECT_EQ(drop().startY, 199);
    EXPECT_EQ(drop().angle, 0);
  }
}

TEST_F(RainDropsTest, FirstStepErasesPositionsThatWereNeverDrawn) {
  std::vector<Draw> script = {
      // Drop 1: column 248, height 199, time 3.99: at column 328 (row 78), which is column 8
      // of row 79; the step takes it off the right edge.
      Below(32, 5), Below(369, 368), Below(20, 0), RealDraw(0.99), Below(4, 3),
      // Drop 2: column 100, height 189, time 1.5: at (130, row 21).
      Below(32, 7), Below(369, 220), Below(20, 10), RealDraw(0.5), Below(4, 1)};
  for (int i = 2; i < kRainDropCount; ++i) {  // the rest at column -120, time 0
    script.insert(script.end(),
                  {Below(32, 0), Below(369, 0), Below(20, 0), RealDraw(0), Below(4, 0)});
  }
  script.push_back(Below(369, 130));  // drop 1's restart, at column 10
  random = ScriptedRandom(script);
  InitRainDrops(drops, random);
  screen->fill(kBackdrop);
  Step();
  EXPECT_TRUE(random.Finished());
  Screen expected;
  expected.fill(kBackdrop);
  expected[79 * kScreenWidth + 8] = 0;      // drop 1's erase, wrapped to the next row
  expected[0 * kScreenWidth + 10] = 229;    // drop 1 restarted
  expected[21 * kScreenWidth + 130] = 0;    // drop 2's erase
  expected[21 * kScreenWidth + 131] = 231;  // drop 2 at time 1.53
  for (int i = 0; i < kScreenBytes; ++i) {
    ASSERT_EQ((*screen)[i], expected[i]) << "x " << i % kScreenWidth << " y " << i / kScreenWidth;
  }
}

// A drop flying left (150 degrees) from column 3 into column 0 and off the screen: each step
// erases the pixel of the step before, column 0's too.
TEST_F(RainDropsTest, ColumnZeroIsErasedLikeEveryOtherColumn) {
  drop() = Drop(3, 150, 150, 0.0L);
  std::vector<int> columns;
  for (int step = 1; step <= 7; ++step) {
    Step();
    const std::vector<Pixel> drawn = Drawn();
    ASSERT_LE(drawn.size(), 1u) << "step " << step << ": the pixel before was not erased";
    columns.push_back(drawn.empty() ? -1 : drawn[0].x);
  }
  EXPECT_EQ(columns, (std::vector<int>{2, 2, 1, 1, 0, 0, -1}));
}

TEST_F(RainDropsTest, NegativeColumnsAreNeitherErasedNorTestedNorDrawnButTheirTimeRuns) {
  storage.fill(0xFF);
  for (int column = 0; column < 40; ++column) storage[column * 200] = 0;  // row 0 stays free
  screen->fill(kBackdrop);
  drop() = Drop(-5, 100, 0, 0.0);
  for (int step = 0; step < 3; ++step) Step();  // x = -5 + nearest(0.6 k) stays below 0
  EXPECT_EQ(drop().startX, -5);
  EXPECT_EQ(drop().angle, 0) << "a hit would have bounced it";
  Real6 threeSteps{};
  for (int step = 0; step < 3; ++step) threeSteps = ToReal6(FromReal6(threeSteps) + kTimeStep);
  EXPECT_EQ(drop().time, threeSteps);
  for (std::uint8_t v : *screen) ASSERT_EQ(v, kBackdrop);
  // The off-screen test still applies.
  drop() = Drop(-50, 0, 0, 0.30);
  random = ScriptedRandom({Below(369, 130)});
  Step();
  EXPECT_EQ(drop().startX, 10);
  EXPECT_EQ(At({10, 0}), kDropColour);
}

// The whole scene: the logo in the mask, the drops from their first launch, many steps. No drop
// is ever drawn on a solid pixel, and erasing only removes what was drawn, so the logo's pixels
// survive; and the drops really do land and bounce.
TEST(RainOverTheLogo, NoDropIsEverDrawnOnTheLogoAndDropsBounce) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    auto screen = std::make_unique<Screen>();
    std::array<std::uint8_t, kCollisionMaskBytes> storage{};
    const CollisionMask mask{storage};
    Random random(seed);
    RainDrops drops{};
    InitRainDrops(drops, random);
    ClearCollisionMask(mask);
    DrawLogo(*screen, mask, kLogoX, kLogoY);
    const LogoPicture& logo = BuiltInLogoPicture();
    int bounces = 0;
    for (int step = 0; step < 1500; ++step) {
      StepRainDrops(drops, *screen, mask, random);
      for (const RainDrop& d : drops) bounces += d.angle != 0 && d.time == Real6{};
      for (int r = 0; r < kLogoHeight; ++r) {
        for (int c = 0; c < kLogoWidth; ++c) {
          const std::uint8_t v = logo[r * kLogoWidth + c];
          if (v == 0) continue;
          ASSERT_EQ((*screen)[(kLogoY + r) * kScreenWidth + kLogoX + c], v)
              << "step " << step << " at (" << kLogoX + c << ", " << kLogoY + r << ")";
        }
      }
    }
    EXPECT_GT(bounces, 100);
  }
}

}  // namespace
}  // namespace velquint
