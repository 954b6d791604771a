#include "effects/lightning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "assets/title_font.h"
#include "demo/title_cards.h"
#include "pc/pc.h"
#include "support/scripted_random.h"

namespace velquint {
namespace {

using testing::ScriptedRandom;

std::vector<BoltPoint> Points(const BoltPointList& list) {
  return {list.points.begin(), list.points.begin() + list.count};
}

uint8_t& Pixel(Screen& screen, int x, int y) {
  return screen[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
}

struct LightningTest : ::testing::Test {
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  BoltPointList list;
};

// --- BoltDirection -------------------------------------------------------------

struct DirectionCase {
  int16_t targetX, targetY, code;
};

TEST(BoltDirectionTest, CodeForEveryPlaceOfTheTarget) {
  // Current point (100, 50); the target on each side of it and on it.
  const DirectionCase cases[] = {
      {40, 10, 2},  {40, 50, 1},  {40, 190, 8}, {100, 10, 3}, {100, 190, 7},
      {100, 50, 7}, {101, 49, 4}, {300, 50, 5}, {101, 51, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BoltDirection(100, 50, c.targetX, c.targetY), c.code)
        << c.targetX << "," << c.targetY;
  }
}

// --- RecordBoltLine ------------------------------------------------------------

struct LineCase {
  const char* name;
  int16_t x1, y1, x2, y2;
  std::vector<BoltPoint> blocked;  // pixels made non-zero first
  std::vector<BoltPoint> expected;
};

TEST_F(LightningTest, RecordBoltLineWalksLikeBresenhamAndLeavesOutTheEnd) {
  const LineCase cases[] = {
      {"x-major", 0, 0, 5, 2, {}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {"x-major leftwards", 7, 3, 2, 3, {}, {{7, 3}, {6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {"y-major", 10, 10, 8, 14, {}, {{10, 10}, {10, 11}, {9, 12}, {9, 13}}},
      {"equal deltas are y-major", 3, 3, 0, 0, {}, {{3, 3}, {2, 2}, {1, 1}}},
      {"length 0", 5, 5, 5, 5, {}, {}},
      {"non-zero pixels skipped", 0, 0, 5, 2, {{2, 1}, {4, 1}}, {{0, 0}, {1, 0}, {3, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen->fill(0);
    for (const auto& p : c.blocked) Pixel(*screen, p.x, p.y) = 127;
    list.count = 0;
    RecordBoltLine(list, *screen, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Points(list), c.expected);
  }
}

TEST_F(LightningTest, RecordBoltLineAppendsAfterWhatIsThere) {
  RecordBoltLine(list, *screen, 0, 0, 2, 0);
  RecordBoltLine(list, *screen, 2, 0, 2, 2);
  EXPECT_EQ(Points(list), (std::vector<BoltPoint>{{0, 0}, {1, 0}, {2, 0}, {2, 1}}));
}

TEST_F(LightningTest, RecordBoltLineNeverWritesPastTheList) {
  // Back and forth along one row until the list would overflow many times over.
  for (int i = 0; i < 20; ++i) {
    RecordBoltLine(list, *screen, 0, 5, 300, 5);
    RecordBoltLine(list, *screen, 300, 5, 0, 5);
  }
  EXPECT_EQ(list.count, kBoltPointCapacity);
  // Three full passes give 900 points; the fourth runs leftwards from 300 until the list is full.
  static_assert(kBoltPointCapacity > 900 && kBoltPointCapacity <= 1200);
  EXPECT_EQ(list.points.back(),
            (BoltPoint{static_cast<int16_t>(300 - (kBoltPointCapacity - 901)), 5}));
}

TEST_F(LightningTest, RecordBoltLineLeavesOutPixelsOffTheScreen) {
  RecordBoltLine(list, *screen, -2, 198, 2, 200);
  EXPECT_EQ(Points(list), (std::vector<BoltPoint>{{0, 199}, {1, 199}}));
}

// --- TraceBolt -------------------------------------------------------------------

// From (100, 100) with step 5, one segment straight onto the target, so that the
// trace stops there: the draws give the segment's end.
struct RangeCase {
  int16_t code;
  uint32_t drawX, drawY;
  uint32_t boundX, boundY;
  int16_t endX, endY;
};

TEST_F(LightningTest, TraceBoltMovesEachCodeWithinItsRanges) {
  const RangeCase cases[] = {
      // code 1: x backward (96..100), y sideways (96..105)
      {1, 0, 0, 5, 10, 96, 96},
      {1, 0, 9, 5, 10, 96, 105},
      {1, 4, 0, 5, 10, 100, 96},
      // code 2: both backward
      {2, 0, 0, 5, 5, 96, 96},
      {2, 4, 0, 5, 5, 100, 96},
      {2, 0, 4, 5, 5, 96, 100},
      // code 3: x sideways, y backward
      {3, 0, 0, 10, 5, 96, 96},
      {3, 9, 4, 10, 5, 105, 100},
      // code 4: x forward (101..105), y backward
      {4, 0, 0, 5, 5, 101, 96},
      {4, 4, 4, 5, 5, 105, 100},
      // code 5: x forward, y sideways
      {5, 0, 0, 5, 10, 101, 96},
      {5, 4, 9, 5, 10, 105, 105},
      // code 6: both forward
      {6, 0, 0, 5, 5, 101, 101},
      {6, 4, 4, 5, 5, 105, 105},
      // code 7: x sideways, y forward
      {7, 0, 0, 10, 5, 96, 101},
      {7, 9, 4, 10, 5, 105, 105},
      // code 8: x backward, y forward
      {8, 0, 0, 5, 5, 96, 101},
      {8, 4, 4, 5, 5, 100, 105},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "code " << c.code << " draws " << c.drawX << "," << c.drawY);
    list.count = 0;
    auto random = ScriptedRandom::Values({c.drawX, c.drawY});
    TraceBolt(list, *screen, random, 100, 100, c.endX, c.endY, c.code, 5);
    EXPECT_EQ(random.Bounds(), (std::vector<uint32_t>{c.boundX, c.boundY}));
    EXPECT_TRUE(random.Finished());
    ASSERT_EQ(list.count, std::max(std::abs(c.endX - 100), std::abs(c.endY - 100)));
    EXPECT_EQ(list.points[0], (BoltPoint{100, 100}));
  }
}

struct StopCase {
  const char* name;
  int16_t code;
  int16_t startX, startY, targetX, targetY;
  std::vector<uint32_t> draws;
  std::vector<BoltPoint> expected;
};

TEST_F(LightningTest, TraceBoltStopsWhereItsRulesSay) {
  // clang-format off
  const StopCase cases[] = {
      // Overshoot: the new point passes the target the way the code says.
      {"1 passes left", 1, 100, 100, 98, 100, {1, 5}, {}},
      {"1 reaches the target column", 1, 100, 100, 98, 150, {2, 5, 0, 9}, {{100, 100}, {99, 100}}},
      {"2 passes both", 2, 100, 100, 98, 98, {1, 1}, {}},
      {"2 passes only x", 2, 100, 100, 98, 98, {1, 4, 4, 0}, {{100, 100}, {99, 100}, {98, 100}}},
      {"3 passes up", 3, 100, 100, 100, 98, {4, 1}, {}},
      {"4 passes both", 4, 100, 100, 102, 98, {2, 1}, {}},
      {"4 passes only y", 4, 100, 100, 102, 98, {0, 1, 2, 4}, {{100, 100}, {100, 99}, {100, 98}}},
      {"5 passes right", 5, 100, 100, 102, 100, {2, 5}, {}},
      {"6 passes both", 6, 100, 100, 102, 102, {4, 4}, {}},
      {"6 passes only x", 6, 100, 100, 102, 102, {4, 0, 0, 4}, {{100, 100}, {101, 100}, {102, 100}, {103, 100}, {104, 101}}},
      {"7 passes down", 7, 50, 148, 50, 150, {4, 2}, {}},
      {"8 passes both", 8, 100, 100, 98, 102, {1, 4}, {}},
      {"8 passes only y", 8, 100, 100, 98, 102, {4, 4, 0, 0}, {{100, 100}, {100, 101}, {100, 102}, {100, 103}, {100, 104}}},
      // Landing exactly on the target ends the bolt without its end point.
      {"7 lands on the target", 7, 50, 148, 50, 150, {4, 1}, {{50, 148}, {50, 149}}},
      // Columns 1..319 and rows 1..199 only.
      {"column 0", 1, 4, 100, 0, 150, {0, 4}, {}},
      {"column 1", 1, 4, 100, 0, 150, {1, 4, 0, 4}, {{4, 100}, {3, 100}, {2, 100}}},
      {"column 320", 5, 315, 100, 400, 100, {4, 4}, {}},
      {"column 319", 5, 315, 100, 400, 100, {3, 4, 0, 4}, {{315, 100}, {316, 100}, {317, 100}, {318, 100}}},
      {"row 0", 3, 100, 4, 100, -50, {4, 0}, {}},
      {"row 1", 3, 100, 4, 100, -50, {4, 1, 4, 0}, {{100, 4}, {100, 3}, {100, 2}}},
      {"row 200", 7, 100, 196, 100, 300, {4, 3}, {}},
      {"row 199", 7, 100, 196, 100, 300, {4, 2, 4, 3}, {{100, 196}, {100, 197}, {100, 198}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.count = 0;
    auto random = ScriptedRandom::Values(c.draws);
    TraceBolt(list, *screen, random, c.startX, c.startY, c.targetX, c.targetY, c.code, 5);
    EXPECT_TRUE(random.Finished());
    EXPECT_EQ(Points(list), c.expected);
  }
}

struct GuardCase {
  int16_t code, step;
};

TEST_F(LightningTest, TraceBoltTracesNothingForCallsWithoutAnEnd) {
  const GuardCase cases[] = {{-1, 5}, {9, 5}, {200, 5}, {7, 0}, {7, -3}, {2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " step " << c.step);
    auto random = ScriptedRandom::Values({});
    TraceBolt(list, *screen, random, 100, 0, 100, 199, c.code, c.step);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(random.Bounds().empty());
  }
}

TEST_F(LightningTest, TraceBoltWithStepOneStillEndsForTheOtherCodes) {
  // Code 1 in single pixels never moves sideways but still drifts down and off.
  auto random = ScriptedRandom::Values({0, 1, 0, 1, 0, 1, 0, 1});
  TraceBolt(list, *screen, random, 100, 196, 50, 300, 1, 1);
  EXPECT_EQ(random.Bounds(), (std::vector<uint32_t>{1, 2, 1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(Points(list), (std::vector<BoltPoint>{{100, 196}, {100, 197}, {100, 198}}));
}

TEST_F(LightningTest, TraceBoltPicksTheCodeForCodeZero) {
  // Target straight below: code 7, so x is drawn below 10 and y below 5.
  auto random = ScriptedRandom::Values({4, 0, 4, 0});
  TraceBolt(list, *screen, random, 100, 10, 100, 12, 0, 5);
  EXPECT_EQ(random.Bounds(), (std::vector<uint32_t>{10, 5, 10, 5}));
  EXPECT_EQ(Points(list), (std::vector<BoltPoint>{{100, 10}, {100, 11}}));
}

TEST_F(LightningTest, TraceBoltFromTheTargetRecordsNothing) {
  auto random = ScriptedRandom::Values({});
  TraceBolt(list, *screen, random, 60, 60, 60, 60, 7, 5);
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(random.Bounds().empty());
}

TEST_F(LightningTest, TraceBoltStandingStillRecordsNothingAndGoesOnFromThere) {
  // Code 3: x sideways 4 -> +0, y backward 4 -> +0; then straight up 4 rows.
  auto random = ScriptedRandom::Values({4, 4, 4, 0});
  TraceBolt(list, *screen, random, 100, 100, 100, 96, 3, 5);
  EXPECT_TRUE(random.Finished());
  EXPECT_EQ(Points(list), (std::vector<BoltPoint>{{100, 100}, {100, 99}, {100, 98}, {100, 97}}));
}

TEST_F(LightningTest, TraceBoltPassesBehindWhatIsOnTheScreen) {
  Pixel(*screen, 100, 1) = 3;
  auto random = ScriptedRandom::Values({4, 2});
  TraceBolt(list, *screen, random, 100, 0, 100, 3, 7, 5);
  EXPECT_EQ(Points(list), (std::vector<BoltPoint>{{100, 0}, {100, 2}}));
}

TEST_F(LightningTest, TheWidestDownwardStrikeFitsTheList) {
  // One row down a step, sideways +5 and -4 in turn: 5 + 4 points per two rows.
  std::vector<uint32_t> draws;
  for (int row = 0; row < 199; ++row) {
    draws.push_back(row % 2 == 0 ? 9 : 0);
    draws.push_back(0);
  }
  draws.push_back(0);  // x of the step that would go below row 199
  draws.push_back(0);
  auto random = ScriptedRandom::Values(draws);
  TraceBolt(list, *screen, random, 10, 0, 10, 199, 7, 5);
  EXPECT_TRUE(random.Finished());
  EXPECT_EQ(list.count, 5 * 100 + 4 * 99);
  // The last segment runs mostly sideways, so it reaches row 199 before its end.
  EXPECT_EQ(list.points[list.count - 1].y, 199);
}

// --- Draw and erase --------------------------------------------------------------

TEST_F(LightningTest, DrawAndEraseWriteEveryRecordedPoint) {
  list.count = 3;
  list.points[0] = {5, 5};
  list.points[1] = {6, 6};
  list.points[2] = {5, 5};  // a crossing: the same pixel twice
  DrawBoltPoints(list, *screen);
  EXPECT_EQ(Pixel(*screen, 5, 5), kBoltColour);
  EXPECT_EQ(Pixel(*screen, 6, 6), kBoltColour);
  EXPECT_EQ(std::count(screen->begin(), screen->end(), kBoltColour), 2);

  EraseBoltPoints(list, *screen);
  EXPECT_EQ(std::count(screen->begin(), screen->end(), 0), 64000);
  EXPECT_EQ(list.count, 3);  // erasing keeps the last bolt

  // A rain drop lands on the bolt's pixel; the second erase writes 0 again.
  Pixel(*screen, 6, 6) = 230;
  EraseBoltPoints(list, *screen);
  EXPECT_EQ(Pixel(*screen, 6, 6), 0);
}

TEST_F(LightningTest, DrawAndEraseOfAnEmptyListDoNothing) {
  screen->fill(77);
  list.points[0] = {1, 1};  // stale, beyond the count
  DrawBoltPoints(list, *screen);
  EraseBoltPoints(list, *screen);
  EXPECT_EQ(std::count(screen->begin(), screen->end(), 77), 64000);
}

// --- Strikes -----------------------------------------------------------------------

struct CardRow {
  const char* text;
  int firstX;
};

TEST_F(LightningTest, StrikesTouchNoPixelOfATitleCardsCellsAndEraseToTheCardAgain) {
  const CardRow cards[] = {{"GET READY", 65}, {"FOR", 115}, {"VELDAR QUINT", 35}};
  auto glyphs = std::make_unique<GlyphTable>();
  LoadTitleFont(*glyphs, BuiltInTitleFont());
  Random random(7);
  for (const CardRow& card : cards) {
    SCOPED_TRACE(card.text);
    screen->fill(0);
    std::vector<bool> inCell(kScreenBytes);
    for (int i = 0; card.text[i] != 0; ++i) {
      if (card.text[i] == ' ') continue;
      const int left = card.firstX + i * kTitleGlyphWidth;
      DrawLetter(*screen, *glyphs, static_cast<uint16_t>(left), 80, card.text[i]);
      for (int y = 80; y < 80 + kTitleGlyphHeight; ++y) {
        for (int x = left; x < left + kTitleGlyphWidth; ++x) inCell[y * kScreenWidth + x] = true;
      }
    }
    const Screen drawn = *screen;
    int pixelsLit = 0;
    for (int strike = 0; strike < 200; ++strike) {
      StrikeBolt(list, *screen, random);
      pixelsLit += list.count;
      for (int i = 0; i < kScreenBytes; ++i) {
        if (inCell[i]) {
          ASSERT_EQ((*screen)[i], drawn[i]) << "strike " << strike << " at " << i;
        }
      }
      EraseBoltPoints(list, *screen);
      ASSERT_TRUE(*screen == drawn) << "strike " << strike;
    }
    EXPECT_GT(pixelsLit, 0);
  }
}

TEST_F(LightningTest, StrikesStartInColumns10To309AndStayOnTheScreen) {
  Random rest(3);
  for (uint32_t column : {0u, 299u}) {
    auto random = ScriptedRandom::Values({column}, &rest);
    StrikeBolt(list, *screen, random);
    EXPECT_EQ(random.Bounds(), std::vector<uint32_t>{300});
    ASSERT_GT(list.count, 0);
    EXPECT_EQ(list.points[0], (BoltPoint{static_cast<int16_t>(10 + column), 0}));
    screen->fill(0);
  }
  Random random(11);
  for (int strike = 0; strike < 500; ++strike) {
    StrikeBolt(list, *screen, random);
    ASSERT_GT(list.count, 0);
    EXPECT_EQ(list.points[0].y, 0);
    for (size_t i = 0; i < list.count; ++i) {
      const BoltPoint& p = list.points[i];
      ASSERT_TRUE(p.x >= 1 && p.x <= 319 && p.y >= 0 && p.y <= 199) << p.x << "," << p.y;
      // Every step goes down, so the rows of the points never decrease.
      if (i > 0) {
        ASSERT_GE(p.y, list.points[i - 1].y);
      }
    }
    EraseBoltPoints(list, *screen);
  }
}

TEST_F(LightningTest, AStrikeEmptiesTheListFirst) {
  // Left over from an earlier bolt: if kept, the draw would light (5, 150).
  list.count = 40;
  std::fill(list.points.begin(), list.points.begin() + 40, BoltPoint{5, 150});
  Random random(5);
  StrikeBolt(list, *screen, random);
  EXPECT_EQ(list.points[0].y, 0);
  EXPECT_EQ(Pixel(*screen, 5, 150), 0);
}

// Sees the screen at the flash's wait.
class FlashObserver : public Observer {
 public:
  void OnWait(Pc& pc, std::uint32_t ms) override {
    waits.push_back(ms);
    litDuringWait = std::count(pc.vga.screen.begin(), pc.vga.screen.end(), kBoltColour);
  }
  std::vector<std::uint32_t> waits;
  long litDuringWait = 0;
};

TEST(StrikeLightning, ShowsTheBoltForTheFlashTimeThenErasesIt) {
  Pc pc;
  FlashObserver observer;
  pc.observer = &observer;
  SetVideoMode(pc, kGraphicsMode);
  BoltPointList list;
  StrikeLightning(pc, list, 60);
  EXPECT_EQ(observer.waits, std::vector<std::uint32_t>{60});
  EXPECT_GT(observer.litDuringWait, 0);
  EXPECT_EQ(std::count(pc.vga.screen.begin(), pc.vga.screen.end(), 0), kScreenBytes);
  EXPECT_GT(list.count, 0);  // kept until the next strike
}
}  // namespace
}  // namespace velquint
