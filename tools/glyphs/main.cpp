// velquint-glyphs OUT.png: a contact sheet of the title font's 27 glyphs in the scene palette at
// full brightness, enlarged, to look at while the letters are edited.
#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "assets/scene_palette.h"
#include "assets/title_font.h"
#include "frontends/common/command_line.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/version.h"

namespace {

using namespace velquint;

// Paints the glyphs into one buffer of palette entries, nine to a row, and writes it as an indexed
// PNG. The command line comes first, because it settles the scale that the buffer's size depends
// on. The buffer starts as all zeros and only glyph cells are painted, so the gaps keep entry 0.
constexpr int kSheetColumns = 9;
constexpr int kGapPixels = 4;
constexpr int kLargestScale = 16;

}  // namespace

int main(int argc, char** argv) {
  int scale = 4;
  const std::array<CommandLineOption, 1> options = {{
      {"scale", "N", "enlarge every pixel N times (1..16, default 4)",
       [&](std::string_view value) {
         // Parsing stores straight into scale, so nothing may be sized from it until
         // ParseCommandLine has returned.
         return ParseWholeNumber(value, scale) && scale >= 1 && scale <= kLargestScale;
       }},
  }};
  const CommandLineProgram program{"velquint-glyphs",
                                   "[OPTION]... OUT.png",
                                   "Draws the title font's glyphs, A to Z and the full stop.",
                                   kVelquintVersion,
                                   1,
                                   1};
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedCommandLine line = ParseCommandLine(program, options, args, std::cout, std::cerr);
  if (line.exitCode) return *line.exitCode;

  // Rounds up, so a last row that is only partly filled still gets its place: 27 glyphs give 35 /
  // 9 = 3 rows, 28 would give 4.
  constexpr int kRows = (kTitleFontGlyphs + kSheetColumns - 1) / kSheetColumns;
  constexpr int kCellWidth = kTitleGlyphWidth + kGapPixels;
  constexpr int kCellHeight = kTitleGlyphHeight + kGapPixels;
  // Each cell brings the gap on its right and below; the one extra gap is the margin at the left
  // and top.
  const int width = (kSheetColumns * kCellWidth + kGapPixels) * scale;
  const int height = (kRows * kCellHeight + kGapPixels) * scale;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
  const TitleFontBlock& font = BuiltInTitleFont();
  for (int k = 0; k < kTitleFontGlyphs; ++k) {
    // Glyph 10, for example, falls in column 1 of row 1, counted from 0.
    const int left = kGapPixels + (k % kSheetColumns) * kCellWidth;
    const int top = kGapPixels + (k / kSheetColumns) * kCellHeight;
    for (int y = 0; y < kTitleGlyphHeight; ++y) {
      for (int x = 0; x < kTitleGlyphWidth; ++x) {
        const std::uint8_t shade =
            font[kTitleFontHeaderBytes + k * kTitleGlyphBytes + y * kTitleGlyphWidth + x];
        // The font holds shades counted from 0, one byte a pixel; the base moves them to the
        // letters' entries in the palette.
        const auto entry = static_cast<std::uint8_t>(shade + kLetterShadeBase);
        for (int sy = 0; sy < scale; ++sy) {
          for (int sx = 0; sx < scale; ++sx) {
            // Positions are in unscaled pixels until here. At scale 4 the pixel at (5, 4) fills
            // columns 20 to 23 of rows 16 to 19.
            pixels[static_cast<std::size_t>((top + y) * scale + sy) * width + (left + x) * scale +
                   sx] = entry;
          }
        }
      }
    }
  }
  std::string error;
  if (!WriteIndexedPng(line.operands[0], width, height, pixels.data(), BuiltInScenePalette(),
                       kGraphicsModePixels, error)) {
    std::cerr << "velquint-glyphs: " << error << "\n";
    return 1;
  }
  return 0;
}
