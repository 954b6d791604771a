#include "frontends/common/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velquint {
namespace {

constexpr int kWeightOne = 256;

int CeilDivide(int a, int b) {
  return (a + b - 1) / b;
}

// Linear sampling of the prescaled axis (size x factor pixels, each source pixel repeated
// `factor` times) at the centres of `target` output pixels.
std::vector<SharpScaler::Tap> AxisTaps(int size, int factor, int target) {
  std::vector<SharpScaler::Tap> taps(static_cast<std::size_t>(std::max(target, 0)));
  const int scaled = size * factor;
  for (int i = 0; i < target; ++i) {
    const double u = std::clamp((i + 0.5) * scaled / target - 0.5, 0.0, scaled - 1.0);
    const int p = static_cast<int>(std::floor(u));
    const int q = std::min(p + 1, scaled - 1);
    int first = p / factor;
    int second = q / factor;
    int weight = static_cast<int>(std::lround((u - p) * kWeightOne));
    // A weight of 0 or 256, or two taps in one source pixel, is that one pixel whole.
    if (weight == kWeightOne) first = second;
    if (first == second || weight == 0 || weight == kWeightOne) weight = 0, second = first;
    taps[static_cast<std::size_t>(i)] = {first, second, weight};
  }
  return taps;
}

// Each byte of `a` and `b` mixed as a x (256 - weight) + b x weight, rounded: the channels of a
// row at once, sixteen bytes a step in 16-bit lanes.
void BlendBytes(const std::uint8_t* a, const std::uint8_t* b, int weight, std::uint8_t* out,
                std::size_t n) {
  using Bytes = std::uint8_t __attribute__((vector_size(16)));
  using Lanes = std::uint16_t __attribute__((vector_size(32)));
  const auto wb = static_cast<std::uint16_t>(weight);
  const auto wa = static_cast<std::uint16_t>(kWeightOne - weight);
  std::size_t i = 0;
  for (; i + sizeof(Bytes) <= n; i += sizeof(Bytes)) {
    Bytes va;
    Bytes vb;
    std::memcpy(&va, a + i, sizeof va);
    std::memcpy(&vb, b + i, sizeof vb);
    const Lanes mixed =
        (__builtin_convertvector(va, Lanes) * wa + __builtin_convertvector(vb, Lanes) * wb + 128) >>
        8;
    const Bytes vo = __builtin_convertvector(mixed, Bytes);
    std::memcpy(out + i, &vo, sizeof vo);
  }
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>((a[i] * wa + b[i] * wb + 128) >> 8);
}

std::uint8_t BlendPixel(std::uint8_t a, std::uint8_t b, int weight) {
  return static_cast<std::uint8_t>((a * (kWeightOne - weight) + b * weight + 128) >> 8);
}

std::uint32_t BlendPixel(std::uint32_t a, std::uint32_t b, int weight) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>((ca * (kWeightOne - weight) + cb * weight + 128) >> 8)
           << shift;
  }
  return out;
}

// For each of `size` source pixels, the first and last output pixel whose taps take it.
std::vector<std::pair<int, int>> Reach(const std::vector<SharpScaler::Tap>& taps, int size) {
  std::vector<std::pair<int, int>> reach(static_cast<std::size_t>(std::max(size, 0)),
                                         {std::numeric_limits<int>::max(), -1});
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    for (const int s :
         {taps[static_cast<std::size_t>(i)].first, taps[static_cast<std::size_t>(i)].second}) {
      auto& [first, last] = reach[static_cast<std::size_t>(s)];
      first = std::min(first, i);
      last = std::max(last, i);
    }
  }
  return reach;
}

// The output range that source pixels [from, to] reach; first > last when none.
std::pair<int, int> ReachOf(const std::vector<std::pair<int, int>>& reach, int from, int to) {
  std::pair<int, int> range{std::numeric_limits<int>::max(), -1};
  for (int s = std::max(from, 0); s <= std::min(to, static_cast<int>(reach.size()) - 1); ++s) {
    range.first = std::min(range.first, reach[static_cast<std::size_t>(s)].first);
    range.second = std::max(range.second, reach[static_cast<std::size_t>(s)].second);
  }
  return range;
}

}  // namespace

PictureSize IntegerPrescale(PictureSize source, PictureSize target) {
  if (source.width <= 0 || source.height <= 0) return {1, 1};
  return {std::max(1, CeilDivide(target.width, source.width)),
          std::max(1, CeilDivide(target.height, source.height))};
}

