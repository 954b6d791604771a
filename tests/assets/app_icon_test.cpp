#include "assets/app_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "assets/logo_picture.h"

namespace velquint {
namespace {

std::uint32_t Alpha(std::uint32_t pixel) {
  return pixel >> 24;
}

TEST(AppIcon, LetterIsTheLogosFirstLetterAboveThePlaque) {
  const LogoBox letter = AppIconLetterBox();
  const LogoPicture& logo = BuiltInLogoPicture();
  EXPECT_EQ(letter.y, 0);
  // The letter starts where the logo's top row does, and ends at a column of background.
  int topFirst = 0;
  while (logo[topFirst] == 0) ++topFirst;
  EXPECT_EQ(letter.x, topFirst);
  for (int y = 0; y < letter.height; ++y) {
    EXPECT_EQ(logo[y * kLogoWidth + letter.x + letter.width], 0) << "row " << y;
  }
  // A letter, not the whole logo: far narrower than the picture, and stopped by the plaque.
  EXPECT_LT(letter.width * 4, kLogoWidth);
  EXPECT_GT(letter.height * 3, kLogoHeight);
  EXPECT_LT(letter.height * 2, kLogoHeight);
}

// Points in the icon's inner square, as fractions of its side: a V is filled at the tops of its
// arms and at its foot, empty in its notch and beside its foot.
struct Probe {
  double x;
  double y;
  bool filled;
  const char* where;
};

constexpr Probe kVShape[] = {
    {0.15, 0.05, true, "left arm's top"},
    {0.72, 0.05, true, "right arm's top"},
    {0.44, 0.05, false, "notch"},
    {0.44, 0.85, true, "foot"},
    {0.05, 0.92, false, "left of the foot"},
    {0.92, 0.92, false, "right of the foot"},
};

TEST(AppIcon, EverySizeIsAGoldVOnATransparentSquare) {
  for (const int size : kAppIconSizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    const AppIcon icon = MakeAppIcon(size);
    ASSERT_EQ(icon.size, size);
    ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size) * size);
    auto at = [&](int x, int y) { return icon.pixels[static_cast<std::size_t>(y) * size + x]; };

    const int margin = std::max(1, size / kAppIconMarginDivisor);
    for (int i = 0; i < size; ++i) {
      for (int m = 0; m < margin; ++m) {
        EXPECT_EQ(Alpha(at(i, m)), 0u) << "top margin at " << i;
        EXPECT_EQ(Alpha(at(i, size - 1 - m)), 0u) << "bottom margin at " << i;
        EXPECT_EQ(Alpha(at(m, i)), 0u) << "left margin at " << i;
        EXPECT_EQ(Alpha(at(size - 1 - m, i)), 0u) << "right margin at " << i;
      }
    }

    const int inner = size - 2 * margin;
    for (const Probe& probe : kVShape) {
      const std::uint32_t pixel = at(margin + static_cast<int>(probe.x * inner),
                                     margin + static_cast<int>(probe.y * inner));
      if (probe.filled) {
        EXPECT_GE(Alpha(pixel), 192u) << probe.where;
        const std::uint32_t red = pixel >> 16 & 0xFF;
        const std::uint32_t green = pixel >> 8 & 0xFF;
        const std::uint32_t blue = pixel & 0xFF;
        EXPECT_TRUE(red >= green && green > blue)
            << probe.where << " is gold, not " << std::hex << pixel;
      } else {
        EXPECT_LE(Alpha(pixel), 64u) << probe.where;
      }
    }
  }
}

}  // namespace
}  // namespace velquint
