#include "effects/scroller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "assets/scroll_text.h"
#include "pc/rom_fonts.h"

namespace velquint {
namespace {

constexpr int kGlyphRows = 8;
constexpr int kGlyphWidth = 8;
constexpr long double kWobbleAmplitudePx = 12.0L;
constexpr long double kWobbleEntriesPerHalfWave = 64.0L;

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
  for (std::size_t i = 0; i < scroller.wobbleTable.size(); ++i) {
    const long double angle =
        static_cast<long double>(i) * std::numbers::pi_v<long double> / kWobbleEntriesPerHalfWave;
    // To nearest, halves to even; no entry comes near a half.
    scroller.wobbleTable[i] = static_cast<std::int16_t>(
        std::nearbyint(kWobbleAmplitudePx * std::sin(angle)) + kWobbleAmplitudePx);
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
