#include "effects/scroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "assets/scroll_text.h"
#include "pc/rom_fonts.h"
#include "support/wide_fixed.h"

namespace velquint {
namespace {

using FontBytes = std::array<uint8_t, 256 * 8>;

// Every glyph row tells its character and row apart: row s of c is c ^ (s * 11h),
// the space included.
FontBytes CodedFont() {
  FontBytes font{};
  for (size_t c = 0; c < 256; ++c) {
    for (size_t s = 0; s < 8; ++s) font[c * 8 + s] = static_cast<uint8_t>(c ^ (s * 0x11));
  }
  return font;
}

FontBytes FontOfAllRows(uint8_t row) {
  FontBytes font;
  font.fill(row);
  return font;
}

uint8_t Pixel(const Screen& screen, int x, int y) {
  return screen[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
}

struct ScrollerTest : ::testing::Test {
  ScrollerTest() { BuildWobbleTable(state); }
  void Use(const FontBytes& font) { state.scrollerFont = font.data(); }
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  ScrollerState state;
};

TEST(WobbleTableTest, HoldsTwoWavesOfTwelvePixelsAroundTwelve) {
  ScrollerState state;
  BuildWobbleTable(state);
  const auto& table = state.wobbleTable;
  const std::pair<size_t, int16_t> known[] = {{0, 12},   {1, 13},   {8, 17}, {16, 20},
                                              {32, 24},  {64, 12},  {80, 4}, {96, 0},
                                              {128, 12}, {160, 24}, {199, 8}};
  for (const auto& [index, value] : known) EXPECT_EQ(table[index], value) << "entry " << index;
  for (size_t i = 0; i < 128; ++i) EXPECT_EQ(table[i], table[i + 128]) << "entry " << i;
  EXPECT_EQ(*std::min_element(table.begin(), table.end()), 0);
  EXPECT_EQ(*std::max_element(table.begin(), table.end()), 24);
}

// Every entry against 12 sin(i pi / 64) worked out here from series, far more precisely than
// the extended format; each product is well clear of a half, so its rounding is certain.
TEST(WobbleTableTest, EveryEntryIsTwelveTimesTheSineRoundedPlusTwelve) {
  using testing::WideFixed;
  ScrollerState state;
  BuildWobbleTable(state);
  const WideFixed pi = testing::Pi();
  for (std::uint32_t i = 0; i < kWobbleEntries; ++i) {
    const auto [sine, cosine] = testing::SineAndCosine(pi.Times(i).DividedBy(64));
    const WideFixed twelveSine = sine.magnitude.Times(12);
    // The fraction's first 32 bits: a half is 2^31; stay 0.01 clear of it.
    const std::uint32_t fraction = twelveSine.FractionTop32();
    const std::uint32_t distanceFromHalf =
        fraction > 0x80000000u ? fraction - 0x80000000u : 0x80000000u - fraction;
    ASSERT_GT(distanceFromHalf, 0x80000000u / 50) << "entry " << i << " is near a half";
    const auto magnitude = static_cast<int>(twelveSine.Whole() + (fraction >= 0x80000000u));
    const int expected = 12 + (sine.negative ? -magnitude : magnitude);
    EXPECT_EQ(state.wobbleTable[i], expected) << "entry " << i;
  }
}

TEST_F(ScrollerTest, StepMovesTheColumnUpOneGlyphAndFeedsItsRowsInOrder) {
  const FontBytes font = CodedFont();  // position 1 is a space, looked up like any character
  Use(font);
  for (size_t r = 0; r < kScrollColumnRows; ++r)
    state.scrollColumn[r] = static_cast<uint8_t>(r * 7);
  const auto before = state.scrollColumn;

  ScrollerStep(state, *screen);

  for (size_t r = 0; r + 8 < kScrollColumnRows; ++r)
    ASSERT_EQ(state.scrollColumn[r], before[r + 8]) << "row " << r;
  for (size_t s = 0; s < 8; ++s)
    EXPECT_EQ(state.scrollColumn[313 + s], font[' ' * 8 + s]) << "glyph row " << s;
  EXPECT_EQ(state.scrollTextIndex, 2);
}

TEST_F(ScrollerTest, FeedsPositionsOneTo254AndThenOneAgain) {
  const FontBytes font = CodedFont();
  Use(font);
  const ScrollTextString& text = BuiltInScrollText();
  std::vector<int> fed;
  std::vector<int> indexes;
  for (int step = 0; step < 256; ++step) {
    ScrollerStep(state, *screen);
    fed.push_back(state.scrollColumn[320] ^ 0x77);  // glyph row 7 names its character
    indexes.push_back(state.scrollTextIndex);
  }
  std::vector<int> expectedFed;
  std::vector<int> expectedIndexes;
  for (int p : {1, 2}) expectedFed.push_back(text[p]);  // after the wrap
  for (int p = 1; p <= 254; ++p) expectedFed.insert(expectedFed.end() - 2, text[p]);
  for (int p = 2; p <= 254; ++p) expectedIndexes.push_back(p);
  expectedIndexes.insert(expectedIndexes.end(), {1, 2, 3});
  EXPECT_EQ(fed, expectedFed);
  EXPECT_EQ(indexes, expectedIndexes);
}

TEST_F(ScrollerTest, TheFirstLitPixelComesInThe46thStepAtTheBottom) {
  FontBytes font = FontOfAllRows(0xFF);
  std::fill_n(font.begin() + ' ' * 8, 8, 0);
  Use(font);
  auto litRows = [&] {
    std::vector<int> rows;
    for (int y = 0; y < 200; ++y) {
      for (int x = 286; x < 318; ++x) {
        if (Pixel(*screen, x, y) != 0) {
          rows.push_back(y);
          break;
        }
      }
    }
    return rows;
  };
  for (int step = 1; step <= 45; ++step) ScrollerStep(state, *screen);
  EXPECT_EQ(litRows(), std::vector<int>{});
  ScrollerStep(state, *screen);  // the H of "HI THERE!" shows its top seven rows
  EXPECT_EQ(litRows(), (std::vector<int>{193, 194, 195, 196, 197, 198, 199}));
}

TEST(ScrollerFont, ComesFromTheBiosGraphicsFont) {
  ScrollerState state;
  FetchScrollerFont(state);
  EXPECT_EQ(state.scrollerFont, RomFont8x8().data());
}

struct BandRow {
  int row;
  int leftX;
  uint8_t colour;
};

TEST_F(ScrollerTest, RedrawsEveryPixelOfTheBandAndNothingElse) {
  // Pattern A1h: pixels 0, 2 and 7 of each row lit, bit 7 the leftmost (not a palindrome).
  const FontBytes font = FontOfAllRows(0xA1);
  Use(font);
  state.scrollColumn.fill(0xA1);
  screen->fill(0x55);  // stands for rain, bolts and old text

  ScrollerStep(state, *screen);

  for (int y = 0; y < 200; ++y) {
    const int left = kScrollerLeftX + state.wobbleTable[static_cast<size_t>(y)];
    for (int x = 0; x < 320; ++x) {
      const int k = x - left;
      uint8_t expected = 0x55;
      if (k >= 0 && k < 8) expected = (0xA1 >> (7 - k)) & 1 ? static_cast<uint8_t>(224 + y / 7) : 0;
      ASSERT_EQ(Pixel(*screen, x, y), expected) << "pixel " << x << "," << y;
    }
  }
  const BandRow rows[] = {{0, 298, 224},  {6, 301, 224},   {7, 302, 225},   {32, 310, 228},
                          {96, 286, 237}, {195, 296, 251}, {196, 296, 252}, {199, 294, 252}};
  for (const auto& r : rows) {
    EXPECT_EQ(Pixel(*screen, r.leftX, r.row), r.colour) << "row " << r.row;
    EXPECT_EQ(Pixel(*screen, r.leftX + 1, r.row), 0) << "row " << r.row;
    EXPECT_EQ(Pixel(*screen, r.leftX - 1, r.row), 0x55) << "row " << r.row;
  }
}

TEST_F(ScrollerTest, RowsBelowTheScreenAreNeverDrawn) {
  // Lit rows wait below the screen; the band stays black until they climb in.
  const FontBytes font = FontOfAllRows(0xFF);
  Use(font);
  std::fill(state.scrollColumn.begin() + 208, state.scrollColumn.end(), 0xFF);
  screen->fill(0x55);

  ScrollerStep(state, *screen);

  for (int y = 0; y < 200; ++y) {
    const int left = kScrollerLeftX + state.wobbleTable[static_cast<size_t>(y)];
    for (int k = 0; k < 8; ++k) ASSERT_EQ(Pixel(*screen, left + k, y), 0) << "row " << y;
  }
  ScrollerStep(state, *screen);  // now the first eight of them reach rows 192..199
  EXPECT_EQ(Pixel(*screen, kScrollerLeftX + state.wobbleTable[192], 192), 224 + 192 / 7);
  EXPECT_EQ(Pixel(*screen, kScrollerLeftX + state.wobbleTable[191], 191), 0);
}

}  // namespace
}  // namespace velquint
