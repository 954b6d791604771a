/*
 * Tests how title letters get from a raw font block onto the screen, in three stages.
 * LoadTitleFont is checked against a synthetic block, DrawLetter against a patterned glyph table
 * on a screen prefilled with a marker value, and the cards by running the demo and capturing its
 * screen. The card test builds its expected pixels straight from the built-in font bytes, so it
 * does not lean on the loader or on DrawLetter. In both drawing checks a pixel is the glyph's
 * shade plus 127, which keeps a cell's background distinct from the 0 of bare screen.
 */
#include "demo/title_cards.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/title_font.h"
#include "support/demo_run.h"

namespace velquint {
namespace {

constexpr int kW = kTitleGlyphWidth;
constexpr int kH = kTitleGlyphHeight;
// The pattern's shades 0..6 are drawn as 127..133, so 0x5A (90) can't be mistaken for a drawn
// pixel.
constexpr std::uint8_t kUntouched = 0x5A;

// A glyph table in which every letter, row and column holds a different-looking shade, so that
// a pixel from the wrong place shows.
std::unique_ptr<GlyphTable> PatternGlyphs() {
  auto glyphs = std::make_unique<GlyphTable>();
  for (int letter = 0; letter < kTitleLetters; ++letter) {
    for (int row = 0; row < kH; ++row) {
      for (int column = 0; column < kW; ++column) {
        (*glyphs)[letter][row][column] = static_cast<std::uint8_t>((letter + row * 3 + column) % 7);
      }
    }
  }
  return glyphs;
}

TEST(LoadTitleFont, TakesTheTwentySixLettersAfterTheHeaderAndNothingElse) {
  // A block whose header is nonsense and whose full stop is a sentinel: neither may show.
  auto block = std::make_unique<TitleFontBlock>();
  // A step of 7 is odd, so the byte values repeat only every 256 positions: a copy that starts a
  // few bytes off mismatches at once.
  for (std::size_t i = 0; i < block->size(); ++i)
    block->at(i) = static_cast<std::uint8_t>(i * 7 + 3);
  for (std::size_t i = 0; i < kTitleFontHeaderBytes; ++i) block->at(i) = 0;
  const std::size_t fullStop = kTitleFontHeaderBytes + kTitleLetters * kTitleGlyphBytes;
  for (std::size_t i = fullStop; i < block->size(); ++i) block->at(i) = 0xEE;

  auto glyphs = std::make_unique<GlyphTable>();
  // Prefilled so that a cell the loader skips keeps 0xCC instead of a plausible 0.
  for (auto& letter : *glyphs) {
    for (auto& row : letter) row.fill(0xCC);
  }
  LoadTitleFont(*glyphs, *block);

  // Pins the size constants: 26 letters of 20 x 31 = 620 bytes make 16120.
  EXPECT_EQ(fullStop - kTitleFontHeaderBytes, 16120u);
  // Runs on without a reset through letters, rows and columns, so the glyphs must lie back to
  // back, row by row.
  std::size_t offset = kTitleFontHeaderBytes;
  for (int letter = 0; letter < kTitleLetters; ++letter) {
    for (int row = 0; row < kH; ++row) {
      for (int column = 0; column < kW; ++column) {
        ASSERT_EQ((*glyphs)[letter][row][column], block->at(offset++))
            << static_cast<char>('A' + letter) << " row " << row << " column " << column;
      }
    }
  }

  // Another header changes nothing.
  auto again = std::make_unique<GlyphTable>();
  // Must hold at least as many characters as the header has bytes, since the loop below reads one
  // for each.
  const std::string header = "VGACHA\x14\x1f\x1b";
  for (std::size_t i = 0; i < kTitleFontHeaderBytes; ++i) {
    block->at(i) = static_cast<std::uint8_t>(header[i]);
  }
  LoadTitleFont(*again, *block);
  EXPECT_EQ(*again, *glyphs);
}

// One cell to draw: x and y are its top left corner, and the name becomes the test's suffix, so it
// must be unique.
struct LetterCase {
  const char* name;
  std::uint16_t x, y;
  char letter;
};

class DrawLetterTest : public ::testing::TestWithParam<LetterCase> {};

TEST_P(DrawLetterTest, WritesAllSixHundredTwentyPixelsOfTheCellAndNoOther) {
  const LetterCase& c = GetParam();
  const auto glyphs = PatternGlyphs();
  auto screen = std::make_unique<Screen>();
  screen->fill(kUntouched);
  DrawLetter(*screen, *glyphs, c.x, c.y, c.letter);

  const auto& glyph = (*glyphs)[c.letter - 'A'];
  int inCell = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t got = (*screen)[y * kScreenWidth + x];
      // The coordinates promote to int, so pixels above or left of the cell give negative values
      // and fall outside it.
      const int row = y - c.y;
      const int column = x - c.x;
      if (row >= 0 && row < kH && column >= 0 && column < kW) {
        ++inCell;
        // Background shade 0 is entry 127, never colour 0.
        ASSERT_EQ(got, glyph[row][column] + 127) << "(" << x << ", " << y << ")";
        ASSERT_NE(got, 0);
      } else {
        ASSERT_EQ(got, kUntouched) << "(" << x << ", " << y << ") outside the cell";
      }
    }
  }
  // Fails if part of the cell lies off the screen, where the loops above would not visit it.
  EXPECT_EQ(inCell, 620);
}

