// Sharp pixels at any size, on the CPU: an integer nearest-neighbour upscale (the smallest that
// covers the target), then a linear scale to the target size, as the window does on the GPU.
// No pixel comes out wider than its neighbours, and only the pixels at a boundary are blends.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "frontends/common/picture_geometry.h"

namespace velquint {

// The integer upscale in each axis: the smallest that covers the target, at least 1.
PictureSize IntegerPrescale(PictureSize source, PictureSize target);

// Scales pictures of one size to another, again and again: the sampling positions are worked
// out once. Pixels are 0xRRGGBB words (the top byte is carried through), rows from the top.
class SharpScaler {
 public:
  SharpScaler(PictureSize source, PictureSize target);

  PictureSize source() const { return source_; }
  PictureSize target() const { return target_; }

  // `in` holds source().width x source().height pixels, `out` target().width x target().height.
  void Scale(std::span<const std::uint32_t> in, std::span<std::uint32_t> out);
  // The same for one channel of a byte a pixel (a plane of a video picture).
  void Scale(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
  // Only the output pixels in `area` (within the target), exactly as Scale gives them; `out`
  // holds the target's rows `pitch` pixels apart. A picture that changed in a few places is
  // brought up to date with the areas OutputAreaOf names.
  void ScaleArea(std::span<const std::uint32_t> in, PictureRect area, std::span<std::uint32_t> out,
                 std::size_t pitch);
  // The output pixels that depend on the source pixels in `sourceArea` (empty when none do).
  PictureRect OutputAreaOf(PictureRect sourceArea) const;

  // One output coordinate's two source pixels and the weight of the second, in 1/256.
  struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
  };

 private:
  PictureSize source_;
  PictureSize target_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  // For each source column and row, the first and last output column or row that takes it.
  std::vector<std::pair<int, int>> columnReach_;
  std::vector<std::pair<int, int>> rowReach_;
  bool columnsNearest_ = false;  // every column takes one source pixel whole
  int columnRepeat_ = 0;         // and each source pixel makes this many columns, when set
  // The source rows scaled across, source rows x target width.
  std::vector<std::uint32_t> wide_;
  std::vector<std::uint8_t> wideBytes_;

  template <typename Pixel>
  void ScalePixels(std::span<const Pixel> in, PictureRect area, std::span<Pixel> out,
                   std::size_t pitch, std::vector<Pixel>& wide);
};

// One picture scaled once (screenshots).
void SharpScale(std::span<const std::uint32_t> source, PictureSize sourceSize,
                std::span<std::uint32_t> target, PictureSize targetSize);

}  // namespace velquint
