#include "assets/title_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "assets/title_font_art.h"
#include "support/glyph_art_print.h"

namespace velquint {
namespace {

constexpr int kW = kTitleGlyphWidth;
constexpr int kH = kTitleGlyphHeight;

std::span<const std::uint8_t, kTitleGlyphBytes> Glyph(int k) {
  return std::span<const std::uint8_t, kTitleGlyphBytes>(
      BuiltInTitleFont().data() + kTitleFontHeaderBytes + k * kTitleGlyphBytes, kTitleGlyphBytes);
}

// Outside the cell counts as background.
int ShadeAt(std::span<const std::uint8_t, kTitleGlyphBytes> glyph, int x, int y) {
  if (x < 0 || x >= kW || y < 0 || y >= kH) return 0;
  return glyph[y * kW + x];
}

std::string GlyphName(int k) {
  return k < 26 ? std::string(1, static_cast<char>('A' + k)) : ".";
}

TEST(TitleFontBlock, HeaderSaysVgachaTwentyByThirtyOneAndTwentySevenGlyphs) {
  const TitleFontBlock& block = BuiltInTitleFont();
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(block.data()), 6), "VGACHA");
  EXPECT_EQ(block[6], 20);
  EXPECT_EQ(block[7], 31);
  EXPECT_EQ(block[8], 27);
  for (std::size_t i = kTitleFontHeaderBytes; i < block.size(); ++i) {
    ASSERT_LE(block[i], 6) << "byte " << i;
  }
}

// Each glyph of the block inks exactly the strokes of its letter's art, in the art's order.
TEST(TitleFontBlock, InksExactlyTheStrokesOfTheArt) {
  for (int k = 0; k < kTitleFontGlyphs; ++k) {
    const GlyphShape& art = BuiltInTitleFontArt()[k];
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(ShadeAt(Glyph(k), x, y) != 0, art[y][x] != kArtBackground)
            << GlyphName(k) << " at " << x << "," << y;
      }
    }
  }
}

// A few pixels that tell each glyph from the others: "x,y" points that must be ink and points
// that must be background. A glyph in the wrong place fails its own letter's probes.
struct GlyphProbes {
  char name;
  std::string_view ink;
  std::string_view background;
};

// clang-format off
constexpr std::array<GlyphProbes, kTitleFontGlyphs> kProbes = {{
    {'A', "9,2 9,15 3,25 16,25", "9,25 1,1"},
    {'B', "3,15 3,19 9,3 9,15 9,27 16,9", "9,9 9,21"},
    {'C', "3,15 9,3 9,27", "9,15 16,15"},
    {'D', "1,1 1,29 3,15 16,15 9,3", "9,15"},
    {'E', "3,15 9,3 9,15 16,27", "16,9 16,21"},
    {'F', "3,27 9,3 9,15", "16,27 16,21 16,9"},
    {'G', "3,15 3,19 9,3 9,27 16,22 11,17", "16,12 9,9"},
    {'H', "3,3 3,15 16,3 16,15 9,15", "9,3 9,9 9,27 7,25 7,8 7,22"},
    {'I', "9,3 9,15 3,27", "3,15 16,15 5,22"},
    {'J', "16,15 9,27 3,24", "3,15 9,15"},
    {'K', "3,15 16,3 16,27", "16,15 9,3 9,27"},
    {'L', "3,3 16,27", "16,3 16,15 9,15"},
    {'M', "3,15 3,27 16,27 7,8 12,8 9,15", "9,3 9,27"},
    {'N', "3,27 16,3 8,5 9,15", "11,5 8,25"},
    {'O', "3,15 16,12 16,15 9,3 9,27", "9,15 1,1 17,28"},
    {'P', "3,15 3,27 16,9 9,16", "9,9 16,24"},
    {'Q', "3,15 16,15 9,3 17,28", "9,15"},
    {'R', "1,1 3,27 9,3 16,9 9,16 16,28", "9,9 9,27"},
    {'S', "3,9 9,15 16,21", "16,12 3,19"},
    {'T', "3,3 9,3 16,3 9,27", "3,15 16,15 3,27"},
    {'U', "3,3 16,3 2,22 9,27", "9,3 9,20"},
    {'V', "3,3 16,3 9,28", "9,3 9,8 2,22"},
    {'W', "3,15 3,28 16,28 7,22 12,22 9,15", "9,3 9,28"},
    {'X', "3,3 16,3 3,27 16,27 9,15", "9,3 3,15"},
    {'Y', "3,3 16,3 9,20 9,27", "9,3 3,20 16,20 5,18"},
    {'Z', "9,3 9,27 12,10 5,22", "3,10 16,21"},
    // The full stop: a filled dot in the lower left.
    {'.', "3,27", "3,15 16,27 9,3"},
}};
// clang-format on

