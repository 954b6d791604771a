#include "frontends/common/png_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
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

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A screenshot is a new file only: a name taken meanwhile (someone else's picture) is left as it
// is, and the save fails saying so.
TEST(PngWriter, AScreenshotNeverOverwritesAFile) {
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  const std::array<std::uint32_t, 4> pixels{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  struct Case {
    const char* what;
    bool taken;
  };
  for (const Case c : {Case{"a free name", false}, Case{"a name taken", true}}) {
    SCOPED_TRACE(c.what);
    const auto path = folder.path() / (std::string(c.what) + ".png");
    if (c.taken) std::ofstream(path, std::ios::binary) << "someone else's";
    std::string error;
    errno = 0;
    const bool written = WriteRgbPng(path, 2, 2, pixels.data(), {1, 1}, error);
    EXPECT_EQ(written, !c.taken) << error;
    if (c.taken) {
      EXPECT_EQ(ReadWhole(path), "someone else's");
      EXPECT_EQ(error, "cannot write " + path.string() + ": " + std::strerror(EEXIST));
    } else {
      EXPECT_TRUE(ReadWhole(path).starts_with("\x89PNG\r\n\x1a\n"));
    }
  }
}

}  // namespace
}  // namespace velquint
