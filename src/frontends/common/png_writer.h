// PNG files: indexed frames (the DAC becomes the PLTE chunk, scaled to 8 bits a channel) and
// true-colour screenshots and icons.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "pc/vga.h"

namespace velquint {

// Fast compression: captures write thousands of frames.
bool WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     const std::uint8_t* indexes, const PaletteBuffer& dac, std::string& error);

// A true-colour PNG of 0xRRGGBB pixels, rows from the top (screenshots), as a new file only: an
// existing one at `path` is left as it is and the write fails with errno EEXIST.
bool WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 const std::uint32_t* pixels, std::string& error);

// A PNG with transparency of 0xAARRGGBB pixels, not premultiplied, rows from the top (icons).
bool WriteArgbPng(const std::filesystem::path& path, int width, int height,
                  const std::uint32_t* pixels, std::string& error);

}  // namespace velquint
