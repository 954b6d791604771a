// Distances of a shape's pixels to its background, for shading art at compile time.
#pragma once

#include <array>
#include <cstddef>

namespace velquint {

// A picture kWidth x kHeight with a frame of background one pixel wide round it, so that
// neighbours need no bounds checks: what FindDistances works on.
template <int kWidth, int kHeight>
struct FramedPicture {
  static constexpr int kFramedWidth = kWidth + 2;
  using Distances = std::array<int, static_cast<std::size_t>(kFramedWidth) * (kHeight + 2)>;
  // Where pixel (x, y) is; x and y may be -1 or one past the picture's edge.
  static constexpr int At(int x, int y) { return (y + 1) * kFramedWidth + x + 1; }
};

// `distances` is a picture `width` pixels wide, row by row, framed by a one-pixel border of
// background: 0 for the background, anything else for the shape. Gives every shape pixel its
// distance to the background over its eight neighbours: 1 for a pixel with a background
// neighbour, 2 for one next to a 1, and so on, at most `cap`. Two sweeps, one from the top left
// and one back from the bottom right, each taking the smallest distance already found among the
// neighbours it has passed: the chessboard distance, exactly what peeling layer by layer gives.
template <std::size_t kSize>
constexpr void FindDistances(std::array<int, kSize>& distances, int width, int cap) {
  const int height = static_cast<int>(kSize) / width;
  const int w = width;
  // Plain pointers and comparisons: at compile time every call costs, and this runs per pixel.
  int* d = distances.data();
  for (int y = 1; y < height - 1; ++y) {
    for (int* p = d + y * w + 1; p < d + y * w + w - 1; ++p) {
      if (*p == 0) continue;
      const int a = p[-1] < p[-w - 1] ? p[-1] : p[-w - 1];
      const int b = p[-w] < p[-w + 1] ? p[-w] : p[-w + 1];
      *p = (a < b ? a : b) + 1;
    }
  }
  for (int y = height - 2; y >= 1; --y) {
    for (int* p = d + y * w + w - 2; p > d + y * w; --p) {
      if (*p == 0) continue;
      const int a = p[1] < p[w + 1] ? p[1] : p[w + 1];
      const int b = p[w] < p[w - 1] ? p[w] : p[w - 1];
      const int next = (a < b ? a : b) + 1;
      const int kept = *p < next ? *p : next;
      *p = kept < cap ? kept : cap;
    }
  }
}

}  // namespace velquint
