#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "assets/logo_picture.h"
#include "assets/scene_palette.h"
#include "effects/collision_mask.h"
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

}  // namespace
}  // namespace velquint
