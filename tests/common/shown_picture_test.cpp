#include "frontends/common/shown_picture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "pc/console.h"

namespace velquint {
namespace {

// A screen to start from: mode 13h with a few pixels set, or text with a line and the cursor
// after it.
Vga StartingScreen(std::uint8_t mode) {
  Vga vga;
  LoadVideoMode(vga, mode);
  if (mode == kGraphicsMode) {
    // Row 50, columns 0 to 99, in colour 14. The case that writes a pixel as it was relies on (10,
    // 50) being among them.
    for (std::uint16_t x = 0; x < 100; ++x) PutPixel(vga.screen, x, 50, 14);
  } else {
    // Twelve characters, which leave the cursor away from column 0, so the case that sets it there
    // is a real move.
    for (const char c : std::string_view("C:\\>velquint")) TeletypeOutput(vga, c);
  }
  return vga;
}

TEST(ShownPicture, TellsWhatChangedSinceThePictureShown) {
  struct Case {
    const char* what;
    std::uint8_t mode;
    std::uint64_t refresh;  // of the second picture; the first is at refresh 0
    std::function<void(Vga&)> change;
    bool invalidate;
    bool changed;
  };
  const auto nothing = [](Vga&) {};
  const Case cases[] = {
      {"the same picture", kGraphicsMode, 1, nothing, false, false},
      {"the same text screen", kTextMode, 1, nothing, false, false},
      {"one pixel", kGraphicsMode, 1, [](Vga& v) { PutPixel(v.screen, 319, 199, 1); }, false, true},
      {"a pixel written as it was", kGraphicsMode, 1,
       [](Vga& v) { PutPixel(v.screen, 10, 50, 14); }, false, false},
      {"a DAC entry in mode 13h", kGraphicsMode, 1, [](Vga& v) { v.dac.entries[255 * 3 + 2] = 1; },
       false, true},
      {"a DAC entry in text mode", kTextMode, 1, [](Vga& v) { v.dac.entries[7 * 3] = 0; }, false,
       true},
      {"a text cell", kTextMode, 1, [](Vga& v) { v.text[200].character = 'X'; }, false, true},
      {"a cell's attribute", kTextMode, 1, [](Vga& v) { v.text[0].attribute = 0x1F; }, false, true},
      {"the cursor moved", kTextMode, 1, [](Vga& v) { v.cursorColumn = 0; }, false, true},
      {"the cursor blinks off", kTextMode, kBlinkPhaseRefreshes, nothing, false, true},
      {"the cursor blinks on again", kTextMode, 2 * kBlinkPhaseRefreshes, nothing, false, false},
      {"mode 13h to text", kGraphicsMode, 1, [](Vga& v) { LoadVideoMode(v, kTextMode); }, false,
       true},
      {"text to mode 13h", kTextMode, 1, [](Vga& v) { LoadVideoMode(v, kGraphicsMode); }, false,
       true},
      {"a redraw of the same picture", kGraphicsMode, 1, nothing, true, true},
      {"a redraw of the same text screen", kTextMode, 1, nothing, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shown = std::make_unique<ShownPicture>();
    Vga vga = StartingScreen(c.mode);
    EXPECT_TRUE(shown->Update(vga, 0)) << "the first picture is always new";
    shown->Drawn();
    c.change(vga);
    if (c.invalidate) shown->Invalidate();
    EXPECT_EQ(shown->Update(vga, c.refresh), c.changed);
    // Changed or not, the picture held is the one the screen shows now.
    auto expected = std::make_unique<FramePicture>();
    RenderFramePicture(vga, c.refresh, *expected);
    EXPECT_TRUE(SameFramePicture(shown->picture(), *expected));
    EXPECT_EQ(shown->dac(), vga.dac.entries);
    shown->Drawn();
    EXPECT_FALSE(shown->Update(vga, c.refresh)) << "the same screen again";
  }
}

// A change not yet drawn (a present that failed, a video frame not yet made) stays to be drawn
// however many pictures come the same after it; whether whole is the invalidation's alone.
TEST(ShownPicture, NeedsDrawingUntilDrawn) {
  struct Step {
    const char* what;
    std::function<void(Vga&, ShownPicture&)> act;
    bool changed;
    bool whole;
  };
  const auto nothing = [](Vga&, ShownPicture&) {};
  const auto draw = [](Vga&, ShownPicture& s) { s.Drawn(); };
  const auto pixel = [](Vga& v, ShownPicture&) { PutPixel(v.screen, 1, 1, 3); };
  const auto invalidate = [](Vga&, ShownPicture& s) { s.Invalidate(); };
  const Step steps[] = {
      {"the first picture", nothing, true, true},
      {"not drawn yet", nothing, true, true},
      {"drawn", draw, false, false},
      {"a pixel", pixel, true, false},
      {"the same screen, the pixel not drawn", nothing, true, false},
      {"drawn again", draw, false, false},
      {"invalidated", invalidate, true, true},
      {"the same screen, not drawn", nothing, true, true},
      {"drawn whole", draw, false, false},
      {"invalidated, then a pixel", [&](Vga& v, ShownPicture& s) { invalidate(v, s), pixel(v, s); },
       true, true},
  };
  auto shown = std::make_unique<ShownPicture>();
  Vga vga = StartingScreen(kGraphicsMode);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(vga, *shown);
    EXPECT_EQ(shown->Update(vga, 0), s.changed);
    EXPECT_EQ(shown->changed(), s.changed);
    EXPECT_EQ(shown->whole(), s.whole);
  }
}

// A text screen whose cells change but whose picture stays: the cursor off the screen.
TEST(ShownPicture, ATextScreenDrawnTheSameIsNoChange) {
  auto shown = std::make_unique<ShownPicture>();
  Vga vga = StartingScreen(kTextMode);
  vga.cursorRow = kTextRows;
  shown->Update(vga, 0);
  shown->Drawn();
  EXPECT_FALSE(shown->Update(vga, kBlinkPhaseRefreshes));
  vga.text[kTextColumns * 10].character = 0;  // a blank glyph for a blank
  EXPECT_FALSE(shown->Update(vga, kBlinkPhaseRefreshes));
  vga.text[kTextColumns * 10].character = 'A';
  EXPECT_TRUE(shown->Update(vga, kBlinkPhaseRefreshes));
}

// A switch of mode is a change, whatever the pixels: a blank text screen and a black mode 13h
// screen under the same DAC have the same bytes, and the text screen shown before a switch is not
// the one shown after it.
TEST(ShownPicture, ASwitchOfModeIsAChange) {
  struct Case {
    const char* what;
    bool blankText;
    std::vector<std::uint8_t> modes;  // shown in turn after the first text screen
  };
  const Case cases[] = {
      {"blank text to black mode 13h", true, {kGraphicsMode}},
      {"text to mode 13h and back to the same text", false, {kGraphicsMode, kTextMode}},
      {"blank text to mode 13h and back", true, {kGraphicsMode, kTextMode}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shown = std::make_unique<ShownPicture>();
    Vga vga = StartingScreen(kTextMode);
    if (c.blankText) {
      LoadVideoMode(vga, kTextMode);
      vga.cursorRow = kTextRows;  // no cursor drawn
    }
    const PaletteBuffer textDac = vga.dac.entries;
    const TextScreen text = vga.text;
    const auto cursor = std::pair(vga.cursorRow, vga.cursorColumn);
    shown->Update(vga, 0);
    shown->Drawn();
    for (const std::uint8_t mode : c.modes) {
      SCOPED_TRACE(static_cast<int>(mode));
      LoadVideoMode(vga, mode);
      vga.dac.entries = textDac;
      if (mode == kTextMode) {
        vga.text = text;
        std::tie(vga.cursorRow, vga.cursorColumn) = cursor;
      }
      EXPECT_TRUE(shown->Update(vga, 0));
      shown->Drawn();
      EXPECT_FALSE(shown->Update(vga, 0)) << "the same screen again";
      auto expected = std::make_unique<FramePicture>();
      RenderFramePicture(vga, 0, *expected);
      EXPECT_TRUE(SameFramePicture(shown->picture(), *expected));
    }
  }
}

TEST(ColourPicture, WritesEachLayoutIntoRowsAPitchApart) {
  PaletteBuffer dac{};
  dac[3] = 63;  // entry 1: three different channels, to see their order
  dac[4] = 16;
  dac[5] = 1;
  FramePicture picture;
  picture.width = 2;
  picture.height = 2;
  picture.pixels = {};
  picture.pixels[1] = 1;  // (1, 0)
  picture.pixels[2] = 1;  // (0, 1)
  const std::uint8_t r = DacChannelTo8Bit(63);
  const std::uint8_t g = DacChannelTo8Bit(16);
  const std::uint8_t b = DacChannelTo8Bit(1);
  struct Case {
    PixelLayout layout;
    std::array<std::uint8_t, 4> black;  // bytes in memory
    std::array<std::uint8_t, 4> colour;
  };
  // Gives the bytes of a word as they lie in memory. The ARGB and RGB cases are stated as whole
  // words and the RGBA case as bytes in order, so comparing bytes suits all three on either byte
  // order.
  const auto word = [&](std::uint32_t w) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &w, 4);
    return bytes;
  };
  const Case cases[] = {
      {PixelLayout::kArgb, word(0xFF000000u),
       word(0xFF000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b)},
      {PixelLayout::kRgb, word(0), word(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b)},
      {PixelLayout::kRgba, {0, 0, 0, 0xFF}, {r, g, b, 0xFF}},
  };
  // In pixels, one more than the picture's width. Row 1 therefore starts at index 3, and indices 2
  // and 5 lie between the rows and must keep their filler.
  constexpr std::size_t kPitch = 3;
  constexpr std::uint32_t kUntouched = 0x12345678;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layout));
    std::vector<std::uint32_t> out(kPitch * 2, kUntouched);
    ColourPicture(picture, dac, c.layout, out, kPitch);
    const auto bytesAt = [&](std::size_t i) { return word(out[i]); };
    EXPECT_EQ(bytesAt(0), c.black);
    EXPECT_EQ(bytesAt(1), c.colour);
    EXPECT_EQ(out[2], kUntouched) << "past the row";
    EXPECT_EQ(bytesAt(3), c.colour);
    EXPECT_EQ(bytesAt(4), c.black);
    EXPECT_EQ(out[5], kUntouched) << "past the row";
  }
}

TEST(ColourPicture, AnAreaWritesOnlyItsOwnPixels) {
  PaletteBuffer dac{};
  // Entry 9 has only its green channel set, at the full 63, which becomes 0xFF: the colour is
  // 0xFF00.
  dac[3 * 9 + 1] = 63;
  FramePicture picture;
  picture.width = 4;
  picture.height = 3;
  std::fill_n(picture.pixels.begin(), 12, 9);
  std::vector<std::uint32_t> out(12, 0);
  // The area starts at (1, 1) and is 2 wide and 2 high, so it covers columns 1 and 2 of rows 1 and
  // 2.
  ColourArea(picture.pixels, picture.width, {1, 1, 2, 2}, DacColours(dac), out, 4);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // No lower edge is tested because the area reaches the last row.
      const bool inside = x >= 1 && x < 3 && y >= 1;
      EXPECT_EQ(out[static_cast<std::size_t>(y * 4 + x)], inside ? 0xFF00u : 0u) << x << ',' << y;
    }
  }
}

}  // namespace
}  // namespace velquint
