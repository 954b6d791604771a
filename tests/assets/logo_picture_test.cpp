#include "assets/logo_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/logo_art.h"
#include "support/glyph_art_print.h"

namespace velquint {
namespace {

std::uint8_t At(const LogoPicture& p, int x, int y) {
  return p[y * kLogoWidth + x];
}

TEST(LogoPicture, HasTheShapeTheSceneIsBuiltAround) {
  const LogoPicture& logo = BuiltInLogoPicture();
  EXPECT_EQ(*std::max_element(logo.begin(), logo.end()), 49);
  EXPECT_EQ(std::count(logo.begin(), logo.end(), 0), 3472);
  std::vector<int> bottom;
  for (int x = 0; x < kLogoWidth; ++x) {
    if (At(logo, x, kLogoHeight - 1) != 0) bottom.push_back(x);
  }
  EXPECT_EQ(bottom, (std::vector<int>{130, 131, 132}));
  int topFirst = 0;
  while (At(logo, topFirst, 0) == 0) ++topFirst;
  EXPECT_EQ(topFirst, 28);
  bool left = false;
  bool right = false;
  for (int y = 0; y < kLogoHeight; ++y) {
    left |= At(logo, 0, y) != 0;
    right |= At(logo, kLogoWidth - 1, y) != 0;
  }
  EXPECT_TRUE(left && right) << "the picture reaches both side edges";
}

TEST(LogoPicture, SilhouetteIsTheArtsAndItsColoursKeepToTheirKinds) {
  const LogoArt& art = BuiltInLogoArt();
  const LogoPicture& logo = BuiltInLogoPicture();
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x) {
      const std::uint8_t v = At(logo, x, y);
      switch (art[y][x]) {
        case kLogoArtBackground:
          ASSERT_EQ(v, 0) << x << "," << y;
          break;
        case kLogoArtEngraved:
          ASSERT_GE(v, kLogoShadowBrown) << x << "," << y;
          break;
        default:  // gold and its sides are ramp colours
          ASSERT_GE(v, kLogoRampDarkest) << x << "," << y;
          ASSERT_LE(v, kLogoRampPalest) << x << "," << y;
      }
    }
  }
}

// A small art on an otherwise empty picture: a gold block with an engraved slot.
LogoArt BlockArt(std::vector<std::string>& rows) {
  rows.assign(kLogoHeight, std::string(kLogoWidth, '.'));
  for (int y = 10; y < 30; ++y) {
    for (int x = 20; x < 60; ++x) rows[y][x] = '#';
  }
  for (int y = 18; y < 22; ++y) {
    for (int x = 30; x < 50; ++x) rows[y][x] = 'o';
  }
  LogoArt art;
  for (int y = 0; y < kLogoHeight; ++y) art[y] = rows[y];
  return art;
}

TEST(LogoShading, TheLightComesFromTheUpperLeft) {
  std::vector<std::string> rows;
  const LogoPicture p = ShadeLogo(BlockArt(rows));
  // The second ring in from each edge, halfway along it: past the dark rim, still on the bevel.
  const int lit = std::min(At(p, 40, 11), At(p, 21, 20));
  const int shadowed = std::max(At(p, 40, 28), At(p, 58, 20));
  EXPECT_GT(lit, shadowed + 10);
  // The engraved slot: its upper and left walls in shadow, lower and right walls lit.
  EXPECT_EQ(At(p, 40, 18), kLogoShadowBrown);
  EXPECT_EQ(At(p, 30, 20), kLogoShadowBrown);
  EXPECT_EQ(At(p, 40, 21), kLogoLitBrown);
  EXPECT_EQ(At(p, 49, 20), kLogoLitBrown);
  EXPECT_EQ(At(p, 40, 20), kLogoFloorBrown);
  EXPECT_EQ(At(p, 19, 20), 0);
}

