// Half an hour of rain scene on the virtual clock, in the build under test (the sanitizer build
// runs it too): the effects must neither fault nor leave stray pixels, and the logo must stand.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/collision_mask.h"
#include "pc/pc.h"
#include "support/process.h"

namespace velquint {
namespace {

constexpr std::uint32_t kSoakPasses = 30 * 60 * kRainPassesPerSecond;
// One raw frame per 100 refreshes: the final fade (64 x 25 ms, 112 refreshes) always holds one,
// and its screen is the rain scene's last.
constexpr const char* kSoakCapture =
    " --out out --seed 20 --stop-at 2000000 --frames raw"
    " --frames-on refresh --every 100 --key-after-passes ";
constexpr std::size_t kRawHeaderBytes = 1 + kPaletteBytes;
constexpr double kRainStartMs = 16740;

bool IsEffectColour(std::uint8_t c) {
  return c <= 49 || c >= 224;  // black and the logo; the rain, bolt and scroller ramp
}

TEST(Soak, HalfAnHourOfRainLeavesTheLogoAndOnlyTheEffectsColours) {
  testing::ScratchFolder folder;
  const testing::ProcessResult r =
      testing::RunIn(folder.path(), VELQUINT_CAPTURE_EXE + std::string(kSoakCapture) +
                                        std::to_string(kSoakPasses));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;

  // The logo as DrawLogo puts it on a blank screen.
  auto logo = std::make_unique<Screen>();
  std::vector<std::uint8_t> maskBytes(kCollisionMaskBytes);
  DrawLogo(*logo, CollisionMask(maskBytes.data(), kCollisionMaskBytes), kLogoX, kLogoY);

  std::ifstream list(folder.path() / "out" / "frames.txt");
  std::string line;
  std::string last;
  double lastMs = 0;
  int graphicsFrames = 0;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::size_t index = 0;
    double ms = 0;
    std::string mode;
    fields >> index >> ms >> mode;
    if (mode != "13") continue;
    char name[32];
    std::snprintf(name, sizeof name, "%06zu.raw", index);
    last = testing::ReadFile(folder.path() / "out" / "frames" / name);
    ASSERT_EQ(last.size(), kRawHeaderBytes + kScreenBytes) << name;
    for (int i = 0; i < kScreenBytes; ++i) {
      const auto c = static_cast<std::uint8_t>(last[kRawHeaderBytes + i]);
      // Before the rain the title letters are on the screen; from then on only the effects.
      if (ms >= kRainStartMs && !IsEffectColour(c)) {
        FAIL() << name << " pixel " << i << " is " << +c;
      }
    }
    lastMs = ms;
    ++graphicsFrames;
  }
  ASSERT_GT(graphicsFrames, 0);
  EXPECT_GE(lastMs, kRainStartMs + 30 * 60 * 1000) << "the rain stopped early";
  for (int i = 0; i < kScreenBytes; ++i) {
    if ((*logo)[i] != 0) {
      ASSERT_EQ(static_cast<std::uint8_t>(last[kRawHeaderBytes + i]), (*logo)[i])
          << "logo pixel " << i % kScreenWidth << "," << i / kScreenWidth;
    }
  }
}

}  // namespace
}  // namespace velquint
