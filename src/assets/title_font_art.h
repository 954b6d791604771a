// The title font as it is drawn: one shape per glyph as glyph art (pc/glyph_art.h), and the
// shading that turns a shape into the shades 0..6 of the font block. The block is made from the
// art at compile time.
//
// Each glyph's header is its character, A..Z or the full stop, and may go on after a space with
// a note; the glyphs may come in any order, and every one must be drawn. Rows are 20 characters,
// '#' the stroke, '*' a stroke pixel of the highlight line and '.' the background. The highlight
// is drawn by hand, as a line along each stroke on its lit side, so that it runs unbroken along
// diagonals too, where no rule on distances finds a steady line.
//
// Shading, with the light coming from the upper left and a little more from above:
// - Every stroke pixel gets its distance to the background: 1 for a pixel with a background pixel
//   among its eight neighbours (outside the cell counts as background), 2 for one next to a
//   distance-1 pixel, and so on.
// - Distance 1 is the outline. The background neighbours point away from the stroke; where they
//   lie towards the light the edge is lit (shade 4), away from it in shadow (6), across it 5.
//   Leaning the light towards the top gives the edges of both diagonals a side, so every stroke
//   shows its bevel.
// - Distance 2 is shade 3 inside the shadowed edges and body shade 2 elsewhere, which darkens
//   the shadowed side into a bevel.
// - Deeper pixels are body shade 2; the art's highlight pixels are shade 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "assets/shape_distances.h"
#include "assets/title_font.h"
#include "pc/glyph_art.h"

namespace velquint {

// 31 rows of 20 characters: '#' the stroke, '.' the background.
using GlyphShape = std::array<std::string_view, kTitleGlyphHeight>;
// A..Z, then the full stop.
using TitleFontArt = std::array<GlyphShape, kTitleFontGlyphs>;
// 31 rows of 20 shades, rows from the top, like one glyph of the block.
using GlyphShades = std::array<std::uint8_t, kTitleGlyphBytes>;
// The art as parsed, glyphs numbered as in the block: A..Z 0..25, the full stop 26.
using TitleFontGlyphArt = GlyphArt<kTitleGlyphWidth, kTitleGlyphHeight, kTitleFontGlyphs>;

inline constexpr std::uint8_t kShadeBackground = 0;
inline constexpr std::uint8_t kShadeHighlight = 1;
inline constexpr std::uint8_t kShadeBody = 2;
inline constexpr std::uint8_t kShadeInner = 3;
inline constexpr std::uint8_t kShadeLitOutline = 4;
inline constexpr std::uint8_t kShadeSideOutline = 5;
inline constexpr std::uint8_t kShadeShadowOutline = 6;

inline constexpr char kArtStroke = '#';
inline constexpr char kArtHighlight = '*';
inline constexpr char kArtBackground = '.';
inline constexpr int kTitleFullStopGlyph = 26;

namespace title_font_art_detail {

// The number of the glyph a header names, or -1.
constexpr int GlyphOf(std::string_view header) {
  if (header.size() > 1 && header[1] != ' ') return -1;
  const char c = header[0];
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return c == '.' ? kTitleFullStopGlyph : -1;
}

using Frame = FramedPicture<kTitleGlyphWidth, kTitleGlyphHeight>;
using Distances = Frame::Distances;

constexpr Distances StrokeDistances(const GlyphShape& shape) {
  Distances distances{};
  for (int y = 0; y < kTitleGlyphHeight; ++y) {
    const char* row = shape[y].data();
    int* d = distances.data() + Frame::At(0, y);
    for (int x = 0; x < kTitleGlyphWidth; ++x) d[x] = row[x] == kArtBackground ? 0 : 1;
  }
  // No cap: a 20x31 cell holds no distance this large.
  FindDistances(distances, Frame::kFramedWidth, kTitleGlyphBytes);
  return distances;
}

}  // namespace title_font_art_detail

constexpr TitleFontGlyphArt ParseTitleFontArt(std::string_view art) {
  return ParseGlyphArt<kTitleGlyphWidth, kTitleGlyphHeight, kTitleFontGlyphs>(
      art, "#*.", title_font_art_detail::GlyphOf, true);
}

constexpr TitleFontArt ShapesOf(const TitleFontGlyphArt& glyphs) {
  TitleFontArt shapes{};
  for (int k = 0; k < kTitleFontGlyphs; ++k) {
    for (int y = 0; y < kTitleGlyphHeight; ++y) shapes[k][y] = glyphs.Row(k, y);
  }
  return shapes;
}

// The shape must be well formed, as ParseTitleFontArt checks it. The loop works on plain
// pointers: at compile time every call per pixel costs.
constexpr GlyphShades ShadeGlyph(const GlyphShape& shape) {
  using namespace title_font_art_detail;
  const int w = Frame::kFramedWidth;  // the stride to the rows above and below
  const Distances distances = StrokeDistances(shape);
  GlyphShades shades{};
  for (int y = 0; y < kTitleGlyphHeight; ++y) {
    const int* d = distances.data() + Frame::At(0, y);
    const char* art = shape[y].data();
    std::uint8_t* out = shades.data() + y * kTitleGlyphWidth;
    for (int x = 0; x < kTitleGlyphWidth; ++x, ++d) {
      const int v = *d;
      if (v == 0) {
        out[x] = kShadeBackground;
        continue;
      }
      out[x] = kShadeBody;
      if (v > 1 && art[x] == kArtHighlight) {
        out[x] = kShadeHighlight;
        continue;
      }
      if (v > 2) continue;
      // How much the lower-distance neighbours lie towards the light (up and to the left): each
      // one at (dx, dy) counts -(dx + 2 dy). Positive for a lit edge, negative for a shadowed
      // one, 0 across the light.
      const int facing = 3 * (d[-w - 1] < v) + 2 * (d[-w] < v) + (d[-w + 1] < v) + (d[-1] < v) -
                         (d[1] < v) - (d[w - 1] < v) - 2 * (d[w] < v) - 3 * (d[w + 1] < v);
      if (v == 1) {
        out[x] = facing > 0   ? kShadeLitOutline
                 : facing < 0 ? kShadeShadowOutline
                              : kShadeSideOutline;
      } else if (facing < 0) {
        out[x] = kShadeInner;
      }
    }
  }
  return shades;
}

// The whole font block: the "VGACHA" header, then every glyph of the art, shaded.
constexpr TitleFontBlock BuildTitleFontBlock(const TitleFontArt& art) {
  TitleFontBlock block{
      'V', 'G', 'A', 'C', 'H', 'A', kTitleGlyphWidth, kTitleGlyphHeight, kTitleFontGlyphs};
  std::uint8_t* out = block.data() + kTitleFontHeaderBytes;
  for (const GlyphShape& shape : art) {
    const GlyphShades shades = ShadeGlyph(shape);
    for (const std::uint8_t* shade = shades.data(); shade != shades.data() + kTitleGlyphBytes;) {
      *out++ = *shade++;
    }
  }
  return block;
}

const TitleFontArt& BuiltInTitleFontArt();

}  // namespace velquint
