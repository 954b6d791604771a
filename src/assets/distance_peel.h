// Distances of a shape's pixels to its background, for shading art at compile time.
#pragma once

#include <array>
#include <cstddef>

namespace velquint {

// `distances` is a picture `width` pixels wide, row by row: 0 for the background, anything
// above `lastLayer` for the shape. Peels the shape layer by layer, up to `lastLayer`: a pixel
// with a background neighbour among its eight (outside the picture counts as background) gets
// 1, one next to a 1 gets 2, and so on. Pixels deeper than `lastLayer` keep their value.
template <std::size_t N>
constexpr void PeelDistances(std::array<int, N>& distances, int width, int lastLayer) {
  const int height = static_cast<int>(N) / width;
  const auto at = [&](int x, int y) {
    return x >= 0 && x < width && y >= 0 && y < height ? distances[y * width + x] : 0;
  };
  for (int layer = 1; layer <= lastLayer; ++layer) {
    bool peeled = false;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        int& d = distances[y * width + x];
        if (d <= layer) continue;
        for (int dy = -1; dy <= 1 && d > layer; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (at(x + dx, y + dy) == layer - 1) {
              d = layer;
              peeled = true;
              break;
            }
          }
        }
      }
    }
    if (!peeled) break;
  }
}

}  // namespace velquint
