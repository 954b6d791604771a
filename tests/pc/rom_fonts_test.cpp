/*
 * Checks the two ROM fonts, the lookup that hands out their tables, and the parser that turns
 * drawn glyphs into bytes. A font is a flat array with one byte per pixel row, so Glyph cuts out
 * one character and Blank, LitRows and LitWidth measure the cut. The font tests apply these
 * measures to both sizes, so a change to the art fails by shape and not by exact bytes. The lookup
 * tests compare table addresses and glyph bytes, while the parser tests feed small two-row fonts
 * and read back either the table or the first error.
 */
#include "pc/rom_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

#include "pc/font_art.h"
#include "support/glyph_art_print.h"

namespace velquint {
namespace {

constexpr int kFirstPrintable = 0x20;
constexpr int kLastPrintable = 0x7E;

// The glyph of a code starts at code * rows: 'A' (0x41) in the 8-row font begins at byte 520. The
// result is a view into the font's own array, so it is valid only as long as that array lives.
template <std::size_t N>
std::span<const std::uint8_t> Glyph(const std::array<std::uint8_t, N>& font, int rows, int code) {
  return std::span<const std::uint8_t>(font).subspan(static_cast<std::size_t>(code * rows),
                                                     static_cast<std::size_t>(rows));
}

bool Blank(std::span<const std::uint8_t> glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t b) { return b == 0; });
}

// Every printable character is drawn (the space blank), and no two look alike.
template <std::size_t N>
void ExpectPrintableDrawnAndDistinct(const std::array<std::uint8_t, N>& font, int rows) {
  EXPECT_TRUE(Blank(Glyph(font, rows, ' ')));
  for (int code = kFirstPrintable + 1; code <= kLastPrintable; ++code) {
    EXPECT_FALSE(Blank(Glyph(font, rows, code))) << "code " << code;
    // Comparing only with lower codes meets each pair once. The space is included, so the first
    // round sets '!' against it.
    for (int other = kFirstPrintable; other < code; ++other) {
      EXPECT_FALSE(std::ranges::equal(Glyph(font, rows, code), Glyph(font, rows, other)))
          << static_cast<char>(code) << " looks like " << static_cast<char>(other);
    }
  }
}

TEST(RomFonts, EveryPrintableCharacterIsDrawnAndDistinct) {
  ExpectPrintableDrawnAndDistinct(RomFont8x8(), 8);
  ExpectPrintableDrawnAndDistinct(RomFont8x16(), 16);
}

// The lit rows of a glyph: first and last.
std::pair<int, int> LitRows(std::span<const std::uint8_t> glyph) {
  // -1 means that no lit row has been met, so a blank glyph gives {-1, -1}. Dark rows between lit
  // ones do not end the range.
  int first = -1;
  int last = -1;
  for (int row = 0; row < static_cast<int>(glyph.size()); ++row) {
    if (glyph[static_cast<std::size_t>(row)] == 0) continue;
    if (first < 0) first = row;
    last = row;
  }
  return {first, last};
}

// The PC style: capitals and digits stand on the same baseline at the same height, and the
// descenders go below it.
TEST(RomFonts, CapitalsDigitsAndDescendersKeepToTheirRows) {
  struct Case {
    const char* name;
    int rows;
    std::pair<int, int> capitals;
    int descenderLast;
  };
  // In the 8x8 font the capitals take rows 0 to 6, which leaves only row 7 for descenders. The
  // 8x16 font has its baseline at row 11 and lets descenders reach row 14.
  const Case cases[] = {{"8x8", 8, {0, 6}, 7}, {"8x16", 16, {2, 11}, 14}};
  for (const Case& c : cases) {
    const auto glyph = [&](int code) {
      return c.rows == 8 ? Glyph(RomFont8x8(), 8, code) : Glyph(RomFont8x16(), 16, code);
    };
    const std::string shapes = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789";  // Q has its tail
    for (const char code : shapes) {
      EXPECT_EQ(LitRows(glyph(code)), c.capitals) << c.name << ' ' << code;
    }
    // Only the last lit row is compared, because the tops of these letters are not what the test
    // is about.
    for (const char code : std::string("gjpqy")) {
      EXPECT_EQ(LitRows(glyph(code)).second, c.descenderLast) << c.name << ' ' << code;
    }
    // Small letters without a descender must end on the same row as the capitals, whatever their
    // height.
    for (const char code : std::string("acemnorsuvwxz")) {
      EXPECT_EQ(LitRows(glyph(code)).second, c.capitals.second) << c.name << ' ' << code;
    }
  }
}

