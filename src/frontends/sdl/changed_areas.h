// Where a picture changed since the last one shown, as a few rectangles: a rain pass changes a
// few hundred scattered pixels and a strip of the scroller, so the window rescales and hands over
// only those places instead of the whole picture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frontends/common/picture_geometry.h"

namespace velquint {

// Changed pixels this close in a row, or in rows next to each other, share one rectangle.
inline constexpr int kChangedAreaJoin = 8;

// Fills `areas` with rectangles that hold every pixel where `before` and `now` (both `size`)
// differ; none when they are equal. `areas` keeps its storage from call to call. Pixels are DAC
// indexes (the palette unchanged) or colours.
void FindChangedAreas(std::span<const std::uint8_t> before, std::span<const std::uint8_t> now,
                      PictureSize size, std::vector<PictureRect>& areas);
void FindChangedAreas(std::span<const std::uint32_t> before, std::span<const std::uint32_t> now,
                      PictureSize size, std::vector<PictureRect>& areas);

}  // namespace velquint
