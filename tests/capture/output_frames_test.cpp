#include "frontends/capture/output_frames.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <vector>

namespace velquint {
namespace {

constexpr std::int64_t kTicksPerSecond = PcTime::period::den;

// The exact overlap of [k/fps, (k+1)/fps) and [j/70, (j+1)/70), in ticks (not rounded).
double ExactOverlapTicks(std::uint64_t k, std::uint32_t fps, std::uint64_t j) {
  const double from = std::max(static_cast<double>(k) / fps, static_cast<double>(j) / 70);
  const double to = std::min(static_cast<double>(k + 1) / fps, static_cast<double>(j + 1) / 70);
  return std::max(0.0, to - from) * kTicksPerSecond;
}

TEST(OutputFrames, EachFrameHoldsTheRefreshesShownDuringItForTheirTimes) {
  struct Case {
    std::uint32_t fps;
    std::vector<std::vector<std::uint64_t>> firstFrames;  // the refreshes of frames 0, 1, ...
  };
  const Case cases[] = {
      // 1.4 refreshes a frame: the third frame holds three.
      {50, {{0, 1}, {1, 2}, {2, 3, 4}, {4, 5}, {5, 6}, {7, 8}}},
      // 7 refreshes in 6 frames: the sixth frame ends with refresh 6, which no frame starts on.
      {60, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {7, 8}}},
      {70, {{0}, {1}, {2}, {3}, {4}, {5}}},
      {140, {{0}, {0}, {1}, {1}, {2}, {2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    for (std::size_t k = 0; k < c.firstFrames.size(); ++k) {
      std::vector<std::uint64_t> refreshes;
      for (const RefreshShare& share : RefreshesDuring(k, c.fps)) {
        refreshes.push_back(share.refresh);
        EXPECT_NEAR(share.ticks, ExactOverlapTicks(k, c.fps, share.refresh), 1.0)
            << "frame " << k << " refresh " << share.refresh;
      }
      EXPECT_EQ(refreshes, c.firstFrames[k]) << "frame " << k;
    }
    // Over a second and a bit: every refresh is in a frame, for all its time, and each frame's
    // shares fill it exactly.
    std::map<std::uint64_t, std::int64_t> shown;
    const std::uint64_t frames = c.fps + c.fps / 2;
    for (std::uint64_t k = 0; k < frames; ++k) {
      std::int64_t ticks = 0;
      for (const RefreshShare& share : RefreshesDuring(k, c.fps)) {
        shown[share.refresh] += share.ticks;
        ticks += share.ticks;
      }
      EXPECT_EQ(ticks, (FrameTime(k + 1, c.fps) - FrameTime(k, c.fps)).count()) << k;
    }
    for (std::uint64_t j = 0; j < RefreshesAt(FrameTime(frames, c.fps)); ++j) {
      EXPECT_EQ(shown[j], (RefreshTime(j + 1) - RefreshTime(j)).count()) << "refresh " << j;
    }
  }
}

TEST(OutputFrames, TheMixIsInLinearLightAndOnePictureIsItself) {
  FrameBlend blend;
  std::vector<std::uint32_t> every(256);
  for (std::uint32_t v = 0; v < 256; ++v) every[v] = v << 16 | (255 - v) << 8 | v;
  std::vector<std::uint32_t> out(every.size());
  blend.Start(every.size());
  blend.Add(every, 42858);
  blend.Mix(out);
  EXPECT_EQ(out, every);

  struct Case {
    std::uint32_t a;
    std::int64_t weightA;
    std::uint32_t b;
    std::int64_t weightB;
    std::uint32_t mix;
  };
  const Case cases[] = {
      // Half white: half the light, 188 in sRGB (not 128, the mean of the codes).
      {0x000000, 1, 0xFFFFFF, 1, 0xBCBCBC},
      // A flash of a seventh of the frame still shows.
      {0x000000, 6, 0xFFFFFF, 1, 0x6A6A6A},
      {0xFF0000, 1, 0x0000FF, 1, 0xBC00BC},
      {0x808080, 3, 0x808080, 5, 0x808080},
  };
  for (const Case& c : cases) {
    blend.Start(1);
    blend.Add(std::span(&c.a, 1), c.weightA);
    blend.Add(std::span(&c.b, 1), c.weightB);
    std::uint32_t mix = 0;
    blend.Mix(std::span(&mix, 1));
    EXPECT_EQ(mix, c.mix) << std::hex << c.a << " and " << c.b;
  }
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(EncodedChannel(LinearLight(static_cast<std::uint8_t>(v))), v);
  }
}

// Refreshes given one by one make the frames they are shown in, each once its last refresh is
// in, holding the refreshes RefreshesDuring names: at any rate a one-refresh flash (a bolt's
// frame) shows in some frame, where at 60 a frame of the moment misses one refresh in seven.
TEST(OutputFrames, TheBlenderMakesEachFrameFromItsRefreshesAndLosesNoFlash) {
  for (const std::uint32_t fps : {50u, 60u, 70u, 140u}) {
    SCOPED_TRACE(fps);
    constexpr std::uint64_t kRefreshes = 71;
    for (std::uint64_t flash = 0; flash + 1 < kRefreshes; ++flash) {
      RefreshBlender blender(fps);
      std::uint64_t made = 0;
      bool seen = false;
      for (std::uint64_t j = 0; j < kRefreshes; ++j) {
        EXPECT_EQ(blender.NextRefreshAt(), RefreshTime(j));
        const std::uint32_t pixel = j == flash ? 0xFFFFFF : 0;
        blender.Add(std::span(&pixel, 1), {1, 1},
                    [&](std::uint64_t k, const std::vector<RefreshShare>& held,
                        std::span<const std::uint32_t> rgb, PictureSize size) {
                      EXPECT_EQ(k, made++);
                      EXPECT_EQ(held, RefreshesDuring(k, fps));
                      EXPECT_EQ(size, (PictureSize{1, 1}));
                      seen = seen || rgb[0] != 0;
                    });
      }
      EXPECT_TRUE(seen) << "refresh " << flash << " lost";
      // Every frame that ends by the last refresh's end is made.
      EXPECT_EQ(made, RefreshTime(kRefreshes).count() * fps / PcTime::period::den) << flash;
    }
  }
  // A frame at 60 a second after which the picture's size changes holds the new mode only.
  RefreshBlender blender(60);
  std::vector<std::vector<RefreshShare>> frames;
  const std::uint32_t pixels[2] = {0, 0};
  for (int j = 0; j < 3; ++j) {
    blender.Add(std::span(pixels, j < 1 ? 1 : 2), {j < 1 ? 1 : 2, 1},
                [&](std::uint64_t, const std::vector<RefreshShare>& held,
                    std::span<const std::uint32_t> rgb, PictureSize size) {
                  frames.push_back(held);
                  EXPECT_EQ(rgb.size(), static_cast<std::size_t>(size.width));
                });
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].size(), 1u) << "refresh 1 alone, the new size";
  EXPECT_EQ(frames[0][0].refresh, 1u);
}

}  // namespace
}  // namespace velquint
