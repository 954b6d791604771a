#include "assets/app_icon.h"

#include <algorithm>
#include <cmath>

#include "assets/logo_picture.h"
#include "assets/scene_palette.h"

namespace velquint {
namespace {

constexpr std::uint8_t kLogoBackground = 0;

bool Filled(const LogoPicture& logo, int x, int y) {
  return logo[static_cast<std::size_t>(y) * kLogoWidth + x] != kLogoBackground;
}

// The plaque's top is the first row with one unbroken run across more than half of the picture;
// the letters above it are separated by background.
int PlaqueTop(const LogoPicture& logo) {
  for (int y = 0; y < kLogoHeight; ++y) {
    int run = 0;
    for (int x = 0; x < kLogoWidth; ++x) {
      run = Filled(logo, x, y) ? run + 1 : 0;
      if (run * 2 > kLogoWidth) return y;
    }
  }
  return kLogoHeight;
}

bool ColumnFilledAbove(const LogoPicture& logo, int x, int rows) {
  for (int y = 0; y < rows; ++y) {
    if (Filled(logo, x, y)) return true;
  }
  return false;
}

struct Span {
  int first = 0;
  int last = 0;  // exclusive
};

// The source pixels under output pixel i when `source` pixels are spread over `target`.
Span SourceSpan(int i, int source, int target) {
  const int first = i * source / target;
  const int last = ((i + 1) * source + target - 1) / target;
  return {first, std::max(last, first + 1)};
}

// How much of source pixel s lies in output pixel i, as a fraction of that output pixel.
double Coverage(int s, int i, int source, int target) {
  const double from = std::max(static_cast<double>(s), static_cast<double>(i) * source / target);
  const double to =
      std::min(static_cast<double>(s + 1), static_cast<double>(i + 1) * source / target);
  return std::max(0.0, to - from) * target / source;
}

}  // namespace

LogoBox AppIconLetterBox() {
  const LogoPicture& logo = BuiltInLogoPicture();
  const int rows = PlaqueTop(logo);
  int left = 0;
  while (left < kLogoWidth && !ColumnFilledAbove(logo, left, rows)) ++left;
  int right = left;
  while (right < kLogoWidth && ColumnFilledAbove(logo, right, rows)) ++right;
  return {left, 0, right - left, rows};
}

AppIcon MakeAppIcon(int size) {
  const LogoPicture& logo = BuiltInLogoPicture();
  const PaletteBuffer& palette = BuiltInScenePalette();
  const LogoBox letter = AppIconLetterBox();
  // The letter, centred in a square of its longer side.
  const int side = std::max(letter.width, letter.height);
  const int left = letter.x - (side - letter.width) / 2;
  const int top = letter.y - (side - letter.height) / 2;
  auto inLetter = [&](int x, int y) {
    return x >= letter.x && x < letter.x + letter.width && y >= letter.y &&
           y < letter.y + letter.height;
  };
  const int margin = std::max(1, size / kAppIconMarginDivisor);
  const int inner = std::max(1, size - 2 * margin);
  const int offset = (size - inner) / 2;

  AppIcon icon{size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size, 0)};
  // Each output pixel averages the letter's pixels by the area they cover (premultiplied, so
  // the transparent background does not darken the edges): sharp pixels enlarged, smooth when
  // made smaller.
  for (int oy = 0; oy < inner; ++oy) {
    const Span rows = SourceSpan(oy, side, inner);
    for (int ox = 0; ox < inner; ++ox) {
      const Span columns = SourceSpan(ox, side, inner);
      std::array<double, 3> colour{};
      double alpha = 0;
      for (int sy = rows.first; sy < rows.last; ++sy) {
        const double wy = Coverage(sy, oy, side, inner);
        for (int sx = columns.first; sx < columns.last; ++sx) {
          const int lx = left + sx;
          const int ly = top + sy;
          if (!inLetter(lx, ly) || !Filled(logo, lx, ly)) continue;
          const double w = wy * Coverage(sx, ox, side, inner);
          const int entry = logo[static_cast<std::size_t>(ly) * kLogoWidth + lx];
          for (int c = 0; c < 3; ++c) {
            colour[c] += w * DacChannelTo8Bit(palette[static_cast<std::size_t>(entry) * 3 + c]);
          }
          alpha += w;
        }
      }
      if (alpha <= 0) continue;
      auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
      };
      const std::uint32_t a = channel(alpha * 255);
      if (a == 0) continue;
      const std::uint32_t pixel = a << 24 | channel(colour[0] / alpha) << 16 |
                                  channel(colour[1] / alpha) << 8 | channel(colour[2] / alpha);
      icon.pixels[static_cast<std::size_t>(oy + offset) * size + ox + offset] = pixel;
    }
  }
  return icon;
}

}  // namespace velquint