// The span of a glyph row's lit pixels: leftmost to rightmost, 0 for a blank row.
int LitWidth(std::uint8_t row) {
  // Needed before the loops: with no bit set, neither of them would find a pixel to stop at.
  if (row == 0) return 0;
  int left = 0;
  while ((row & (0x80 >> left)) == 0) ++left;
  int right = 7;
  while ((row & (0x80 >> right)) == 0) --right;
  // Dark pixels between the two ends count too. Row 0x66 (.##..##.) has left 1 and right 6, so its
  // width is 6 although four pixels are lit.
  return right - left + 1;
}

// A V is two diagonals meeting in a point, not a U with a pinched foot: its rows narrow all the
// way down, and most of its rows differ from the U's.
TEST(RomFonts, VNarrowsToAPointUnlikeU) {
  struct Case {
    const char* name;
    int rows;
    char v;
    char u;
  };
  const Case cases[] = {
      {"8x8", 8, 'V', 'U'}, {"8x8", 8, 'v', 'u'}, {"8x16", 16, 'V', 'U'}, {"8x16", 16, 'v', 'u'}};
  for (const Case& c : cases) {
    const auto glyph = [&](int code) {
      return c.rows == 8 ? Glyph(RomFont8x8(), 8, code) : Glyph(RomFont8x16(), 16, code);
    };
    const auto v = glyph(c.v);
    const auto [first, last] = LitRows(v);
    int narrowings = 0;
    // Starts one row below the top because each row is compared with the one above it. Equal
    // widths are allowed, so a diagonal may take two rows per step.
    for (int row = first + 1; row <= last; ++row) {
      const int above = LitWidth(v[static_cast<std::size_t>(row - 1)]);
      const int width = LitWidth(v[static_cast<std::size_t>(row)]);
      EXPECT_LE(width, above) << c.name << ' ' << c.v << " widens at row " << row;
      if (width < above) ++narrowings;
    }
    // Without a minimum number of steps, a shape of constant width would pass the loop above,
    // since equal widths are accepted there.
    EXPECT_GE(narrowings, 3) << c.name << ' ' << c.v;
    EXPECT_LE(LitWidth(v[static_cast<std::size_t>(last)]), 2) << c.name << ' ' << c.v;
    int differing = 0;
    const auto u = glyph(c.u);
    for (int row = first; row <= last; ++row) {
      if (v[static_cast<std::size_t>(row)] != u[static_cast<std::size_t>(row)]) ++differing;
    }
    // Doubling avoids a fraction when asking for at least half of the rows. For a glyph on rows 0
    // to 6 that is 7 rows, so 4 must differ.
    EXPECT_GE(2 * differing, last - first + 1) << c.name << ' ' << c.v << " looks like " << c.u;
  }
}

TEST(RomFonts, BitSevenIsTheLeftmostPixel) {
  // 'L' has its stem at the left and nothing in the rightmost column.
  for (const std::uint8_t row : Glyph(RomFont8x8(), 8, 'L').first(7)) {
    // Both of the two leftmost pixels must be lit, so the stem is two pixels wide. Only rows 0 to
    // 6 are looked at, since row 7 lies below the baseline and is dark in a capital.
    EXPECT_EQ(row & 0xC0, 0xC0);
    EXPECT_EQ(row & 0x01, 0);
  }
}