struct Point {
  int x, y;
};

std::vector<Point> Points(std::string_view list) {
  std::vector<Point> points;
  std::istringstream in{std::string(list)};
  Point p{};
  char comma = 0;
  while (in >> p.x >> comma >> p.y) points.push_back(p);
  return points;
}

bool Matches(int k, const GlyphProbes& letter) {
  for (const Point& p : Points(letter.ink)) {
    if (ShadeAt(Glyph(k), p.x, p.y) == 0) return false;
  }
  for (const Point& p : Points(letter.background)) {
    if (ShadeAt(Glyph(k), p.x, p.y) != 0) return false;
  }
  return true;
}

TEST(TitleFontBlock, GlyphsRunFromAToZThenTheFullStop) {
  for (int k = 0; k < kTitleFontGlyphs; ++k) {
    const GlyphProbes& own = kProbes[k];
    ASSERT_EQ(std::string(1, own.name), GlyphName(k));
    for (const Point& p : Points(own.ink)) {
      EXPECT_NE(ShadeAt(Glyph(k), p.x, p.y), 0)
          << GlyphName(k) << " has no ink at " << p.x << "," << p.y;
    }
    for (const Point& p : Points(own.background)) {
      EXPECT_EQ(ShadeAt(Glyph(k), p.x, p.y), 0)
          << GlyphName(k) << " has ink at " << p.x << "," << p.y;
    }
    // The probes must single the letter out, or they would not catch a glyph out of place.
    for (int other = 0; other < kTitleFontGlyphs; ++other) {
      if (other == k) continue;
      EXPECT_FALSE(Matches(other, own)) << GlyphName(other) << " passes as " << GlyphName(k);
    }
  }
}

// Calls f(x, y, shade) for every pixel of glyph k.
template <typename F>
void ForEachPixel(int k, F f) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) f(x, y, ShadeAt(Glyph(k), x, y));
  }
}

std::array<int, 8> NeighbourShades(int k, int x, int y) {
  std::array<int, 8> shades{};
  std::size_t i = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) shades[i++] = ShadeAt(Glyph(k), x + dx, y + dy);
    }
  }
  return shades;
}

TEST(TitleFontArt, EveryPixelNextToTheBackgroundIsOutlineAndOnlyThose) {
  for (int k = 0; k < kTitleFontGlyphs; ++k) {
    ForEachPixel(k, [&](int x, int y, int shade) {
      if (shade == 0) return;
      const auto next = NeighbourShades(k, x, y);
      const bool touches = std::find(next.begin(), next.end(), 0) != next.end();
      EXPECT_EQ(shade >= 4 && shade <= 6, touches)
          << "glyph " << GlyphName(k) << " (" << x << ", " << y << ") shade " << shade;
    });
  }
}

// The highlight is drawn in the art as lines along the strokes: every marked pixel shows as
// shade 1 and nothing else does, none of it touches the background, and no line breaks into the
// one- or two-pixel dots a rule on distances leaves along diagonals.
TEST(TitleFontArt, HighlightsAreUnbrokenLinesInsideTheStrokes) {
  constexpr int kShortestLine = 3;
  for (int k = 0; k < kTitleFontGlyphs; ++k) {
    const GlyphShape& art = BuiltInTitleFontArt()[k];
    std::vector<bool> seen(kW * kH, false);
    ForEachPixel(k, [&](int x, int y, int shade) {
      ASSERT_EQ(shade == 1, art[y][x] == kArtHighlight)
          << "glyph " << GlyphName(k) << " (" << x << ", " << y << ") shade " << shade;
      if (shade != 1 || seen[y * kW + x]) return;
      for (int next : NeighbourShades(k, x, y)) {
        EXPECT_NE(next, 0) << "glyph " << GlyphName(k) << ": highlight (" << x << ", " << y
                           << ") touches the background";
      }
      // The length of the line through (x, y), over eight neighbours.
      int length = 0;
      std::vector<std::pair<int, int>> todo = {{x, y}};
      seen[y * kW + x] = true;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        ++length;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || nx >= kW || ny < 0 || ny >= kH || seen[ny * kW + nx]) continue;
            if (ShadeAt(Glyph(k), nx, ny) != 1) continue;
            seen[ny * kW + nx] = true;
            todo.push_back({nx, ny});
          }
        }
      }
      EXPECT_GE(length, kShortestLine) << "glyph " << GlyphName(k) << ": a highlight of " << length
                                       << " at (" << x << ", " << y << ")";
    });
  }
}

