/*
 * Shifts a column of glyph rows up one place at a time and repaints the whole band after each
 * shift, at sideways offsets that BuildWobbleTable fills beforehand.
 */
#include "effects/wobble_scroll.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kScreenWidthPx = 320;
constexpr long double kWobbleAmplitudePx = 12.0L;
constexpr long double kWobbleEntriesPerHalfWave = 64.0L;

uint8_t GlyphRow(std::span<const uint8_t> font, uint8_t character, int row) {
  // An empty or short font gives blank rows.
  const size_t offset = static_cast<size_t>(character) * kScrollerGlyphRows + static_cast<size_t>(row);
  return offset < font.size() ? font[offset] : 0;
}

void DrawScrollColumn(const ScrollerState& state, Screen& screen) {
  for (int r = 0; r < kScrollerRowsShown; ++r) {
    const uint8_t bits = state.scrollColumn[static_cast<size_t>(r)];
    const auto colour = static_cast<uint8_t>(kScrollerFirstColour + r / kScrollerRowsPerShade);
    // Offsets run from 0 to 24, so the rightmost pixel is 286 + 24 + 7 = 317, still inside the
    // row.
    const size_t rowStart = static_cast<size_t>(r) * kScreenWidthPx + kScrollerLeftX +
                            static_cast<size_t>(state.wobbleTable[static_cast<size_t>(r)]);
    for (int k = 0; k < 8; ++k) {
      // Unset bits write 0 to wipe the glyph row drawn there before.
      screen[rowStart + static_cast<size_t>(k)] = (bits & (0x80 >> k)) != 0 ? colour : 0;
    }
  }
}

}  // namespace

void BuildWobbleTable(WobbleTable& table) {
  for (size_t i = 0; i < table.size(); ++i) {
    const long double angle = static_cast<long double>(i) * std::numbers::pi_v<long double> /
                              kWobbleEntriesPerHalfWave;
    // Adding 12 keeps entries non-negative: i = 32 gives 24, i = 96 gives 0.
    table[i] = static_cast<int16_t>(std::nearbyint(kWobbleAmplitudePx * std::sin(angle)) +
                                    kWobbleAmplitudePx);
  }
}

void ScrollerStep(ScrollerState& state, Screen& screen) {
  const uint8_t character =
      state.scrollTextIndex < state.scrollText.size() ? state.scrollText[state.scrollTextIndex] : 0;
  for (int s = 0; s < kScrollerGlyphRows; ++s) {
    std::copy(state.scrollColumn.begin() + 1, state.scrollColumn.end(), state.scrollColumn.begin());
    // A row entering at 320 takes 121 more shifts to reach 199, the lowest visible row.
    state.scrollColumn.back() = GlyphRow(state.scrollerFont, character, s);
    DrawScrollColumn(state, screen);
  }
  // The last position is never shown: the text cycles through 1..length-1.
  const size_t length = state.scrollText.empty() ? 0 : state.scrollText[0];
  ++state.scrollTextIndex;
  // Restarts past the length byte at index 0; lengths 0 and 1 stay at 1.
  if (state.scrollTextIndex >= length) state.scrollTextIndex = 1;
}
