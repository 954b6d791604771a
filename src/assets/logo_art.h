// The logo as it is drawn: its silhouette as glyph art (pc/glyph_art.h), one glyph of 69 rows
// of 181 characters under a header that is a free note, and the shading that turns the art into
// the palette indexes of the logo picture. The picture is made from the art at compile time.
//
// The art has four kinds of pixel: '.' background, '#' gold face, '+' the side of a raised
// part seen from above (the letters and the plaque stand out towards the lower right), 'o'
// engraved into the gold.
// Shading, with the light from the upper left:
// - Every gold pixel gets its distance to the nearest pixel that is not gold (outside the
//   picture counts as background): 1 on the outline, 2 next to it, and so on, up to the bevel's
//   width; deeper pixels are the flat face.
// - The face is a ramp colour that runs from pale at the top of the picture to deep gold
//   lower down, with a bright band, like polished metal catching a window.
// - The bevel tilts the face: where the distances rise towards the lower right the edge faces
//   the light and brightens, where they rise towards the upper left it is in shadow.
// - Sides are the dark end of the ramp, following the face's gradient.
// - Engraved pixels are the three dark browns: the walls under an upper or left gold edge lie in
//   shadow (the darkest), those under a lower or right edge catch light, the floor between.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "assets/logo_picture.h"
#include "assets/scene_palette.h"
#include "assets/shape_distances.h"
#include "pc/glyph_art.h"

namespace velquint {

// 69 rows of 181 characters.
using LogoArt = std::array<std::string_view, kLogoHeight>;
using LogoGlyphArt = GlyphArt<kLogoWidth, kLogoHeight, 1>;

inline constexpr char kLogoArtBackground = '.';
inline constexpr char kLogoArtGold = '#';
inline constexpr char kLogoArtSide = '+';
inline constexpr char kLogoArtEngraved = 'o';

inline constexpr int kLogoBevelPixels = 3;
inline constexpr int kSideDarkening = 3;
inline constexpr int kLevelsPerSlope = 6;

namespace logo_art_detail {

using Frame = FramedPicture<kLogoWidth, kLogoHeight>;
using Distances = Frame::Distances;

// Distances of the gold pixels, capped one beyond the bevel: that is the flat face. Everything
// that is not gold has 0, inside the picture or out.
constexpr Distances GoldDistances(const LogoArt& art) {
  constexpr int kFace = kLogoBevelPixels + 1;
  Distances distances{};
  for (int y = 0; y < kLogoHeight; ++y) {
    const char* row = art[y].data();
    int* d = distances.data() + Frame::At(0, y);
    for (int x = 0; x < kLogoWidth; ++x) d[x] = row[x] == kLogoArtGold ? 1 : 0;
  }
  FindDistances(distances, Frame::kFramedWidth, kFace);
  return distances;
}

// The face's colour on each row: pale at the top, a bright band, deep gold below.
inline constexpr std::array<int, kLogoHeight> kFaceLevels = {
    40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 31, 33, 35, 37, 39, 41, 41, 39, 37, 35, 33,
    31, 29, 27, 38, 37, 37, 36, 35, 34, 34, 33, 32, 32, 31, 30, 29, 29, 28, 27, 28, 30, 31, 33,
    35, 36, 38, 40, 41, 38, 36, 34, 32, 30, 28, 25, 23, 21, 19, 24, 22, 20, 18, 16, 14, 12, 10};

}  // namespace logo_art_detail

constexpr LogoGlyphArt ParseLogoArt(std::string_view art) {
  return ParseGlyphArt<kLogoWidth, kLogoHeight, 1>(
      art, ".#+o", [](std::string_view) { return 0; }, true);
}

constexpr LogoArt RowsOf(const LogoGlyphArt& glyph) {
  LogoArt rows{};
  for (int y = 0; y < kLogoHeight; ++y) rows[y] = glyph.Row(0, y);
  return rows;
}

// The art must be well formed, as ParseLogoArt checks it. The loops work on plain pointers: at
// compile time every call per pixel costs.
constexpr LogoPicture ShadeLogo(const LogoArt& art) {
  using namespace logo_art_detail;
  const int w = Frame::kFramedWidth;  // the stride to the rows above and below
  const Distances distances = GoldDistances(art);
  const auto clampToRamp = [](int level) {
    return static_cast<std::uint8_t>(level < kLogoRampDarkest  ? kLogoRampDarkest
                                     : level > kLogoRampPalest ? kLogoRampPalest
                                                               : level);
  };
  LogoPicture picture{};
  for (int y = 0; y < kLogoHeight; ++y) {
    const char* row = art[y].data();
    const int* d = distances.data() + Frame::At(0, y);
    std::uint8_t* out = picture.data() + y * kLogoWidth;
    const int face = kFaceLevels[y];
    for (int x = 0; x < kLogoWidth; ++x, ++d) {
      const char c = row[x];
      if (c == kLogoArtGold) {
        // How much the surface rises towards the lower right, that is faces the light: the sum
        // of the two 3x3 Sobel kernels, which keeps the staircase of a diagonal edge from
        // striping. Their corners across the light cancel, leaving twice the rise across, down
        // and along the diagonal.
        const int slope = 2 * (d[1] - d[-1] + d[w] - d[-w] + d[w + 1] - d[-w - 1]);
        const int rim = *d == 1 ? -4 : 0;
        out[x] = clampToRamp(face + slope * kLevelsPerSlope / 4 + rim);
      } else if (c == kLogoArtSide) {
        out[x] = clampToRamp(face / kSideDarkening);
      } else if (c == kLogoArtEngraved) {
        // Gold is where the distance is above 0.
        const bool underUpperLeft = d[-1] > 0 || d[-w] > 0;
        const bool underLowerRight = d[1] > 0 || d[w] > 0;
        out[x] = underUpperLeft    ? kLogoShadowBrown
                 : underLowerRight ? kLogoLitBrown
                                   : kLogoFloorBrown;
      }
    }
  }
  return picture;
}

const LogoArt& BuiltInLogoArt();

}  // namespace velquint
