/*
 * Programs the VGA DAC through its index and data ports, and builds the palette load and the fades
 * on that. Both fades take their palette by value and step towards the goal one unit at a time, so
 * the caller's table stays intact for later fades.
 */
#include "demo/screen_palette.h"

#include "assets/scene_palette.h"
#include "pc/pc.h"

namespace velquint {

void SetDacEntry(Pc& pc, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                 std::uint8_t blue) {
  // The index is sent once; the DAC then expects red, green and blue in that order and counts the
  // three writes itself.
  OutPort(pc.vga, kDacWriteIndexPort, index);
  OutPort(pc.vga, kDacDataPort, red);
  OutPort(pc.vga, kDacDataPort, green);
  OutPort(pc.vga, kDacDataPort, blue);
}

void GetDacEntry(Pc& pc, std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                 std::uint8_t& blue) {
  OutPort(pc.vga, kDacReadIndexPort, index);
  red = InPort(pc.vga, kDacDataPort);
  green = InPort(pc.vga, kDacDataPort);
  blue = InPort(pc.vga, kDacDataPort);
}

void LoadScenePalette(Pc& pc, PaletteBuffer& scenePalette) {
  scenePalette = BuiltInScenePalette();
  for (int i = 0; i < kPaletteEntries; ++i) {
    OutPort(pc.vga, kDacWriteIndexPort, static_cast<std::uint8_t>(i));
    for (int channel = 0; channel < 3; ++channel) {
      OutPort(pc.vga, kDacDataPort, scenePalette[i * 3 + channel]);
    }
  }
}

void FadeIn(Pc& pc, PaletteBuffer target, std::uint8_t first, std::uint8_t last,
            std::uint8_t stepDelayMs) {
  PaletteBuffer current{};
  for (int step = 0; step < kFadeSteps; ++step) {
    // `j` is an int because `last` may be 255, where an 8-bit counter would wrap and never end the
    // loop.
    for (int j = first; j <= last; ++j) {
      for (int channel = 0; channel < 3; ++channel) {
        std::uint8_t& value = current[j * 3 + channel];
        // A channel with target 40 arrives after 40 steps and holds for the other 24, so dim
        // colours finish first.
        if (value < target[j * 3 + channel]) ++value;
      }
      SetDacEntry(pc, static_cast<std::uint8_t>(j), current[j * 3], current[j * 3 + 1],
                  current[j * 3 + 2]);
    }
    Delay(pc, stepDelayMs);
  }
}

void FadeOut(Pc& pc, PaletteBuffer source, std::uint8_t first, std::uint8_t last,
             std::uint8_t stepDelayMs) {
  for (int step = 0; step < kFadeSteps; ++step) {
    for (int j = first; j <= last; ++j) {
      for (int channel = 0; channel < 3; ++channel) {
        std::uint8_t& value = source[j * 3 + channel];
        // Stops at 0 instead of wrapping to 255: a channel at 10 is black after ten steps and
        // stays so.
        if (value > 0) --value;
      }
      SetDacEntry(pc, static_cast<std::uint8_t>(j), source[j * 3], source[j * 3 + 1],
                  source[j * 3 + 2]);
    }
    Delay(pc, stepDelayMs);
  }
}

}  // namespace velquint
