// velquint-logo OUT.png [SCALE]: the logo picture in the scene palette, on black, enlarged, to
// look at while the art is edited.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "assets/logo_picture.h"
#include "assets/scene_palette.h"
#include "frontends/common/command_line.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/version.h"

// Turns the operands into a scale, fills a buffer of palette indices by looking up the logo pixel
// behind each output pixel, and writes that buffer as an indexed PNG.
int main(int argc, char** argv) {
  using namespace velquint;
  constexpr CommandLineProgram kProgram{
      .name = "velquint-logo",
      .synopsis = "OUT.png [SCALE]",
      .summary = "Draws the logo in the scene palette on black, SCALE times (1..16, default 4).",
      .version = kVelquintVersion,
      .minOperands = 1,
      .maxOperands = 2,
  };
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(kProgram, {}, args, std::cout, std::cerr);
  // A set exitCode ends the run here, before operands[0] is read below.
  if (parsed.exitCode) return *parsed.exitCode;
  int scale = 4;
  // The range test relies on the parse having succeeded first; a scale of at least 1 also keeps
  // the divisions below valid.
  if (parsed.operands.size() == 2 &&
      (!ParseWholeNumber(std::string_view(parsed.operands[1]), scale) || scale < 1 || scale > 16)) {
    return ReportUsageError(kProgram, {}, "SCALE must be a whole number from 1 to 16", std::cerr);
  }
  // Counted in logo pixels, so it grows with the scale: 16 output pixels a side at scale 4.
  constexpr int kBorderPixels = 4;
  const int width = (kLogoWidth + 2 * kBorderPixels) * scale;
  const int height = (kLogoHeight + 2 * kBorderPixels) * scale;
  // Border pixels are skipped in the loop and keep index 0.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
  const LogoPicture& logo = BuiltInLogoPicture();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Divide before subtracting: at scale 4, x = 15 gives -1 (border) and x = 16 gives 0.
      // Subtracting first would truncate 13 to 15 into column 0.
      const int lx = x / scale - kBorderPixels;
      const int ly = y / scale - kBorderPixels;
      if (lx < 0 || lx >= kLogoWidth || ly < 0 || ly >= kLogoHeight) continue;
      pixels[static_cast<std::size_t>(y) * width + x] = logo[ly * kLogoWidth + lx];
    }
  }
  std::string error;
  if (!WriteIndexedPng(parsed.operands[0], width, height, pixels.data(), BuiltInScenePalette(),
                       kGraphicsModePixels, error)) {
    std::cerr << "velquint-logo: " << error << "\n";
    return 1;
  }
  return 0;
}