// A gold block, columns 20..31 of rows 8..21, raised towards the lower right: its sides one
// column to the right and one row below. Shown from (19, 7) to (33, 23), three digits a pixel.
// The rim is darker than the bevel inside it, the lit top and left edges brighter than the
// face, the right and bottom edges in shadow, the sides a third of their row's face level;
// the face itself follows its row's level (pale band at rows 12..18).
TEST(LogoShading, AGoldBlockIsBevelledTowardsTheLightWithItsSidesDark) {
  std::vector<std::string> rows(kLogoHeight, std::string(kLogoWidth, kLogoArtBackground));
  for (int y = 8; y <= 21; ++y) {
    for (int x = 20; x <= 31; ++x) rows[y][x] = kLogoArtGold;
  }
  for (int y = 9; y <= 22; ++y) rows[y][32] = kLogoArtSide;
  for (int x = 21; x <= 32; ++x) rows[22][x] = kLogoArtSide;
  LogoArt art;
  for (int y = 0; y < kLogoHeight; ++y) art[y] = rows[y];
  const auto picture = std::make_unique<LogoPicture>(ShadeLogo(art));
  // clang-format off
  const std::vector<std::string> want = {
      "  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0",
      "  0 40 40 40 40 40 40 40 40 40 40 37 28  0  0",
      "  0 39 43 43 43 43 43 43 43 43 40 31 18 10  0",
      "  0 38 42 42 42 42 42 42 42 39 30 21 14 10  0",
      "  0 37 41 41 38 35 35 35 35 29 20 17 13  9  0",
      "  0 39 43 43 37 31 31 31 31 25 19 19 15 10  0",
      "  0 41 45 45 39 33 33 33 33 27 21 21 17 11  0",
      "  0 43 46 46 41 35 35 35 35 29 23 23 19 11  0",
      "  0 45 46 46 43 37 37 37 37 31 25 25 21 12  0",
      "  0 46 46 46 45 39 39 39 39 33 27 27 23 13  0",
      "  0 46 46 46 46 41 41 41 41 35 29 29 25 13  0",
      "  0 46 46 46 41 35 35 35 35 32 29 29 25 13  0",
      "  0 46 46 39 30 27 27 27 27 27 27 27 23 13  0",
      "  0 42 37 28 25 25 25 25 25 25 25 25 21 12  0",
      "  0 31 22 19 19 19 19 19 19 19 19 19 19 11  0",
      "  0  0 11 11 11 11 11 11 11 11 11 11 11 11  0",
      "  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0",
  };
  // clang-format on
  std::vector<std::string> shaded;
  for (int y = 7; y <= 23; ++y) {
    std::string row;
    for (int x = 19; x <= 33; ++x) {
      char cell[8];
      std::snprintf(cell, sizeof cell, "%3d", At(*picture, x, y));
      row += cell;
    }
    shaded.push_back(row);
  }
  EXPECT_EQ(shaded, want);
}

// A plaque over the picture's full height, its side one column to the right: deep inside the
// bevel the face is its own row's level, and the side a third of it, on every row.
TEST(LogoShading, TheFaceAndTheSidesFollowTheirRowsLevel) {
  std::vector<std::string> rows(kLogoHeight, std::string(kLogoWidth, kLogoArtBackground));
  for (std::string& row : rows) {
    for (int x = 20; x <= 60; ++x) row[x] = kLogoArtGold;
    row[61] = kLogoArtSide;
  }
  LogoArt art;
  for (int y = 0; y < kLogoHeight; ++y) art[y] = rows[y];
  const auto picture = std::make_unique<LogoPicture>(ShadeLogo(art));
  const auto& levels = logo_art_detail::kFaceLevels;
  for (int y = kLogoBevelPixels + 1; y < kLogoHeight - kLogoBevelPixels - 1; ++y) {
    EXPECT_EQ(At(*picture, 40, y), levels[y]) << "face, row " << y;
  }
  for (int y = 0; y < kLogoHeight; ++y) {
    EXPECT_EQ(At(*picture, 61, y), std::max(1, levels[y] / kSideDarkening)) << "side, row " << y;
  }
}

TEST(LogoArtText, BrokenArtSaysWhereItIsBroken) {
  using enum ArtFault;
  const std::string blank(kLogoWidth, '.');
  // The header on line 1, then row y on line y + 2.
  const auto art = [&](int brokenRow, const std::string& text, int rows = kLogoHeight) {
    std::string s = "the logo\n";
    for (int y = 0; y < rows; ++y) s += (y == brokenRow ? text : blank) + "\n";
    return s;
  };
  const struct {
    const char* name;
    std::string art;
    ArtError error;
  } cases[] = {
      // clang-format off
      {"a short row",      art(5, std::string(kLogoWidth - 1, '.')),       {kWrongWidth, 7, 0, 5}},
      {"an unknown pixel", art(68, std::string(kLogoWidth - 1, '#') + "x"), {kUnknownPixel, 70, 0, 68}},
      {"too few rows",     art(-1, "", kLogoHeight - 1),                   {kTooFewRows, kLogoHeight, 0, kLogoHeight - 1}},
      {"a second glyph",   art(-1, "") + "\nmore\n",                       {kDrawnTwice, kLogoHeight + 3, 0, -1}},
      {"no glyph at all",  "\n\n",                                         {kMissingGlyph, 0, 0, -1}},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLogoArt(c.art).error, c.error) << c.name;
  EXPECT_EQ(ParseLogoArt(art(10, std::string(kLogoWidth, '+'))).error, ArtError{});
}

}  // namespace
}  // namespace velquint
