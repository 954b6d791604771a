#include "effects/scroller.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "assets/scroll_text.h"
#include "pc/rom_fonts.h"

namespace velquint {
namespace {

constexpr int kGlyphRows = 8;
constexpr int kGlyphWidth = 8;
constexpr std::size_t kWobblePeriod = 128;
// One wave of 12 x sin(i x pi / 64), rounded to the nearest integer, plus 12. The products are
// never within 0.014 of a half, so neither the precision of the sine nor the tie rule can change
// an entry; the tests work the table out again from a series at much higher precision.
// clang-format off
constexpr std::array<std::int16_t, kWobblePeriod> kWobbleWave = {
    12, 13, 13, 14, 14, 15, 15, 16, 17, 17, 18, 18, 19, 19, 20, 20,
    20, 21, 21, 22, 22, 22, 23, 23, 23, 23, 23, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 23, 23, 23, 23, 23, 22, 22, 22, 21, 21,
    20, 20, 20, 19, 19, 18, 18, 17, 17, 16, 15, 15, 14, 14, 13, 13,
    12, 11, 11, 10, 10, 9, 9, 8, 7, 7, 6, 6, 5, 5, 4, 4,
    4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3,
    4, 4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 9, 10, 10, 11, 11,
};
// clang-format on

std::uint8_t GlyphRow(const ScrollerState& scroller, std::uint8_t character, int row) {
  if (scroller.scrollerFont == nullptr) return 0;
  return scroller.scrollerFont[character * kGlyphRows + row];
}

void DrawScrollColumn(const ScrollerState& scroller, Screen& screen) {
  for (int r = 0; r < kScreenHeight; ++r) {
    const std::uint8_t bits = scroller.scrollColumn[static_cast<std::size_t>(r)];
    const auto colour = static_cast<std::uint8_t>(kScrollerFirstColour + r / kScrollerRowsPerShade);
    const int left = kScrollerLeftX + scroller.wobbleTable[static_cast<std::size_t>(r)];
    for (int k = 0; k < kGlyphWidth; ++k) {
      PutPixel(screen, static_cast<std::uint16_t>(left + k), static_cast<std::uint16_t>(r),
               (bits & (0x80 >> k)) != 0 ? colour : 0);
    }
  }
}

}  // namespace

void BuildWobbleTable(ScrollerState& scroller) {
  // The table holds two waves.
  for (std::size_t i = 0; i < scroller.wobbleTable.size(); ++i) {
    scroller.wobbleTable[i] = kWobbleWave[i % kWobblePeriod];
  }
}

void FetchScrollerFont(ScrollerState& scroller) {
  scroller.scrollerFont = GetFontInformation(kFontSelectorInt43).table;
}

void ScrollerStep(ScrollerState& scroller, Screen& screen) {
  const ScrollTextString& text = BuiltInScrollText();
  auto& column = scroller.scrollColumn;
  const std::uint8_t character =
      text[std::min<std::size_t>(scroller.scrollTextIndex, kScrollTextLength)];
  for (int s = 0; s < kGlyphRows; ++s) {
    std::copy(column.begin() + 1, column.end(), column.begin());
    column.back() = GlyphRow(scroller, character, s);
    DrawScrollColumn(scroller, screen);
  }
  // The last position is never fed: one cycle of the text is its length less one.
  ++scroller.scrollTextIndex;
  if (scroller.scrollTextIndex >= text[0]) scroller.scrollTextIndex = 1;
}

}  // namespace velquint
