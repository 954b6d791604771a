// The DAC as the demo drives it: single entries through the ports, the scene palette, and the
// fades of a range of entries in 64 steps of one unit per channel.
#pragma once

#include <cstdint>

#include "pc/vga.h"

namespace velquint {

struct Pc;

inline constexpr int kFadeSteps = 64;

void SetDacEntry(Pc& pc, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                 std::uint8_t blue);
void GetDacEntry(Pc& pc, std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                 std::uint8_t& blue);
// Fills `scenePalette` from the built-in block and writes all 256 entries to the DAC.
void LoadScenePalette(Pc& pc, PaletteBuffer& scenePalette);
// Raises entries first..last from black to `target`, assuming they start black.
void FadeIn(Pc& pc, PaletteBuffer target, std::uint8_t first, std::uint8_t last,
            std::uint8_t stepDelayMs);
// Lowers entries first..last from `source` to black, whatever the DAC showed before.
void FadeOut(Pc& pc, PaletteBuffer source, std::uint8_t first, std::uint8_t last,
             std::uint8_t stepDelayMs);

}  // namespace velquint