TEST(TitleFontArt, EveryGlyphIsDistinct) {
  for (int a = 0; a < kTitleFontGlyphs; ++a) {
    for (int b = a + 1; b < kTitleFontGlyphs; ++b) {
      EXPECT_FALSE(std::equal(Glyph(a).begin(), Glyph(a).end(), Glyph(b).begin()))
          << GlyphName(a) << " and " << GlyphName(b);
    }
  }
}

TEST(TitleFontArt, LettersShareCapHeightAndKeepTheirNeighboursApart) {
  for (int k = 0; k < 26; ++k) {
    int top = kH, bottom = -1;
    std::array<int, 7> counts{};
    ForEachPixel(k, [&](int x, int y, int shade) {
      ++counts[shade];
      if (shade == 0) return;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      // Touching cells: a blank first and last column leave a gap between letters.
      EXPECT_TRUE(x > 0 && x < kW - 1) << GlyphName(k) << " inks column " << x;
    });
    EXPECT_EQ(top, 1) << GlyphName(k);
    // Q's tail alone reaches below the baseline, into the cell's last row.
    EXPECT_EQ(bottom, GlyphName(k) == "Q" ? 30 : 29) << GlyphName(k);
    // Body shade 2 is the most frequent non-zero shade, and every letter has highlights.
    for (int shade = 1; shade <= 6; ++shade) {
      if (shade == 2) continue;
      EXPECT_GT(counts[2], counts[shade]) << GlyphName(k) << " shade " << shade;
    }
    EXPECT_GT(counts[1], 0) << GlyphName(k);
  }
}

// Shading of small shapes, drawn in a blank cell.
GlyphShape ShapeOf(const std::vector<std::string_view>& rows,
                   std::array<std::string, kH>& storage) {
  GlyphShape shape;
  for (int y = 0; y < kH; ++y) {
    storage[y] = std::string(kW, '.');
    if (y < static_cast<int>(rows.size())) storage[y].replace(0, rows[y].size(), rows[y]);
    shape[y] = storage[y];
  }
  return shape;
}

std::vector<std::string> ShadesOf(const GlyphShades& shades, int rows, int columns) {
  std::vector<std::string> out;
  for (int y = 0; y < rows; ++y) {
    std::string row;
    for (int x = 0; x < columns; ++x) row += static_cast<char>('0' + shades[y * kW + x]);
    out.push_back(row);
  }
  return out;
}

TEST(TitleFontShading, ABlockIsLitFromTheUpperLeft) {
  std::array<std::string, kH> storage;
  const GlyphShape square = ShapeOf(
      {
          "..........",
          "..........",
          "..########",
          "..########",
          "..##****##",
          "..##*#####",
          "..##*#####",
          "..########",
          "..########",
          "..########",
      },
      storage);
  const std::vector<std::string> want = {
      "0000000000", "0000000000",  //
      "0044444444",                // lit top edge, its corners included: the light leans to the top
      "0042222226",                // the bevel: body inside lit edges,
      "0042111136",                // 3 inside shadowed ones; the art's highlight
      "0042122236",                //
      "0042122236",                //
      "0042222236",                //
      "0043333336",                //
      "0066666666",                // shadowed bottom edge
      "0000000000",
  };
  EXPECT_EQ(ShadesOf(ShadeGlyph(square), 11, 10), want);
}

// With the light leaning towards the top, both diagonals have a lit side and a shadowed one, so
// the bevel shows on every stroke: a down-right stroke is lit on its upper right, a down-left one
// on its upper left.
TEST(TitleFontShading, BothDiagonalsHaveALitAndAShadowedSide) {
  std::array<std::string, kH> storage;
  const GlyphShape diagonals = ShapeOf(
      {
          "...................",
          ".####.........####.",
          "..####.......####..",
          "...####.....####...",
          "....####...####....",
          ".....####.####.....",
      },
      storage);
  const GlyphShades shades = ShadeGlyph(diagonals);
  const struct {
    const char* edge;
    int x, y, shade;
  } cases[] = {
      {"down-right stroke, lower-left side", 3, 3, 6},
      {"down-right stroke, upper-right side", 6, 3, 4},
      {"down-left stroke, upper-left side", 12, 3, 4},
      {"down-left stroke, lower-right side", 15, 3, 6},
  };
  for (const auto& c : cases) EXPECT_EQ(shades[c.y * kW + c.x], c.shade) << c.edge;
}

