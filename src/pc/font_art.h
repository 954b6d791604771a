// Bitmap fonts kept as glyph art (pc/glyph_art.h) and turned into byte tables at compile time.
//
// A glyph's header starts with its character code in two hex digits; the rest of the line,
// after a space, is a free note, usually the character itself. Each of its rows is 8 characters,
// '#' for a lit pixel and '.' for a dark one. Codes not drawn stay blank. Each row becomes one
// byte with bit 7 the leftmost pixel, glyphs at 8 x rows x code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pc/glyph_art.h"

namespace velquint {

inline constexpr int kFontArtCharacters = 256;
inline constexpr int kFontArtWidth = 8;

template <int kRows>
struct FontArt {
  std::array<std::uint8_t, kFontArtCharacters * kRows> table{};
  std::array<bool, kFontArtCharacters> drawn{};
  ArtError error{};  // the glyph is the character code
};

namespace font_art_detail {

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The code a header names, or -1.
constexpr int CodeOf(std::string_view header) {
  if (header.size() < 2 || (header.size() > 2 && header[2] != ' ')) return -1;
  const int high = HexDigit(header[0]);
  const int low = HexDigit(header[1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace font_art_detail

template <int kRows>
constexpr FontArt<kRows> ParseFontArt(std::string_view art) {
  FontArt<kRows> font;
  // Straight into the table: at compile time, keeping 256 x rows rows first would cost more.
  const auto toBits = [&font](int code, int y, std::string_view row) {
    std::uint8_t bits = 0;
    for (int x = 0; x < kFontArtWidth; ++x) {
      if (row[static_cast<std::size_t>(x)] == '#') bits |= static_cast<std::uint8_t>(0x80 >> x);
    }
    font.table[static_cast<std::size_t>(code * kRows + y)] = bits;
  };
  const auto check = ReadGlyphArt<kFontArtWidth, kRows, kFontArtCharacters>(
      art, "#.", font_art_detail::CodeOf, toBits, false);
  font.drawn = check.drawn;
  font.error = check.error;
  return font;
}

}  // namespace velquint
