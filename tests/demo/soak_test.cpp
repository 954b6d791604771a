// Ten minutes of rain, pass by pass as the demo runs them, in the build under test (the sanitizer
// build runs it too): what a long run can break. Outside the scroller's band every pixel is the
// logo's, black, or the grey of a drop or the bolt on the screen, with never more pixels of a
// grey than drops of it (plus the bolt's points while it shows): a drop that leaves pixels behind,
// or a bolt that is not erased, shows within passes. The logo's pixels stand to the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "assets/logo_picture.h"
#include "demo/demo_main.h"
#include "effects/collision_mask.h"
#include "pc/pc.h"

namespace velquint {
namespace {

constexpr std::uint32_t kSoakPasses = 10 * 60 * kRainPassesPerSecond;
constexpr std::uint32_t kCheckEvery = 97;  // prime: the checks fall on every phase of the scroller

// The scene as DemoMain sets it up for the rain: drops launched, the logo in the mask.
struct RainScene {
  Pc pc;
  std::unique_ptr<DemoState> demo = std::make_unique<DemoState>();
  std::array<std::uint8_t, kCollisionMaskBytes> mask{};
  std::unique_ptr<Screen> logo = std::make_unique<Screen>();  // the logo alone, 0 elsewhere
  RainLoop loop{kFirstFrameCount, false};

  explicit RainScene(std::uint64_t seed) {
    SetVideoMode(pc, kGraphicsMode);
    pc.random.Seed(seed);
    InitRainDrops(demo->rain, pc.random);
    BuildWobbleTable(demo->scroller);
    FetchScrollerFont(demo->scroller);
    std::array<std::uint8_t, kCollisionMaskBytes> scratch{};
    DrawLogo(*logo, scratch, kLogoX, kLogoY);
    DrawLogo(pc.vga.screen, mask, kLogoX, kLogoY);
  }

  bool InScrollerBand(int x, int y) const {
    const int left = kScrollerLeftX + demo->scroller.wobbleTable[static_cast<std::size_t>(y)];
    return x >= left && x < left + 8;
  }

  // Empty when the screen holds only what may be there.
  std::string Fault() const {
    std::array<int, 256> allowed{};
    for (const RainDrop& d : demo->rain) ++allowed[d.colour];
    if (loop.boltShown) allowed[kBoltColour] += demo->bolt.count;
    std::array<int, 256> seen{};
    const Screen& screen = pc.vga.screen;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const std::uint8_t v = screen[y * kScreenWidth + x];
        const std::uint8_t logoPixel = (*logo)[y * kScreenWidth + x];
        const auto where = [&] { return " at " + std::to_string(x) + "," + std::to_string(y); };
        if (logoPixel != 0) {
          if (v != logoPixel) return "the logo's pixel is " + std::to_string(v) + where();
          continue;
        }
        if (v == 0 || InScrollerBand(x, y)) continue;
        if (v < kGreyRampFirst) return "colour " + std::to_string(v) + where();
        ++seen[v];
      }
    }
    for (int c = kGreyRampFirst; c <= kGreyRampLast; ++c) {
      if (seen[c] > allowed[c]) {
        return std::to_string(seen[c]) + " pixels of grey " + std::to_string(c) + " for " +
               std::to_string(allowed[c]) + " drops and bolt points";
      }
    }
    return "";
  }
};

TEST(Soak, TenMinutesOfRainLeaveNoStrayPixelsAndTheLogoStanding) {
  RainScene scene(20);
  int strikes = 0;
  for (std::uint32_t pass = 1; pass <= kSoakPasses; ++pass) {
    const bool shownBefore = scene.loop.boltShown;
    RainLoopPass(scene.pc.vga.screen, scene.pc.random, *scene.demo, scene.mask, scene.loop);
    strikes += !shownBefore && scene.loop.boltShown;
    if (pass % kCheckEvery == 0 || pass == kSoakPasses) {
      const std::string fault = scene.Fault();
      ASSERT_EQ(fault, "") << "after pass " << pass;
    }
  }
  EXPECT_GT(strikes, 100) << "the run saw bolts come and go";
}

}  // namespace
}  // namespace velquint
