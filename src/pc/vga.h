// The VGA as the demo sees it: two modes (80x25 text, 3; 320x200x256, 13h), the display memory
// of each, and the DAC with its port protocol.
//
// DAC facts kept here: a write to 3C8h sets the write index and restarts at red; each write to
// 3C9h stores the next channel (red, green, blue) and after blue the index moves on, 255 wrapping
// to 0. 3C7h sets the read index the same way for reads from 3C9h. Channels are 6 bits: the top
// two bits of a written byte are dropped. A mode set clears that mode's memory and loads the
// BIOS's default DAC for the mode.
#pragma once

#include <array>
#include <cstdint>

namespace velquint {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteBytes = kPaletteEntries * 3;

inline constexpr std::uint8_t kTextMode = 0x03;
inline constexpr std::uint8_t kGraphicsMode = 0x13;

inline constexpr std::uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t kDacDataPort = 0x3C9;

inline constexpr std::uint8_t kDefaultTextAttribute = 0x07;

// Display memory of mode 13h: one palette index per pixel, rows of 320 from the top.
using Screen = std::array<std::uint8_t, kScreenBytes>;

// 256 entries of red, green, blue, 6 bits each.
using PaletteBuffer = std::array<std::uint8_t, kPaletteBytes>;

struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kDefaultTextAttribute;
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

using TextScreen = std::array<TextCell, kTextColumns * kTextRows>;

struct Dac {
  PaletteBuffer entries{};
  std::uint8_t writeIndex = 0;
  std::uint8_t writeChannel = 0;
  std::uint8_t readIndex = 0;
  std::uint8_t readChannel = 0;
};

struct Vga {
  std::uint8_t mode = kTextMode;
  Screen screen{};
  TextScreen text{};
  std::uint8_t cursorRow = 0;
  std::uint8_t cursorColumn = 0;
  Dac dac{};
};

// The attribute controller's palette after a mode set: text attribute colour -> DAC entry.
inline constexpr std::array<std::uint8_t, 16> kTextAttributePalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// A 6-bit DAC channel as an 8-bit display channel: 63 shows as 255.
constexpr std::uint8_t DacChannelTo8Bit(std::uint8_t c) {
  return static_cast<std::uint8_t>((c * 255 + 31) / 63);
}

// The DAC the BIOS loads with mode 3 (EGA layout in 0..63, the rest black).
PaletteBuffer TextModeDefaultDac();
// The DAC the BIOS loads with mode 13h (16 colours, 16 greys, nine hue rings, 248..255 black).
PaletteBuffer GraphicsModeDefaultDac();

// Mode 3's power-on state without a front end to tell (the machine starts like this).
void ResetToTextMode(Vga& vga);
// INT 10h AH=00h on the hardware alone; `SetVideoMode` (pc.h) also tells the front end.
void LoadVideoMode(Vga& vga, std::uint8_t mode);

void OutPort(Vga& vga, std::uint16_t port, std::uint8_t value);
std::uint8_t InPort(Vga& vga, std::uint16_t port);

// One pixel at offset (y * 320 + x) mod 65,536, unclipped: x = 320 lands on the next row, and
// offsets past the shown 64,000 bytes change nothing on the screen.
inline void PutPixel(Screen& screen, std::uint16_t x, std::uint16_t y, std::uint8_t colour) {
  const auto offset = static_cast<std::uint16_t>(y * kScreenWidth + x);
  if (offset < kScreenBytes) screen[offset] = colour;
}

}  // namespace velquint