TEST(FontService, SelectorsNameTheTablesOfTheBios) {
  struct Case {
    std::uint8_t selector;
    const std::uint8_t* table;
    int bytesPerCharacter;
  };
  // The expected tables are addresses inside this array. The upper half, codes 128 to 255, starts
  // 128 * 8 = 1024 bytes in.
  const std::uint8_t* font8 = RomFont8x8().data();
  const Case cases[] = {
      {kFontSelectorInt1F, font8 + 128 * 8, 8},
      {kFontSelectorInt43, font8, 8},
      {2, nullptr, 0},  // 8x14: none on this machine
      {kFontSelector8x8, font8, 8},
      {kFontSelector8x8Upper, font8 + 128 * 8, 8},
      {5, nullptr, 0},
      {kFontSelector8x16, RomFont8x16().data(), 16},
      {7, nullptr, 0},
  };
  for (const Case& c : cases) {
    const FontInformation info = GetFontInformation(c.selector);
    // This compares pointers, so a copy of the font with equal bytes would not pass.
    EXPECT_EQ(info.table, c.table) << int{c.selector};
    EXPECT_EQ(info.bytesPerCharacter, c.bytesPerCharacter) << int{c.selector};
  }
}

TEST(FontService, GraphicsFontServesTheScrollerGlyphs) {
  const FontInformation info = GetFontInformation(kFontSelectorInt43);
  ASSERT_NE(info.table, nullptr);
  // The codes are all below 128, so code * 8 stays positive even where char is signed, and the
  // offset lands in the lower half of the table.
  for (const char code : std::string(" HITERE!VLDAQUNMBY.GSPO+,")) {
    EXPECT_TRUE(std::equal(info.table + code * 8, info.table + code * 8 + 8,
                           Glyph(RomFont8x8(), 8, code).begin()))
        << code;
  }
}

TEST(FontArt, TurnsRowsIntoBytesWithTheLeftmostPixelInBitSeven) {
  // Parsed while compiling, so a fault in this art stops the build at the static_assert below. The
  // template argument is the number of rows per glyph, which is why the table is indexed with code
  // * 2.
  constexpr auto font = ParseFontArt<2>(
      "41 A\n"
      "#......#\n"
      ".##..##.\n"
      "\n"
      "ff last code\n"
      "########\n"
      "........\n");
  static_assert(font.error == ArtError{});
  EXPECT_EQ(font.table[0x41 * 2], 0x81);
  EXPECT_EQ(font.table[0x41 * 2 + 1], 0x66);
  EXPECT_EQ(font.table[0xFF * 2], 0xFF);
  EXPECT_TRUE(font.drawn[0x41]);
  EXPECT_TRUE(font.drawn[0xFF]);
  EXPECT_FALSE(font.drawn[0x42]);
  // A code without art keeps zero bytes. That alone looks like a glyph drawn blank, and the drawn
  // flag tells the two apart.
  EXPECT_EQ(font.table[0x42 * 2], 0);
}

// The line from 1, the glyph as its code, the pixel row from 0 (-1: the header).
TEST(FontArt, ReportsWhatIsWrongAndWhere) {
  using enum ArtFault;
  struct Case {
    const char* art;
    ArtError error;
  };
  const Case cases[] = {
      {"4\n########\n########\n", {kBadHeader, 1, -1, -1}},
      {"4G\n########\n########\n", {kBadHeader, 1, -1, -1}},
      {"41A\n########\n########\n", {kBadHeader, 1, -1, -1}},
      {"41\n#######\n########\n", {kWrongWidth, 2, 0x41, 0}},
      {"41\n########\n#########\n", {kWrongWidth, 3, 0x41, 1}},
      {"41\n####x###\n########\n", {kUnknownPixel, 2, 0x41, 0}},
      {"41\n########\n", {kTooFewRows, 2, 0x41, 1}},
      {"41\n########\n42 B\n", {kWrongWidth, 3, 0x41, 1}},
      {"41\n########\n........\n\n41 again\n........\n........\n", {kDrawnTwice, 5, 0x41, -1}},
      {"41\n########\n........\n\n7e ~\n........\n.....#..#\n", {kWrongWidth, 7, 0x7E, 1}},
  };
  for (const Case& c : cases) {
    const auto font = ParseFontArt<2>(c.art);
    EXPECT_EQ(font.error, c.error) << c.art;
  }
}

}  // namespace
}  // namespace velquint
