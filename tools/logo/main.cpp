// velquint-logo OUT.png [SCALE]: the logo picture in the scene palette, on black, enlarged, to
// look at while the art is edited.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "assets/logo_picture.h"
#include "assets/scene_palette.h"
#include "frontends/common/png_writer.h"

int main(int argc, char** argv) {
  using namespace velquint;
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: velquint-logo OUT.png [SCALE]\n";
    return 2;
  }
  const int scale = argc == 3 ? std::atoi(argv[2]) : 4;
  if (scale < 1 || scale > 16) {
    std::cerr << "velquint-logo: SCALE must be 1..16\n";
    return 2;
  }
  constexpr int kBorderPixels = 4;
  const int width = (kLogoWidth + 2 * kBorderPixels) * scale;
  const int height = (kLogoHeight + 2 * kBorderPixels) * scale;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
  const LogoPicture& logo = BuiltInLogoPicture();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int lx = x / scale - kBorderPixels;
      const int ly = y / scale - kBorderPixels;
      if (lx < 0 || lx >= kLogoWidth || ly < 0 || ly >= kLogoHeight) continue;
      pixels[static_cast<std::size_t>(y) * width + x] = logo[ly * kLogoWidth + lx];
    }
  }
  std::string error;
  if (!WriteIndexedPng(argv[1], width, height, pixels.data(), BuiltInScenePalette(), error)) {
    std::cerr << "velquint-logo: " << error << "\n";
    return 1;
  }
  return 0;
}
