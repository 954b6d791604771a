// Bitmap fonts kept as text art and turned into byte tables at compile time.
//
// The art is a list of glyphs. Each starts with a header line whose first two characters are the
// character code in hex (the rest of the line is a free note, usually the character itself),
// followed by exactly one line per pixel row: 8 characters, '#' for a lit pixel and '.' for a
// dark one, leftmost pixel first. Blank lines between glyphs are ignored. Codes not drawn stay
// blank. Each row becomes one byte with bit 7 the leftmost pixel, glyphs at 8 x rows x code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velquint {

inline constexpr int kFontArtCharacters = 256;
inline constexpr int kFontArtWidth = 8;

template <int kRows>
struct FontArt {
  std::array<std::uint8_t, kFontArtCharacters * kRows> table{};
  std::array<bool, kFontArtCharacters> drawn{};
  // Null when the art is well formed; otherwise what is wrong, and on which line (from 1).
  const char* error = nullptr;
  int errorLine = 0;
};

namespace font_art_detail {

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Splits off the next line (without its line break) and moves `rest` past it.
constexpr std::string_view NextLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return line;
}

}  // namespace font_art_detail

template <int kRows>
constexpr FontArt<kRows> ParseFontArt(std::string_view art) {
  using namespace font_art_detail;
  FontArt<kRows> font;
  int lineNumber = 0;
  const auto fail = [&](const char* what) {
    font.error = what;
    font.errorLine = lineNumber;
    return font;
  };
  while (!art.empty()) {
    const std::string_view header = NextLine(art);
    ++lineNumber;
    if (header.find_first_not_of(' ') == std::string_view::npos) continue;
    if (header.size() < 2 || HexDigit(header[0]) < 0 || HexDigit(header[1]) < 0 ||
        (header.size() > 2 && header[2] != ' ')) {
      return fail("a glyph must start with its code in two hex digits");
    }
    const int code = HexDigit(header[0]) * 16 + HexDigit(header[1]);
    if (font.drawn[code]) return fail("this code is drawn twice");
    font.drawn[code] = true;
    for (int row = 0; row < kRows; ++row) {
      if (art.empty()) return fail("the glyph has too few rows");
      const std::string_view line = NextLine(art);
      ++lineNumber;
      if (line.size() != kFontArtWidth) return fail("a pixel row must be 8 characters wide");
      std::uint8_t bits = 0;
      for (int x = 0; x < kFontArtWidth; ++x) {
        if (line[x] == '#') {
          bits |= static_cast<std::uint8_t>(0x80 >> x);
        } else if (line[x] != '.') {
          return fail("a pixel must be '#' or '.'");
        }
      }
      font.table[code * kRows + row] = bits;
    }
  }
  return font;
}

}  // namespace velquint