SharpScaler::SharpScaler(PictureSize source, PictureSize target)
    : source_(source), target_(target) {
  const PictureSize factor = IntegerPrescale(source, target);
  columns_ = AxisTaps(source.width, factor.width, target.width);
  rows_ = AxisTaps(source.height, factor.height, target.height);
  columnReach_ = Reach(columns_, source.width);
  rowReach_ = Reach(rows_, source.height);
  columnsNearest_ =
      std::all_of(columns_.begin(), columns_.end(), [](const Tap& t) { return t.weight == 0; });
  if (columnsNearest_ && source.width > 0 && target.width == source.width * factor.width) {
    columnRepeat_ = factor.width;
  }
}

void SharpScaler::Scale(std::span<const std::uint32_t> in, std::span<std::uint32_t> out) {
  ScaleArea(in, {0, 0, target_.width, target_.height}, out,
            static_cast<std::size_t>(target_.width));
}

void SharpScaler::Scale(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  ScalePixels(in, {0, 0, target_.width, target_.height}, out,
              static_cast<std::size_t>(target_.width), wideBytes_);
}

void SharpScaler::ScaleArea(std::span<const std::uint32_t> in, PictureRect area,
                            std::span<std::uint32_t> out, std::size_t pitch) {
  ScalePixels(in, area, out, pitch, wide_);
}

template <typename Pixel>
void SharpScaler::ScalePixels(std::span<const Pixel> in, PictureRect area, std::span<Pixel> out,
                              std::size_t pitch, std::vector<Pixel>& wide) {
  if (area.width <= 0 || area.height <= 0) return;
  wide.resize(static_cast<std::size_t>(std::max(source_.height, 0)) *
              static_cast<std::size_t>(std::max(target_.width, 0)));
  const auto left = static_cast<std::size_t>(area.x);
  const auto columns = static_cast<std::size_t>(area.width);
  const Tap top = rows_[static_cast<std::size_t>(area.y)];
  const Tap bottom = rows_[static_cast<std::size_t>(area.y + area.height - 1)];
  // Across: each source row the area's rows take, once, only in the area's columns; whole pixels
  // where the columns allow it. The rows lie next to each other, `columns` pixels long, so a
  // small area's few rows stay within a few cache lines.
  const auto acrossRow = [&](int y) {
    return &wide[static_cast<std::size_t>(y - top.first) * columns];
  };
  for (int y = top.first; y <= bottom.second; ++y) {
    const Pixel* row = &in[static_cast<std::size_t>(y) * source_.width];
    Pixel* across = acrossRow(y);
    if (columnRepeat_ > 0 && columns == static_cast<std::size_t>(target_.width)) {
      // Each source pixel repeated a whole number of times across: no taps to look up.
      Pixel* to = across;
      for (int x = 0; x < source_.width; ++x) {
        for (int i = 0; i < columnRepeat_; ++i) *to++ = row[x];
      }
    } else if (columnsNearest_) {
      for (std::size_t x = 0; x < columns; ++x) across[x] = row[columns_[left + x].first];
    } else {
      for (std::size_t x = 0; x < columns; ++x) {
        const Tap t = columns_[left + x];
        across[x] = BlendPixel(row[t.first], row[t.second], t.weight);
      }
    }
  }
  // Down: each output row from one or two of the rows scaled across.
  for (int y = area.y; y < area.y + area.height; ++y) {
    const Tap t = rows_[static_cast<std::size_t>(y)];
    Pixel* target = &out[static_cast<std::size_t>(y) * pitch + left];
    const Pixel* first = acrossRow(t.first);
    if (t.weight == 0) {
      std::memcpy(target, first, columns * sizeof(Pixel));
    } else {
      const Pixel* second = acrossRow(t.second);
      BlendBytes(reinterpret_cast<const std::uint8_t*>(first),
                 reinterpret_cast<const std::uint8_t*>(second), t.weight,
                 reinterpret_cast<std::uint8_t*>(target), columns * sizeof(Pixel));
    }
  }
}

PictureRect SharpScaler::OutputAreaOf(PictureRect sourceArea) const {
  const auto [left, right] =
      ReachOf(columnReach_, sourceArea.x, sourceArea.x + sourceArea.width - 1);
  const auto [top, bottom] = ReachOf(rowReach_, sourceArea.y, sourceArea.y + sourceArea.height - 1);
  if (left > right || top > bottom) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

void SharpScale(std::span<const std::uint32_t> source, PictureSize sourceSize,
                std::span<std::uint32_t> target, PictureSize targetSize) {
  SharpScaler(sourceSize, targetSize).Scale(source, target);
}

}  // namespace velquint
