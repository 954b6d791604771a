// The title font as it is drawn: one shape per glyph as text art, and the shading that turns a
// shape into the shades 0..6 of the font block. The block is made from the art at compile time.
//
// Shading, with the light coming from the upper left:
// - Every stroke pixel gets its distance to the background: 1 for a pixel with a background pixel
//   among its eight neighbours (outside the cell counts as background), 2 for one next to a
//   distance-1 pixel, and so on.
// - Distance 1 is the outline. The background neighbours point away from the stroke; where they
//   lie towards the light the edge is lit (shade 4), away from it in shadow (6), across it 5.
// - Distance 2 is shade 3 inside the shadowed edges and body shade 2 elsewhere, which darkens
//   the shadowed side into a bevel.
// - Deeper pixels are body shade 2, except the first layer at distance 3 seen from the light (its
//   upper-left neighbour at distance 2): a shade-1 highlight line along every stroke, two pixels
//   clear of the background.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "assets/distance_peel.h"
#include "assets/title_font.h"

namespace velquint {

// 31 rows of 20 characters: '#' the stroke, '.' the background.
using GlyphShape = std::array<std::string_view, kTitleGlyphHeight>;
// A..Z, then the full stop.
using TitleFontArt = std::array<GlyphShape, kTitleFontGlyphs>;
// 31 rows of 20 shades, rows from the top, like one glyph of the block.
using GlyphShades = std::array<std::uint8_t, kTitleGlyphBytes>;

inline constexpr std::uint8_t kShadeBackground = 0;
inline constexpr std::uint8_t kShadeHighlight = 1;
inline constexpr std::uint8_t kShadeBody = 2;
inline constexpr std::uint8_t kShadeInner = 3;
inline constexpr std::uint8_t kShadeLitOutline = 4;
inline constexpr std::uint8_t kShadeSideOutline = 5;
inline constexpr std::uint8_t kShadeShadowOutline = 6;

inline constexpr char kArtStroke = '#';
inline constexpr char kArtBackground = '.';

namespace title_font_art_detail {

using Distances = std::array<int, kTitleGlyphBytes>;

constexpr bool InCell(int x, int y) {
  return x >= 0 && x < kTitleGlyphWidth && y >= 0 && y < kTitleGlyphHeight;
}

// Distance 0 for the background and everything outside the cell.
constexpr int DistanceAt(const Distances& distances, int x, int y) {
  return InCell(x, y) ? distances[y * kTitleGlyphWidth + x] : 0;
}

constexpr Distances StrokeDistances(const GlyphShape& shape) {
  Distances distances{};
  for (int y = 0; y < kTitleGlyphHeight; ++y) {
    if (shape[y].size() != static_cast<std::size_t>(kTitleGlyphWidth)) {
      throw std::invalid_argument("title font art: a row is not 20 characters");
    }
    for (int x = 0; x < kTitleGlyphWidth; ++x) {
      const char c = shape[y][x];
      if (c != kArtStroke && c != kArtBackground) {
        throw std::invalid_argument("title font art: only '#' and '.' are allowed");
      }
      // Unknown yet: larger than any distance a 20x31 cell can hold.
      distances[y * kTitleGlyphWidth + x] = c == kArtStroke ? kTitleGlyphBytes : 0;
    }
  }
  PeelDistances(distances, kTitleGlyphWidth, kTitleGlyphBytes - 1);
  return distances;
}

// How much the pixel's lower-distance neighbours lie towards the light (upper left): positive
// for a lit edge, negative for a shadowed one, 0 across the light.
constexpr int FacingLight(const Distances& distances, int x, int y) {
  const int d = DistanceAt(distances, x, y);
  int facing = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (DistanceAt(distances, x + dx, y + dy) < d) facing -= dx + dy;
    }
  }
  return facing;
}

}  // namespace title_font_art_detail

constexpr GlyphShades ShadeGlyph(const GlyphShape& shape) {
  using namespace title_font_art_detail;
  const Distances distances = StrokeDistances(shape);
  GlyphShades shades{};
  for (int y = 0; y < kTitleGlyphHeight; ++y) {
    for (int x = 0; x < kTitleGlyphWidth; ++x) {
      const int d = DistanceAt(distances, x, y);
      std::uint8_t shade = kShadeBody;
      if (d == 0) {
        shade = kShadeBackground;
      } else if (d == 1) {
        const int facing = FacingLight(distances, x, y);
        shade = facing > 0   ? kShadeLitOutline
                : facing < 0 ? kShadeShadowOutline
                             : kShadeSideOutline;
      } else if (d == 2) {
        shade = FacingLight(distances, x, y) >= 0 ? kShadeBody : kShadeInner;
      } else if (d == 3 && DistanceAt(distances, x - 1, y - 1) == 2) {
        shade = kShadeHighlight;
      }
      shades[y * kTitleGlyphWidth + x] = shade;
    }
  }
  return shades;
}

// The whole font block: the "VGACHA" header, then every glyph of the art, shaded.
constexpr TitleFontBlock BuildTitleFontBlock(const TitleFontArt& art) {
  TitleFontBlock block{
      'V', 'G', 'A', 'C', 'H', 'A', kTitleGlyphWidth, kTitleGlyphHeight, kTitleFontGlyphs};
  std::size_t offset = kTitleFontHeaderBytes;
  for (const GlyphShape& shape : art) {
    for (std::uint8_t shade : ShadeGlyph(shape)) block[offset++] = shade;
  }
  return block;
}

const TitleFontArt& BuiltInTitleFontArt();

}  // namespace velquint