// The bottom right case ends exactly at the edges: 300 + 20 = 320 and 169 + 31 = 200.
INSTANTIATE_TEST_SUITE_P(Cells, DrawLetterTest,
                         ::testing::Values(LetterCase{"TopLeftCorner", 0, 0, 'A'},
                                           LetterCase{"BottomRightCorner", 300, 169, 'Z'},
                                           LetterCase{"FirstCellOfTheTitle", 35, 80, 'V'},
                                           LetterCase{"WidestReach", 255, 80, 'T'},
                                           LetterCase{"MiddleLetter", 137, 41, 'M'}),
                         [](const ::testing::TestParamInfo<LetterCase>& info) {
                           return info.param.name;
                         });

TEST(DrawLetter, CellsTwentyPixelsApartTouchWithoutOverlap) {
  const auto glyphs = PatternGlyphs();
  auto screen = std::make_unique<Screen>();
  screen->fill(kUntouched);
  DrawLetter(*screen, *glyphs, 100, 80, 'B');
  DrawLetter(*screen, *glyphs, 120, 80, 'C');
  for (int row = 0; row < kH; ++row) {
    const int y = 80 + row;
    EXPECT_EQ((*screen)[y * kScreenWidth + 99], kUntouched);
    // Last column of B beside the first of C: in row 0 the shades are (1 + 19) % 7 = 6 and 2, so
    // 133 meets 129.
    EXPECT_EQ((*screen)[y * kScreenWidth + 119], (*glyphs)['B' - 'A'][row][kW - 1] + 127);
    EXPECT_EQ((*screen)[y * kScreenWidth + 120], (*glyphs)['C' - 'A'][row][0] + 127);
    EXPECT_EQ((*screen)[y * kScreenWidth + 139], (*glyphs)['C' - 'A'][row][kW - 1] + 127);
    EXPECT_EQ((*screen)[y * kScreenWidth + 140], kUntouched);
  }
}

TEST(DrawLetter, DrawsNothingForACharacterOutsideAToZ) {
  const auto glyphs = PatternGlyphs();
  // '@' and '[' are the ASCII neighbours of 'A' and 'Z', which catches a range check that is off
  // by one; 'a' shows that lower case is not folded.
  for (char c : {' ', '.', '@', '[', 'a', '\0'}) {
    auto screen = std::make_unique<Screen>();
    screen->fill(kUntouched);
    DrawLetter(*screen, *glyphs, 100, 80, c);
    for (std::uint8_t b : *screen) ASSERT_EQ(b, kUntouched) << "character " << static_cast<int>(c);
  }
}

// The Screen at the first wait of each card's fade-in: the screen differs from the wait before
// and the wait is a 30 ms fade step (the flash and its erasure wait 60 and 80 ms).
class CardWatcher : public Observer {
 public:
  std::vector<Screen> cards;
  void OnWait(Pc& pc, std::uint32_t ms) override {
    const bool changed = pc.vga.screen != last_;
    // Updated before the early return, so that each wait is compared with the one just before it,
    // whatever its length.
    last_ = pc.vga.screen;
    if (!changed || ms != 30) return;
    cards.push_back(pc.vga.screen);
    // The third card is the last one needed, so the run ends here rather than going on.
    if (cards.size() == 3) Exit(pc, 0);
  }

 private:
  Screen last_{};
};

struct CardLetter {
  char letter;
  int x;
};

TEST(TitleCards, EachCardHasEveryCellInPlaceAndItsSpacesUntouched) {
  // Letters advance by 20; a step of 40, as from T at 105 to R at 145, leaves a space cell, here
  // at 125.
  const std::vector<std::vector<CardLetter>> expected = {
      {{'G', 65},
       {'E', 85},
       {'T', 105},
       {'R', 145},
       {'E', 165},
       {'A', 185},
       {'D', 205},
       {'Y', 225}},
      {{'F', 115}, {'O', 135}, {'R', 155}},
      {{'V', 35},
       {'E', 55},
       {'L', 75},
       {'D', 95},
       {'A', 115},
       {'R', 135},
       {'Q', 175},
       {'U', 195},
       {'I', 215},
       {'N', 235},
       {'T', 255}},
  };

  testing::DemoFixture demo;
  auto watcher = std::make_unique<CardWatcher>();
  demo.pc.observer = watcher.get();
  demo.Run();
  // Must stop the test on a wrong count, because the loop below indexes the captured cards.
  ASSERT_EQ(watcher->cards.size(), 3u);

  const TitleFontBlock& font = BuiltInTitleFont();
  for (std::size_t card = 0; card < expected.size(); ++card) {
    auto want = std::make_unique<Screen>();
    want->fill(0);
    for (const CardLetter& l : expected[card]) {
      // Letters are stored in order after the header, so E starts 4 * 620 = 2480 bytes past it.
      const std::size_t glyph = kTitleFontHeaderBytes + (l.letter - 'A') * kTitleGlyphBytes;
      for (int row = 0; row < kH; ++row) {
        for (int column = 0; column < kW; ++column) {
          (*want)[(80 + row) * kScreenWidth + l.x + column] =
              static_cast<std::uint8_t>(font[glyph + row * kW + column] + 127);
        }
      }
    }
    // Everything else, the space cells among it, is still 0.
    for (int i = 0; i < kScreenBytes; ++i) {
      ASSERT_EQ(watcher->cards[card][i], (*want)[i])
          << "card " << card + 1 << " at (" << i % kScreenWidth << ", " << i / kScreenWidth << ")";
    }
  }
}

}  // namespace
}  // namespace velquint