TEST(TitleFontShading, TheCellEdgeCountsAsBackground) {
  std::array<std::string, kH> storage;
  std::vector<std::string_view> rows(kH, "####################");
  const GlyphShades shades = ShadeGlyph(ShapeOf(rows, storage));
  const struct {
    int x, y, shade;
  } cases[] = {
      {0, 0, 4},  {10, 0, 4},  {19, 0, 4},   // top edge, lit
      {0, 15, 4}, {19, 15, 6},               // left lit, right in shadow
      {0, 30, 6}, {10, 30, 6}, {19, 30, 6},  // bottom edge, shadowed
      {1, 1, 2},  {10, 10, 2},               // no highlight where the art draws none
  };
  for (const auto& c : cases) EXPECT_EQ(shades[c.y * kW + c.x], c.shade) << c.x << ", " << c.y;
}

// A well-formed art of blank glyphs, A..Z then the full stop, one line per element.
std::vector<std::string> BlankArtLines() {
  std::vector<std::string> lines;
  for (int k = 0; k < kTitleFontGlyphs; ++k) {
    lines.push_back(GlyphName(k) + " note");
    for (int y = 0; y < kH; ++y) lines.push_back(std::string(kW, '.'));
    lines.push_back("");
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string art;
  for (const std::string& line : lines) art += line + "\n";
  return art;
}

// Line numbers from 1: glyph k's header, and its row y.
int HeaderLine(int k) {
  return 1 + k * (kH + 2);
}
int RowLine(int k, int y) {
  return HeaderLine(k) + 1 + y;
}

TEST(TitleFontArtText, BrokenArtSaysWhereItIsBroken) {
  using enum ArtFault;
  struct Case {
    const char* name;
    int line;  // the line to replace, from 1; 0: cut the art short there instead
    std::string text;
    ArtError error;
  };
  const Case cases[] = {
      {"a header that names no glyph", HeaderLine(1), "b", {kBadHeader, HeaderLine(1), -1, -1}},
      {"a header with more than the letter",
       HeaderLine(1),
       "BB",
       {kBadHeader, HeaderLine(1), -1, -1}},
      {"a glyph drawn twice", HeaderLine(2), "B", {kDrawnTwice, HeaderLine(2), 1, -1}},
      {"a short row", RowLine(2, 7), std::string(kW - 1, '.'), {kWrongWidth, RowLine(2, 7), 2, 7}},
      {"a long row",
       RowLine(25, 0),
       std::string(kW + 1, '#'),
       {kWrongWidth, RowLine(25, 0), 25, 0}},
      {"an unknown pixel",
       RowLine(26, 30),
       std::string(kW - 1, '.') + "x",
       {kUnknownPixel, RowLine(26, 30), 26, 30}},
      {"the art ends inside a glyph", -RowLine(3, 10), "", {kTooFewRows, RowLine(3, 9), 3, 10}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = BlankArtLines();
    if (c.line > 0) {
      lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    } else {
      lines.resize(static_cast<std::size_t>(-c.line - 1));
    }
    const std::string art = Joined(lines);
    EXPECT_EQ(ParseTitleFontArt(art).error, c.error) << c.name;
  }
  EXPECT_EQ(ParseTitleFontArt(Joined(BlankArtLines())).error, ArtError{});
  // The glyphs in another order are the same font; one left out is missing.
  std::vector<std::string> lines = BlankArtLines();
  std::rotate(lines.begin(), lines.begin() + (kH + 2), lines.end());
  EXPECT_EQ(ParseTitleFontArt(Joined(lines)).error, ArtError{});
  lines.resize(lines.size() - (kH + 2));
  EXPECT_EQ(ParseTitleFontArt(Joined(lines)).error, (ArtError{ArtFault::kMissingGlyph, 0, 0, -1}));
}

TEST(TitleFontArtText, RowsLandInTheirGlyphsWhateverTheOrder) {
  std::vector<std::string> lines = BlankArtLines();
  lines[static_cast<std::size_t>(RowLine(2, 5) - 1)][3] = '#';  // C
  std::rotate(lines.begin(), lines.begin() + 5 * (kH + 2), lines.end());
  const std::string art = Joined(lines);
  const TitleFontArt shapes = ShapesOf(ParseTitleFontArt(art));
  EXPECT_EQ(shapes[2][5], std::string_view("...#................"));
  EXPECT_EQ(shapes[1][5], std::string_view(std::string(kW, '.')));
}

}  // namespace
}  // namespace velquint
