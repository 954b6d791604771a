#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "assets/logo_picture.h"
#include "assets/scene_palette.h"
#include "effects/collision_mask.h"
#include "effects/scroller.h"
#include "pc/rom_fonts.h"
#include "support/demo_run.h"

namespace velquint {
namespace {

// Keeps the screen and the DAC as they are at the end of the first rain pass.
class FirstPassObserver : public testing::RecordingObserver {
 public:
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  PaletteBuffer dac{};

  void OnPass(Pc& pc, std::uint32_t pass) override {
    if (pass == 1) {
      *screen = pc.vga.screen;
      dac = pc.vga.dac.entries;
    }
    RecordingObserver::OnPass(pc, pass);
  }
};

TEST(RainScene, TheLogoIsShownLowOnTheScreenWithTheRainAboveIt) {
  testing::DemoFixture demo;
  FirstPassObserver observer;
  observer.keyAfterPass = 1;
  demo.pc.observer = &observer;
  ASSERT_EQ(demo.Run(), 0);

  const LogoPicture& logo = BuiltInLogoPicture();
  for (int r = 0; r < kLogoHeight; ++r) {
    for (int c = 0; c < kLogoWidth; ++c) {
      const std::uint8_t v = logo[r * kLogoWidth + c];
      if (v == 0) continue;
      ASSERT_EQ((*observer.screen)[(kLogoY + r) * kScreenWidth + kLogoX + c], v)
          << "logo pixel (" << c << ", " << r << ")";
    }
  }
  // Entries 0..49 faded in to the scene's colours.
  const PaletteBuffer& scene = BuiltInScenePalette();
  EXPECT_TRUE(std::equal(scene.begin(), scene.begin() + 50 * 3, observer.dac.begin()));
  // The drops start in rows 0..97, in the grey ramp.
  int drops = 0;
  for (int i = 0; i < 98 * kScreenWidth; ++i) drops += (*observer.screen)[i] >= 224;
  EXPECT_GT(drops, 50);
}

// Checks the logo's pixels at the end of every rain pass.
class LogoWatcher : public testing::RecordingObserver {
 public:
  std::string fault;
  void OnPass(Pc& pc, std::uint32_t pass) override {
    const LogoPicture& logo = BuiltInLogoPicture();
    for (int r = 0; r < kLogoHeight && fault.empty(); ++r) {
      for (int c = 0; c < kLogoWidth; ++c) {
        const std::uint8_t v = logo[r * kLogoWidth + c];
        if (v != 0 && pc.vga.screen[(kLogoY + r) * kScreenWidth + kLogoX + c] != v) {
          fault = "pass " + std::to_string(pass) + ": logo pixel (" + std::to_string(c) + ", " +
                  std::to_string(r) + ")";
          break;
        }
      }
    }
    RecordingObserver::OnPass(pc, pass);
  }
};

// Keeps the screen as it is at the end of one rain pass, and presses the key then.
class ScreenAtPass : public testing::RecordingObserver {
 public:
  explicit ScreenAtPass(std::uint32_t pass) { keyAfterPass = pass; }
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  void OnPass(Pc& pc, std::uint32_t pass) override {
    if (pass == keyAfterPass) *screen = pc.vga.screen;
    RecordingObserver::OnPass(pc, pass);
  }
};

// The title cards' last bolt is forgotten when the rain starts: an erase before the first strike
// of the rain scene must not blank the logo where that bolt once ran.
TEST(RainScene, TheLogoStandsFromTheFirstPassOn) {
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    testing::DemoFixture demo(seed);
    LogoWatcher watcher;
    watcher.keyAfterPass = 300;
    demo.pc.observer = &watcher;
    ASSERT_EQ(demo.Run(), 0);
    EXPECT_EQ(watcher.fault, "") << "seed " << seed;
  }
}

// The scroller of the demo climbs from the text's first character: its band shows what the
// scroller alone draws after as many steps (passes 3, 16, 29, ...), but for the few pixels the
// drops have drawn or erased since the last step.
TEST(RainScene, TheScrollerClimbsFromTheTextsFirstCharacter) {
  constexpr std::uint32_t kPasses = 3000;
  testing::DemoFixture demo;
  ScreenAtPass last(kPasses);
  demo.pc.observer = &last;
  ASSERT_EQ(demo.Run(), 0);

  ScrollerState alone;
  BuildWobbleTable(alone);
  alone.scrollerFont = GetFontInformation(kFontSelectorInt43).table;
  auto drawn = std::make_unique<Screen>();
  for (std::uint32_t pass = 3; pass <= kPasses; pass += 13) ScrollerStep(alone, *drawn);
  int lit = 0;
  int different = 0;
  for (int i = 0; i < kScreenBytes; ++i) {
    if ((*drawn)[i] == 0) continue;
    ++lit;
    different += (*last.screen)[i] != (*drawn)[i];
  }
  EXPECT_GT(lit, 200) << "the text is on the screen";
  EXPECT_LT(different, 20);
}

}  // namespace
}  // namespace velquint
