#include "demo/screen_palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "assets/scene_palette.h"
#include "support/demo_run.h"

namespace velquint {
namespace {

// Every DAC entry write of a fade, as the port sees it, and the wait after each step.
class DacWatcher : public Observer {
 public:
  std::vector<PaletteBuffer> afterStep;  // the DAC at each step's wait
  std::vector<std::uint32_t> waits;
  void OnWait(Pc& pc, std::uint32_t ms) override {
    afterStep.push_back(pc.vga.dac.entries);
    waits.push_back(ms);
  }
};

PaletteBuffer Filled(std::uint8_t value) {
  PaletteBuffer p;
  p.fill(value);
  return p;
}

struct FadeCase {
  const char* name;
  bool in;
  std::uint8_t first, last;
  std::uint8_t dacBefore;  // what the DAC holds in every channel before the fade
  std::uint8_t palette;    // the target (in) or source (out) in every channel
  std::uint8_t firstStep;  // each channel of the range after step 1
  std::uint8_t lastStep;   // after step 64
};

class FadeTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeTest, StepsEveryChannelOneUnitAndLeavesOtherEntries) {
  const FadeCase& c = GetParam();
  Pc pc;
  DacWatcher watcher;
  pc.observer = &watcher;
  pc.vga.dac.entries = Filled(c.dacBefore);
  const PaletteBuffer palette = Filled(c.palette);
  const PaletteBuffer callerCopy = palette;
  if (c.in) {
    FadeIn(pc, palette, c.first, c.last, 30);
  } else {
    FadeOut(pc, palette, c.first, c.last, 30);
  }
  EXPECT_EQ(palette, callerCopy);
  ASSERT_EQ(watcher.waits, std::vector<std::uint32_t>(kFadeSteps, 30));
  EXPECT_EQ(pc.time, Milliseconds(64 * 30));
  for (int i = 0; i < kPaletteBytes; ++i) {
    const int entry = i / 3;
    const bool inRange = entry >= c.first && entry <= c.last;
    EXPECT_EQ(watcher.afterStep.front()[i], inRange ? c.firstStep : c.dacBefore)
        << c.name << " " << i;
    EXPECT_EQ(watcher.afterStep.back()[i], inRange ? c.lastStep : c.dacBefore)
        << c.name << " " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fades, FadeTest,
    ::testing::Values(
        // The first step of a fade-in writes the smaller of the target and 1, whatever was shown.
        FadeCase{"InFromBright", true, 10, 20, 50, 40, 1, 40},
        FadeCase{"InTargetZero", true, 10, 20, 50, 0, 0, 0},
        FadeCase{"InFullMax", true, 0, 255, 0, 63, 1, 63},
        // The first step of a fade-out writes the source minus 1, also over a black DAC.
        FadeCase{"OutFromSource", false, 128, 135, 0, 20, 19, 0},
        FadeCase{"OutSourceZero", false, 128, 135, 7, 0, 0, 0},
        FadeCase{"OutWholeDac", false, 0, 255, 63, 63, 62, 0}),
    [](const auto& info) { return info.param.name; });

TEST(Fade, FirstAboveLastWritesNothingButStillWaits64Times) {
  Pc pc;
  DacWatcher watcher;
  pc.observer = &watcher;
  const PaletteBuffer before = pc.vga.dac.entries;
  FadeIn(pc, Filled(40), 20, 10, 25);
  FadeOut(pc, Filled(40), 20, 10, 25);
  EXPECT_EQ(watcher.waits.size(), 2u * kFadeSteps);
  EXPECT_EQ(pc.vga.dac.entries, before);
}

TEST(Fade, EachChannelReachesItsTargetAfterExactlyThatManySteps) {
  Pc pc;
  DacWatcher watcher;
  pc.observer = &watcher;
  PaletteBuffer target{};
  target[3 * 5] = 3;       // entry 5 red
  target[3 * 5 + 1] = 63;  // entry 5 green
  FadeIn(pc, target, 5, 5, 20);
  EXPECT_EQ(watcher.afterStep[1][15], 2);
  EXPECT_EQ(watcher.afterStep[2][15], 3);
  EXPECT_EQ(watcher.afterStep[40][15], 3);
  EXPECT_EQ(watcher.afterStep[61][16], 62);
  EXPECT_EQ(watcher.afterStep[62][16], 63);
}

TEST(ScenePalette, LoadWritesEveryEntryAndKeepsTheBlock) {
  Pc pc;
  PaletteBuffer scene{};
  LoadScenePalette(pc, scene);
  EXPECT_EQ(scene, BuiltInScenePalette());
  EXPECT_EQ(pc.vga.dac.entries, BuiltInScenePalette());
}

TEST(ScenePalette, RangesHoldTheirFixedColours) {
  const PaletteBuffer& p = BuiltInScenePalette();
  auto rgb = [&](int i) { return std::vector<int>{p[i * 3], p[i * 3 + 1], p[i * 3 + 2]}; };
  EXPECT_EQ(rgb(0), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(rgb(1), (std::vector<int>{4, 3, 7}));
  EXPECT_EQ(rgb(46), (std::vector<int>{63, 63, 18}));
  for (int i = 2; i <= 46; ++i) EXPECT_GE(p[i * 3], p[(i - 1) * 3]) << "red falls at " << i;
  EXPECT_EQ(rgb(47), (std::vector<int>{8, 6, 4}));
  EXPECT_EQ(rgb(48), (std::vector<int>{9, 5, 8}));
  EXPECT_EQ(rgb(49), (std::vector<int>{12, 8, 10}));
  for (int i = 50; i <= 127; ++i) EXPECT_EQ(rgb(i), (std::vector<int>{0, 0, 0})) << i;
  EXPECT_EQ(rgb(128), (std::vector<int>{60, 60, 60}));
  EXPECT_EQ(rgb(129), (std::vector<int>{39, 63, 3}));
  EXPECT_EQ(rgb(130), (std::vector<int>{27, 50, 3}));
  EXPECT_EQ(rgb(131), (std::vector<int>{15, 45, 3}));
  EXPECT_EQ(rgb(132), (std::vector<int>{3, 36, 3}));
  EXPECT_EQ(rgb(133), (std::vector<int>{3, 29, 3}));
  EXPECT_EQ(rgb(134), (std::vector<int>{0, 20, 0}));
  for (int i = 135; i <= 223; ++i) EXPECT_EQ(rgb(i), (std::vector<int>{0, 0, 0})) << i;
  const struct {
    int index, level;
  } greys[] = {{224, 63}, {225, 61}, {239, 33}, {240, 30}, {254, 2}, {255, 0}};
  for (const auto& g : greys) EXPECT_EQ(rgb(g.index), (std::vector<int>(3, g.level))) << g.index;
}

// Every entry between the ramp's ends: each channel rises or stays, red leads green by far in the
// middle (browns and oranges, not the olive of a straight line), and blue stays low.
TEST(ScenePalette, TheLogoRampRisesInEveryChannelThroughWarmColours) {
  const PaletteBuffer& p = BuiltInScenePalette();
  for (int i = kLogoRampDarkest + 1; i <= kLogoRampPalest; ++i) {
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_GE(p[i * 3 + channel], p[(i - 1) * 3 + channel])
          << "entry " << i << " channel " << channel;
    }
  }
  const struct {
    int index, r, g, b;
  } pinned[] = {{2, 7, 4, 7}, {12, 29, 12, 7}, {24, 49, 26, 8}, {35, 59, 43, 12}, {45, 63, 61, 17}};
  for (const auto& e : pinned) {
    EXPECT_EQ((std::vector<int>{p[e.index * 3], p[e.index * 3 + 1], p[e.index * 3 + 2]}),
              (std::vector<int>{e.r, e.g, e.b}))
        << e.index;
  }
  for (int i = 8; i <= 32; ++i) EXPECT_GE(p[i * 3] - p[i * 3 + 1], 12) << "entry " << i;
  for (int i = kLogoRampDarkest; i <= kLogoRampPalest; ++i) EXPECT_LE(p[i * 3 + 2], 18) << i;
}

// White to black in steps of two, with the one step of three between 239 and 240.
TEST(ScenePalette, TheGreyRampFallsTwoLevelsAnEntry) {
  const PaletteBuffer& p = BuiltInScenePalette();
  int level = 63;
  for (int i = kGreyRampFirst; i <= kGreyRampLast; ++i) {
    EXPECT_EQ((std::vector<int>{p[i * 3], p[i * 3 + 1], p[i * 3 + 2]}), std::vector<int>(3, level))
        << i;
    level -= i == 239 ? 3 : 2;
  }
}

TEST(DacEntry, SetThenGetThroughThePorts) {
  Pc pc;
  SetDacEntry(pc, 200, 1, 2, 0x43);
  std::uint8_t r = 0, g = 0, b = 0;
  GetDacEntry(pc, 200, r, g, b);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({1, 2, 3}));
}

}  // namespace
}  // namespace velquint
