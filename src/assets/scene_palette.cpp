#include "assets/scene_palette.h"

#include <array>
#include <cstdint>

namespace velquint {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr int kLogoRampFirst = 1;
constexpr int kLogoRampLast = 46;
constexpr Rgb kLogoRampDark{4, 3, 7};
constexpr Rgb kLogoRampLight{63, 63, 18};
constexpr std::array<Rgb, 3> kLogoBrowns = {{{8, 6, 4}, {9, 5, 8}, {12, 8, 10}}};  // 47..49
constexpr int kLetterShadeFirst = 128;
constexpr std::array<Rgb, 7> kLetterShades = {
    {{60, 60, 60}, {39, 63, 3}, {27, 50, 3}, {15, 45, 3}, {3, 36, 3}, {3, 29, 3}, {0, 20, 0}}};
constexpr int kGreyRampFirst = 224;

constexpr void Set(PaletteBuffer& p, int index, Rgb c) {
  p[index * 3] = c.r;
  p[index * 3 + 1] = c.g;
  p[index * 3 + 2] = c.b;
}

constexpr std::uint8_t Lerp(std::uint8_t a, std::uint8_t b, int i, int steps) {
  return static_cast<std::uint8_t>(a + ((b - a) * i + steps / 2) / steps);
}

constexpr PaletteBuffer MakeScenePalette() {
  PaletteBuffer p{};
  const int steps = kLogoRampLast - kLogoRampFirst;
  for (int i = 0; i <= steps; ++i) {
    Set(p, kLogoRampFirst + i,
        {Lerp(kLogoRampDark.r, kLogoRampLight.r, i, steps),
         Lerp(kLogoRampDark.g, kLogoRampLight.g, i, steps),
         Lerp(kLogoRampDark.b, kLogoRampLight.b, i, steps)});
  }
  for (int i = 0; i < 3; ++i) Set(p, kLogoRampLast + 1 + i, kLogoBrowns[i]);
  for (int i = 0; i < 7; ++i) Set(p, kLetterShadeFirst + i, kLetterShades[i]);
  // White at 224 down to black at 255, with one odd step between 239 (33) and 240 (30).
  for (int k = 0; k < 32; ++k) {
    const auto level = static_cast<std::uint8_t>(k < 16 ? 63 - 2 * k : 62 - 2 * k);
    Set(p, kGreyRampFirst + k, {level, level, level});
  }
  return p;
}

constexpr PaletteBuffer kScenePalette = MakeScenePalette();

}  // namespace

const PaletteBuffer& BuiltInScenePalette() {
  return kScenePalette;
}

}  // namespace velquint
