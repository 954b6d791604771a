// Indexed PNG files of frames: the DAC becomes the PLTE chunk, scaled to 8 bits a channel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "pc/vga.h"

namespace velquint {

// Fast compression: captures write thousands of frames.
bool WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     const std::uint8_t* indexes, const PaletteBuffer& dac, std::string& error);

}  // namespace velquint
