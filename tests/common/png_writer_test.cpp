#include "frontends/common/png_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/png_aspect.h"
#include "support/scratch_folder.h"

namespace velquint {
namespace {

using testing::PngPixelsPerUnit;

TEST(PngWriter, APictureShownAt4By3HasThePixelsThatMakeItSo) {
  struct Case {
    int width;
    int height;
    PixelAspect aspect;
  };
  const Case cases[] = {
      {320, 200, {6, 5}},    // mode 13h: each pixel 5/6 as wide as high
      {640, 400, {6, 5}},    // its pixels twice over
      {720, 400, {27, 20}},  // the text mode's 9x16 cells
      {1280, 960, {1, 1}},   // already 4:3
      {1600, 1200, {1, 1}},  // mode 13h five times across and six down
      {320, 240, {1, 1}},    // square pixels at 4:3
      {0, 200, {1, 1}},      // no picture
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelAspectAt4x3(c.width, c.height), c.aspect) << c.width << 'x' << c.height;
  }
  EXPECT_EQ(kGraphicsModePixels, (PixelAspect{6, 5}));
}

TEST(PngWriter, FramesAndScreenshotsSayTheShapeOfTheirPixelsAndIconsDoNot) {
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  constexpr int kWidth = 4;
  constexpr int kHeight = 2;
  const std::vector<std::uint8_t> indexes(kWidth * kHeight, 1);
  const std::vector<std::uint32_t> pixels(kWidth * kHeight, 0xFF204060);
  PaletteBuffer dac{};
  std::string error;
  const auto indexed = folder.path() / "indexed.png";
  const auto rgb = folder.path() / "rgb.png";
  const auto argb = folder.path() / "argb.png";
  ASSERT_TRUE(WriteIndexedPng(indexed, kWidth, kHeight, indexes.data(), dac, {6, 5}, error))
      << error;
  ASSERT_TRUE(WriteRgbPng(rgb, kWidth, kHeight, pixels.data(), {27, 20}, error)) << error;
  ASSERT_TRUE(WriteArgbPng(argb, kWidth, kHeight, pixels.data(), error)) << error;
  EXPECT_EQ(PngPixelsPerUnit(indexed), std::make_pair(6u, 5u));
  EXPECT_EQ(PngPixelsPerUnit(rgb), std::make_pair(27u, 20u));
  EXPECT_EQ(PngPixelsPerUnit(argb), std::nullopt);
}

}  // namespace
}  // namespace velquint
