// The window's scaling done on the CPU, for screenshots: an integer nearest-neighbour upscale
// (the smallest that covers the target), then a linear scale to the target size.
#pragma once

#include <cstdint>
#include <span>

#include "frontends/sdl/picture_geometry.h"

namespace velquint {

// Pixels are 0xRRGGBB words, rows from the top; `target` holds target.width x target.height.
void SharpScale(std::span<const std::uint32_t> source, PictureSize sourceSize,
                std::span<std::uint32_t> target, PictureSize targetSize);

}  // namespace velquint
