/*
 * Scales a picture as if it were first enlarged by whole factors and then sampled linearly,
 * without storing the enlarged picture. SharpScale gets a factor for each axis from
 * IntegerPrescale, AxisTaps turns every output column and row into two source indexes and a
 * weight, and Blend mixes the four source pixels: two pairs across, then the results down.
 */
#include "frontends/sdl/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velquint {
namespace {

// One output coordinate's two source pixels and the weight of the second, in 1/256.
struct Tap {
  int first = 0;
  int second = 0;
  // From 0 (first alone) to 256 (second alone).
  int weight = 0;
};

// Linear sampling of the prescaled axis (size x factor pixels, each source pixel repeated
// `factor` times) at the centres of `target` output pixels.
std::vector<Tap> AxisTaps(int size, int factor, int target) {
  std::vector<Tap> taps(static_cast<std::size_t>(target));
  const int scaled = size * factor;
  for (int i = 0; i < target; ++i) {
    // For 2 pixels, factor 2 and target 3, u is about 0.17, 1.5 and 2.83: the outer outputs take
    // one source pixel each, the middle one mixes both with weight 128.
    const double u = std::clamp((i + 0.5) * scaled / target - 0.5, 0.0, scaled - 1.0);
    const int p = static_cast<int>(std::floor(u));
    const int q = std::min(p + 1, scaled - 1);
    taps[static_cast<std::size_t>(i)] = {p / factor, q / factor,
                                         static_cast<int>(std::lround((u - p) * 256))};
  }
  return taps;
}

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int weight) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    // The weights add up to 256, so a channel cannot pass 255; the 128 rounds to nearest.
    out |= static_cast<std::uint32_t>((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
  }
  return out;
}

}  // namespace

void SharpScale(std::span<const std::uint32_t> source, PictureSize sourceSize,
                std::span<std::uint32_t> target, PictureSize targetSize) {
  const PictureSize factor = IntegerPrescale(sourceSize, targetSize);
  const auto xs = AxisTaps(sourceSize.width, factor.width, targetSize.width);
  const auto ys = AxisTaps(sourceSize.height, factor.height, targetSize.height);
  for (int y = 0; y < targetSize.height; ++y) {
    const Tap ty = ys[static_cast<std::size_t>(y)];
    const auto* top = &source[static_cast<std::size_t>(ty.first * sourceSize.width)];
    const auto* bottom = &source[static_cast<std::size_t>(ty.second * sourceSize.width)];
    auto* out = &target[static_cast<std::size_t>(y * targetSize.width)];
    for (int x = 0; x < targetSize.width; ++x) {
      const Tap tx = xs[static_cast<std::size_t>(x)];
      out[x] = Blend(Blend(top[tx.first], top[tx.second], tx.weight),
                     Blend(bottom[tx.first], bottom[tx.second], tx.weight), ty.weight);
    }
  }
}

}  // namespace velquint
