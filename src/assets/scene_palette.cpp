#include "assets/scene_palette.h"

#include <array>
#include <cstdint>

namespace velquint {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr Rgb kLogoRampDark{4, 3, 7};
constexpr Rgb kLogoRampLight{63, 63, 18};
constexpr std::array<Rgb, 3> kLogoBrowns = {{{8, 6, 4}, {9, 5, 8}, {12, 8, 10}}};  // 47..49
constexpr std::array<Rgb, 7> kLetterShades = {
    {{60, 60, 60}, {39, 63, 3}, {27, 50, 3}, {15, 45, 3}, {3, 36, 3}, {3, 29, 3}, {0, 20, 0}}};

constexpr void Set(PaletteBuffer& p, int index, Rgb c) {
  p[index * 3] = c.r;
  p[index * 3 + 1] = c.g;
  p[index * 3 + 2] = c.b;
}

// The logo's ramp, step i of `steps`: red rises fastest and green follows, so the middle
// entries are warm browns and oranges rather than the olive of a straight line; blue stays low.
constexpr Rgb LogoRampEntry(int i, int steps) {
  const int s2 = steps * steps;
  const int s3 = s2 * steps;
  const auto along = [](int from, int to, int numerator, int denominator) {
    return static_cast<std::uint8_t>(from +
                                     ((to - from) * numerator + denominator / 2) / denominator);
  };
  return {along(kLogoRampDark.r, kLogoRampLight.r, i * (2 * steps - i), s2),
          along(kLogoRampDark.g, kLogoRampLight.g, i * (steps + i), 2 * s2),
          along(kLogoRampDark.b, kLogoRampLight.b, i * i * i, s3)};
}

constexpr PaletteBuffer MakeScenePalette() {
  PaletteBuffer p{};
  const int steps = kLogoRampPalest - kLogoRampDarkest;
  for (int i = 0; i <= steps; ++i) {
    Set(p, kLogoRampDarkest + i, LogoRampEntry(i, steps));
  }
  for (int i = 0; i < 3; ++i) Set(p, kLogoShadowBrown + i, kLogoBrowns[i]);
  for (int i = 0; i < 7; ++i) Set(p, kLetterFirstEntry + i, kLetterShades[i]);
  // White at 224 down to black at 255, with one odd step between 239 (33) and 240 (30).
  for (int k = 0; k < kGreyRampEntries; ++k) {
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
