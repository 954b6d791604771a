#include "frontends/sdl/picture_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontends/sdl/sharp_scale.h"

namespace velquint {
namespace {

TEST(PictureGeometry, InitialWindowIsTheLargestMultipleOf320x240In80PercentOfTheDesktop) {
  struct Case {
    PictureSize desktop;
    PictureSize window;
  };
  const Case cases[] = {
      {{1920, 1080}, {960, 720}},    // 1536x864: the height limits
      {{1280, 1024}, {960, 720}},    // 1024x819
      {{2560, 1440}, {1280, 960}},   // 2048x1152
      {{3840, 2160}, {2240, 1680}},  // 3072x1728
      {{1600, 1200}, {1280, 960}},   // exactly 80%
      {{800, 600}, {640, 480}},      // exactly 2x
      {{640, 480}, {640, 480}},      // too small: at least 640x480
      {{0, 0}, {640, 480}},          // unknown desktop
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialWindowSize(c.desktop), c.window) << c.desktop.width << 'x' << c.desktop.height;
  }
}

TEST(PictureGeometry, PictureIsTheLargestCentred4By3Rectangle) {
  struct Case {
    PictureSize output;
    PictureRect picture;
  };
  const Case cases[] = {
      {{640, 480}, {0, 0, 640, 480}},   {{1920, 1080}, {240, 0, 1440, 1080}},  // pillarbox
      {{800, 800}, {0, 100, 800, 600}},                                        // letterbox
      {{1001, 750}, {0, 0, 1000, 750}},  // one column of border
      {{1000, 751}, {0, 0, 1000, 750}}, {{100, 76}, {0, 0, 100, 75}},
      {{101, 76}, {0, 0, 101, 76}},  // 101 x 3/4 = 75.75: rounds to 76
      {{1, 1}, {0, 0, 1, 1}},           {{0, 0}, {0, 0, 0, 0}},
      {{-5, 10}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AspectRect(c.output), c.picture) << c.output.width << 'x' << c.output.height;
  }
}

TEST(PictureGeometry, PrescaleIsTheSmallestIntegerThatCoversTheTarget) {
  struct Case {
    PictureSize source;
    PictureSize target;
    PictureSize factor;
  };
  const Case cases[] = {
      {{320, 200}, {1280, 960}, {4, 5}}, {{720, 400}, {1280, 960}, {2, 3}},
      {{320, 200}, {960, 720}, {3, 4}},  {{720, 400}, {2880, 2160}, {4, 6}},
      {{320, 200}, {320, 200}, {1, 1}},  {{320, 200}, {321, 201}, {2, 2}},
      {{320, 200}, {100, 50}, {1, 1}},  // smaller window: no prescale
      {{320, 200}, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerPrescale(c.source, c.target), c.factor)
        << c.source.width << 'x' << c.source.height << " to " << c.target.width << 'x'
        << c.target.height;
  }
}

// Columns of alternating black and white.
std::vector<std::uint32_t> Stripes(PictureSize size) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width * size.height));
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) pixels[y * size.width + x] = x % 2 ? 0xFFFFFF : 0;
  }
  return pixels;
}

TEST(SharpScale, ExactMultiplesRepeatPixelsWithoutBlending) {
  const PictureSize source{4, 2};
  const auto in = Stripes(source);
  const PictureSize target{12, 6};
  std::vector<std::uint32_t> out(72);
  SharpScale(in, source, out, target);
  for (int y = 0; y < target.height; ++y) {
    for (int x = 0; x < target.width; ++x) {
      EXPECT_EQ(out[y * target.width + x], in[(y / 3) * source.width + x / 3]) << x << ',' << y;
    }
  }
}

// 320 columns to 1000 (3.125 each): nearest neighbour alone would make columns of 3 and 4
// pixels. Here every column gets the same run of pure pixels, give or take one, and only the
// pixel at each boundary is a blend, of the two neighbours only.
TEST(SharpScale, UnevenScalesKeepEveryPixelTheSameWidth) {
  const PictureSize source{320, 1};
  const auto in = Stripes(source);
  const PictureSize target{1000, 1};
  std::vector<std::uint32_t> out(1000);
  SharpScale(in, source, out, target);
  std::vector<int> pure(320, 0);
  for (int x = 0; x < target.width; ++x) {
    const std::uint32_t c = out[x];
    const int column = static_cast<int>((x + 0.5) * 320 / 1000);
    if (c == in[column]) {
      ++pure[column];
    } else {
      // A blend: grey, the same in all three channels, between black and white.
      EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF) << x;
      EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF) << x;
    }
  }
  for (int column = 1; column < 319; ++column) {
    EXPECT_GE(pure[column], 2) << column;
    EXPECT_LE(pure[column], 3) << column;
  }
}

TEST(SharpScale, FlatColoursStayExact) {
  const PictureSize source{320, 200};
  std::vector<std::uint32_t> in(64000, 0x3F7FBF);
  std::vector<std::uint32_t> out(1280 * 960);
  SharpScale(in, source, out, {1280, 960});
  for (const std::uint32_t c : out) ASSERT_EQ(c, 0x3F7FBFu);
}

}  // namespace
}  // namespace velquint
