// The logo as it is drawn: its silhouette as text art, and the shading that turns the art into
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
#include <stdexcept>
#include <string_view>

#include "assets/distance_peel.h"
#include "assets/logo_picture.h"
#include "assets/scene_palette.h"

namespace velquint {

// 69 rows of 181 characters.
using LogoArt = std::array<std::string_view, kLogoHeight>;

inline constexpr char kLogoArtBackground = '.';
inline constexpr char kLogoArtGold = '#';
inline constexpr char kLogoArtSide = '+';
inline constexpr char kLogoArtEngraved = 'o';

inline constexpr int kLogoBevelPixels = 3;
inline constexpr int kSideDarkening = 3;
inline constexpr int kLevelsPerSlope = 6;

namespace logo_art_detail {

using Distances = std::array<int, kLogoBytes>;

constexpr bool InPicture(int x, int y) {
  return x >= 0 && x < kLogoWidth && y >= 0 && y < kLogoHeight;
}

constexpr char ArtAt(const LogoArt& art, int x, int y) {
  return InPicture(x, y) ? art[y][x] : kLogoArtBackground;
}

// 0 for everything that is not gold, inside the picture or out.
constexpr int DistanceAt(const Distances& distances, int x, int y) {
  return InPicture(x, y) ? distances[y * kLogoWidth + x] : 0;
}

constexpr void CheckArt(const LogoArt& art) {
  for (std::string_view row : art) {
    if (row.size() != static_cast<std::size_t>(kLogoWidth)) {
      throw std::invalid_argument("logo art: a row is not 181 characters");
    }
    for (char c : row) {
      if (c != kLogoArtBackground && c != kLogoArtGold && c != kLogoArtSide &&
          c != kLogoArtEngraved) {
        throw std::invalid_argument("logo art: only '.', '#', '+' and 'o' are allowed");
      }
    }
  }
}

// Distances of the gold pixels, capped one beyond the bevel: that is the flat face.
constexpr Distances GoldDistances(const LogoArt& art) {
  constexpr int kFace = kLogoBevelPixels + 1;
  Distances distances{};
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x) {
      distances[y * kLogoWidth + x] = art[y][x] == kLogoArtGold ? kFace : 0;
    }
  }
  PeelDistances(distances, kLogoWidth, kLogoBevelPixels);
  return distances;
}

// How much the surface rises towards the lower right around (x, y), that is faces the light:
// a 3x3 Sobel sum, which keeps the staircase of a diagonal edge from striping.
constexpr int SlopeTowardsLight(const Distances& distances, int x, int y) {
  constexpr std::array<int, 3> kWeights = {1, 2, 1};
  int slope = 0;
  for (int k = -1; k <= 1; ++k) {
    const int w = kWeights[k + 1];
    slope += w * (DistanceAt(distances, x + 1, y + k) - DistanceAt(distances, x - 1, y + k));
    slope += w * (DistanceAt(distances, x + k, y + 1) - DistanceAt(distances, x + k, y - 1));
  }
  return slope;
}

// The face's colour on row y: pale at the top, a bright band, deep gold below.
constexpr int FaceLevel(int y) {
  constexpr std::array<int, kLogoHeight> kLevels = {
      40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 31, 33, 35, 37, 39, 41, 41, 39, 37, 35, 33,
      31, 29, 27, 38, 37, 37, 36, 35, 34, 34, 33, 32, 32, 31, 30, 29, 29, 28, 27, 28, 30, 31, 33,
      35, 36, 38, 40, 41, 38, 36, 34, 32, 30, 28, 25, 23, 21, 19, 24, 22, 20, 18, 16, 14, 12, 10};
  return kLevels[y];
}

constexpr std::uint8_t ClampToRamp(int level) {
  return static_cast<std::uint8_t>(level < kLogoRampDarkest  ? kLogoRampDarkest
                                   : level > kLogoRampPalest ? kLogoRampPalest
                                                             : level);
}

}  // namespace logo_art_detail

constexpr LogoPicture ShadeLogo(const LogoArt& art) {
  using namespace logo_art_detail;
  CheckArt(art);
  const Distances distances = GoldDistances(art);
  LogoPicture picture{};
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x) {
      const char c = art[y][x];
      std::uint8_t v = 0;
      if (c == kLogoArtGold) {
        const int d = DistanceAt(distances, x, y);
        const int slope = SlopeTowardsLight(distances, x, y);
        const int rim = d == 1 ? -4 : 0;
        v = ClampToRamp(FaceLevel(y) + slope * kLevelsPerSlope / 4 + rim);
      } else if (c == kLogoArtSide) {
        v = ClampToRamp(FaceLevel(y) / kSideDarkening);
      } else if (c == kLogoArtEngraved) {
        const bool underUpperLeft =
            ArtAt(art, x - 1, y) == kLogoArtGold || ArtAt(art, x, y - 1) == kLogoArtGold;
        const bool underLowerRight =
            ArtAt(art, x + 1, y) == kLogoArtGold || ArtAt(art, x, y + 1) == kLogoArtGold;
        v = underUpperLeft ? kLogoShadowBrown : underLowerRight ? kLogoLitBrown : kLogoFloorBrown;
      }
      picture[y * kLogoWidth + x] = v;
    }
  }
  return picture;
}

const LogoArt& BuiltInLogoArt();

}  // namespace velquint
