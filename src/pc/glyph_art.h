// Pictures kept as text art in the source and read at compile time: the fonts and the logo.
//
// The art is a list of glyphs. Each starts with a header line that names it (what names a
// glyph is up to the art's reader: a character code, a letter, a name), followed by exactly one
// line per pixel row, each as wide as the glyph and made only of the art's pixel characters,
// leftmost pixel first. Blank lines between glyphs are ignored.
//
// Broken art stops the build with the place in the message: CheckGlyphArt's failure names
// BrokenArtAt<fault, line, glyph, row>. The line counts from 1 in the art text, whose line 1 is
// the one that opens it (the R"art( line); the glyph is numbered as its reader numbers it (a
// font's character code) and the pixel row counts from 0.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace velquint {

enum class ArtFault {
  kNone,
  kBadHeader,     // the header names no glyph of this art
  kDrawnTwice,    // a second glyph with the same name
  kTooFewRows,    // the art ends inside a glyph
  kWrongWidth,    // a pixel row is not as wide as the glyph
  kUnknownPixel,  // a character that is not one of the art's pixels
  kMissingGlyph,  // a glyph the art must have is not drawn (line 0: the end of the art)
};

struct ArtError {
  ArtFault fault = ArtFault::kNone;
  int line = 0;    // from 1
  int glyph = -1;  // -1: no glyph yet
  int row = -1;    // from 0; -1: the header
  friend constexpr bool operator==(const ArtError&, const ArtError&) = default;
};

// Which glyphs an art draws, and what is wrong with it.
template <int kGlyphs>
struct GlyphArtCheck {
  std::array<bool, kGlyphs> drawn{};
  ArtError error{};
};

// The glyphs' pixel rows as they stand in the art, by glyph number.
template <int kWidth, int kHeight, int kGlyphs>
struct GlyphArt : GlyphArtCheck<kGlyphs> {
  std::array<std::string_view, static_cast<std::size_t>(kGlyphs) * kHeight> rows{};

  constexpr std::string_view Row(int glyph, int y) const {
    return rows[static_cast<std::size_t>(glyph) * kHeight + static_cast<std::size_t>(y)];
  }
};

namespace glyph_art_detail {

// Splits off the next line (without its line break) and moves `rest` past it.
constexpr std::string_view NextLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return line;
}

}  // namespace glyph_art_detail

// Reads the art, handing each well-formed row to `onRow(glyph, y, row)`. `pixels`: the
// characters a row may hold. `glyphOf(header)`: the glyph number 0..kGlyphs-1 the header line
// names, or -1. With `allRequired`, every glyph number must be drawn.
template <int kWidth, int kHeight, int kGlyphs, typename GlyphOf, typename OnRow>
constexpr GlyphArtCheck<kGlyphs> ReadGlyphArt(std::string_view art, std::string_view pixels,
                                              GlyphOf glyphOf, OnRow onRow, bool allRequired) {
  using glyph_art_detail::NextLine;
  GlyphArtCheck<kGlyphs> parsed;
  int line = 0;
  int glyph = -1;
  const auto fail = [&](ArtFault fault, int row) {
    parsed.error = {fault, line, glyph, row};
    return parsed;
  };
  // Which characters are pixels, looked up by character: at compile time a table is far cheaper
  // than a search per character.
  std::array<bool, 256> isPixel{};
  for (const char c : pixels) isPixel[static_cast<unsigned char>(c)] = true;
  while (!art.empty()) {
    const std::string_view header = NextLine(art);
    ++line;
    if (header.find_first_not_of(' ') == std::string_view::npos) continue;
    glyph = glyphOf(header);
    if (glyph < 0 || glyph >= kGlyphs) return fail(ArtFault::kBadHeader, -1);
    if (parsed.drawn[static_cast<std::size_t>(glyph)]) return fail(ArtFault::kDrawnTwice, -1);
    parsed.drawn[static_cast<std::size_t>(glyph)] = true;
    for (int y = 0; y < kHeight; ++y) {
      if (art.empty()) return fail(ArtFault::kTooFewRows, y);
      const std::string_view row = NextLine(art);
      ++line;
      if (row.size() != static_cast<std::size_t>(kWidth)) return fail(ArtFault::kWrongWidth, y);
      const bool* pixel = isPixel.data();
      for (const char* c = row.data(); c != row.data() + kWidth; ++c) {
        if (!pixel[static_cast<unsigned char>(*c)]) return fail(ArtFault::kUnknownPixel, y);
      }
      onRow(glyph, y, row);
    }
  }
  if (allRequired) {
    for (int g = 0; g < kGlyphs; ++g) {
      if (!parsed.drawn[static_cast<std::size_t>(g)]) {
        parsed.error = {ArtFault::kMissingGlyph, 0, g, -1};
        return parsed;
      }
    }
  }
  return parsed;
}

// Reads the art and keeps its rows.
template <int kWidth, int kHeight, int kGlyphs, typename GlyphOf>
constexpr GlyphArt<kWidth, kHeight, kGlyphs> ParseGlyphArt(std::string_view art,
                                                           std::string_view pixels, GlyphOf glyphOf,
                                                           bool allRequired) {
  GlyphArt<kWidth, kHeight, kGlyphs> parsed;
  const auto keep = [&parsed](int glyph, int y, std::string_view row) {
    parsed.rows[static_cast<std::size_t>(glyph) * kHeight + static_cast<std::size_t>(y)] = row;
  };
  const GlyphArtCheck<kGlyphs> check =
      ReadGlyphArt<kWidth, kHeight, kGlyphs>(art, pixels, glyphOf, keep, allRequired);
  parsed.drawn = check.drawn;
  parsed.error = check.error;
  return parsed;
}

// Instantiated with the error of a parsed art; fails, naming the place, when there is one.
template <ArtFault kFault, int kLine, int kGlyph, int kRow>
struct BrokenArtAt {
  static_assert(kFault == ArtFault::kNone,
                "the art is broken: BrokenArtAt<fault, line from 1, glyph, row from 0> says where");
  static constexpr bool kWellFormed = true;
};

template <const auto& kParsed>
constexpr bool CheckGlyphArt() {
  constexpr ArtError kError = kParsed.error;
  return BrokenArtAt<kError.fault, kError.line, kError.glyph, kError.row>::kWellFormed;
}

}  // namespace velquint
