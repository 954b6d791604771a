#include "frontends/common/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velquint {
namespace {

TEST(SharpScaler, PrescaleIsTheSmallestIntegerThatCoversTheTarget) {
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

TEST(SharpScaler, ExactMultiplesRepeatPixelsWithoutBlending) {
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

// 320 pixels to 1000 (3.125 each), across and down: nearest neighbour alone would make runs of
// 3 and 4 pixels. Here every source pixel gets the same run of pure pixels, give or take one,
// and only the pixel at each boundary is a blend, of the two neighbours only.
TEST(SharpScaler, UnevenScalesKeepEveryPixelTheSameWidth) {
  for (const bool across : {true, false}) {
    const PictureSize source = across ? PictureSize{320, 1} : PictureSize{1, 320};
    const PictureSize target = across ? PictureSize{1000, 1} : PictureSize{1, 1000};
    const auto in = Stripes({320, 1});  // one row or one column: the same pixels in order
    std::vector<std::uint32_t> out(1000);
    SharpScale(in, source, out, target);
    std::vector<int> pure(320, 0);
    for (int i = 0; i < 1000; ++i) {
      const std::uint32_t c = out[i];
      const int pixel = static_cast<int>((i + 0.5) * 320 / 1000);
      if (c == in[pixel]) {
        ++pure[pixel];
      } else {
        // A blend: grey, the same in all three channels, between black and white.
        EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF) << i;
        EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF) << i;
      }
    }
    for (int pixel = 1; pixel < 319; ++pixel) {
      EXPECT_GE(pure[pixel], 2) << pixel << (across ? " across" : " down");
      EXPECT_LE(pure[pixel], 3) << pixel << (across ? " across" : " down");
    }
  }
}

// The picture made the slow way: the integer upscale as a picture of its own, then each output
// pixel a linear mix of the four prescaled pixels around its centre.
std::vector<std::uint32_t> ScaledTheSlowWay(const std::vector<std::uint32_t>& in,
                                            PictureSize source, PictureSize target) {
  const PictureSize f = IntegerPrescale(source, target);
  const int pw = source.width * f.width;
  const int ph = source.height * f.height;
  std::vector<std::uint32_t> prescaled(static_cast<std::size_t>(pw * ph));
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x)
      prescaled[y * pw + x] = in[(y / f.height) * source.width + x / f.width];
  }
  const auto sample = [](double centre, int size, int& p, int& q, int& w) {
    const double u = std::clamp(centre - 0.5, 0.0, size - 1.0);
    p = static_cast<int>(u);
    q = std::min(p + 1, size - 1);
    w = static_cast<int>(std::lround((u - p) * 256));
  };
  const auto mix = [](std::uint32_t a, std::uint32_t b, int w) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int ca = (a >> shift) & 0xFF;
      const int cb = (b >> shift) & 0xFF;
      out |= static_cast<std::uint32_t>((ca * (256 - w) + cb * w + 128) >> 8) << shift;
    }
    return out;
  };
  std::vector<std::uint32_t> out(static_cast<std::size_t>(target.width * target.height));
  for (int y = 0; y < target.height; ++y) {
    int y0, y1, wy;
    sample((y + 0.5) * ph / target.height, ph, y0, y1, wy);
    for (int x = 0; x < target.width; ++x) {
      int x0, x1, wx;
      sample((x + 0.5) * pw / target.width, pw, x0, x1, wx);
      out[y * target.width + x] =
          mix(mix(prescaled[y0 * pw + x0], prescaled[y0 * pw + x1], wx),
              mix(prescaled[y1 * pw + x0], prescaled[y1 * pw + x1], wx), wy);
    }
  }
  return out;
}

// The sizes the capture's video and the window's screenshots use, the text screen's and the
// graphics', up and down, on a picture of noise: one scaler used twice gives the slow way's
// picture each time, in 0xRRGGBB words and in planes of one channel.
TEST(SharpScaler, GivesTheSlowWaysPictureAtEverySizeItIsUsedFor) {
  struct Case {
    PictureSize source;
    PictureSize target;
  };
  // 856x642 has a tap whose weight rounds to 256 across two source pixels: the second one whole.
  const Case cases[] = {
      {{320, 200}, {960, 720}},   {{720, 400}, {960, 720}},  {{320, 200}, {1440, 1080}},
      {{720, 400}, {1920, 1440}}, {{320, 200}, {1280, 960}}, {{720, 400}, {320, 200}},
      {{320, 200}, {320, 200}},   {{7, 5}, {23, 11}},        {{320, 200}, {856, 642}},
  };
  std::uint32_t state = 12345;
  const auto noise = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (const Case& c : cases) {
    SharpScaler scaler(c.source, c.target);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(c.target.width * c.target.height));
    for (int round = 0; round < 2; ++round) {
      std::vector<std::uint32_t> in(static_cast<std::size_t>(c.source.width * c.source.height));
      for (auto& p : in) p = noise();
      scaler.Scale(in, out);
      const auto expected = ScaledTheSlowWay(in, c.source, c.target);
      ASSERT_EQ(out, expected) << c.source.width << 'x' << c.source.height << " to "
                               << c.target.width << 'x' << c.target.height << ", round " << round;
      // One channel alone, as a plane of bytes: the same values.
      std::vector<std::uint8_t> plane(in.size());
      for (std::size_t i = 0; i < in.size(); ++i) plane[i] = static_cast<std::uint8_t>(in[i] >> 8);
      std::vector<std::uint8_t> planeOut(out.size());
      scaler.Scale(plane, planeOut);
      for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(planeOut[i], static_cast<std::uint8_t>(expected[i] >> 8)) << "plane, pixel " << i;
      }
    }
  }
}

TEST(SharpScaler, FlatColoursStayExact) {
  const PictureSize source{320, 200};
  std::vector<std::uint32_t> in(64000, 0x3F7FBF);
  std::vector<std::uint32_t> out(1280 * 960);
  SharpScale(in, source, out, {1280, 960});
  for (const std::uint32_t c : out) ASSERT_EQ(c, 0x3F7FBFu);
}

}  // namespace
}  // namespace velquint
