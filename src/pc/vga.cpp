/*
 * Models mode sets and the DAC's port protocol on the state held in Vga. A mode set clears display
 * memory and loads one of the two default palettes built here; port accesses then edit or read the
 * same entries one channel at a time. Writing and reading keep separate positions, so neither
 * disturbs the other, but within each the order counts: the index first, then three data accesses
 * a colour.
 */
#include "pc/vga.h"

namespace velquint {
namespace {

constexpr std::uint8_t kSixBits = 0x3F;
constexpr int kEgaEntries = 64;
constexpr int kCgaColours = 16;
constexpr int kGreyFirst = 16;
constexpr int kRingFirst = 32;
constexpr int kRingEntries = 24;

constexpr std::array<std::uint8_t, 16> kGreyRamp = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                                    0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// The five levels of each of the nine hue rings, in the order the BIOS lays them out.
constexpr std::array<std::array<std::uint8_t, 5>, 9> kRingLevels = {{
    {0x00, 0x10, 0x1F, 0x2F, 0x3F},
    {0x1F, 0x27, 0x2F, 0x37, 0x3F},
    {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C},
    {0x0E, 0x11, 0x15, 0x18, 0x1C},
    {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10},
    {0x08, 0x0A, 0x0C, 0x0E, 0x10},
    {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
}};

void SetEntry(PaletteBuffer& p, int index, int r, int g, int b) {
  p[index * 3] = static_cast<std::uint8_t>(r);
  p[index * 3 + 1] = static_cast<std::uint8_t>(g);
  p[index * 3 + 2] = static_cast<std::uint8_t>(b);
}

int Bit(int value, int bit) {
  return (value >> bit) & 1;
}

}  // namespace

PaletteBuffer TextModeDefaultDac() {
  PaletteBuffer p{};
  // Index bits rgbRGB: the high-intensity bit of each channel is worth a third.
  for (int i = 0; i < kEgaEntries; ++i) {
    // Entry 14h has bits 4 and 2 set, giving red 42, green 21, blue 0: the brown that text colour
    // 6 is mapped to.
    SetEntry(p, i, 42 * Bit(i, 2) + 21 * Bit(i, 5), 42 * Bit(i, 1) + 21 * Bit(i, 4),
             42 * Bit(i, 0) + 21 * Bit(i, 3));
  }
  return p;
}

PaletteBuffer GraphicsModeDefaultDac() {
  PaletteBuffer p{};
  for (int i = 0; i < kCgaColours; ++i) {
    const int bright = 21 * Bit(i, 3);
    // Colour 6 is brown, not dark yellow: its green is halved.
    const int green = (i == 6) ? 21 : 42 * Bit(i, 1) + bright;
    SetEntry(p, i, 42 * Bit(i, 2) + bright, green, 42 * Bit(i, 0) + bright);
  }
  for (int i = 0; i < 16; ++i)
    SetEntry(p, kGreyFirst + i, kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]);
  int index = kRingFirst;
  // Six runs of four go round the hues from blue through magenta, red, yellow, green and cyan.
  // Each run stops one step short of its end colour because the next run begins with it, so no
  // colour repeats within a ring.
  for (const auto& ring : kRingLevels) {
    for (int i = 0; i < 4; ++i) SetEntry(p, index++, ring[i], ring[0], ring[4]);
    for (int i = 0; i < 4; ++i) SetEntry(p, index++, ring[4], ring[0], ring[4 - i]);
    for (int i = 0; i < 4; ++i) SetEntry(p, index++, ring[4], ring[i], ring[0]);
    for (int i = 0; i < 4; ++i) SetEntry(p, index++, ring[4 - i], ring[4], ring[0]);
    for (int i = 0; i < 4; ++i) SetEntry(p, index++, ring[0], ring[4], ring[i]);
    for (int i = 0; i < 4; ++i) SetEntry(p, index++, ring[0], ring[4 - i], ring[4]);
  }
  // 32 + 9 * 24 = 248; the entries from there on keep the zeros the buffer began with.
  static_assert(kRingFirst + 9 * kRingEntries == 248);
  return p;
}

void ResetToTextMode(Vga& vga) {
  LoadVideoMode(vga, kTextMode);
}

void LoadVideoMode(Vga& vga, std::uint8_t mode) {
  vga.mode = mode;
  // Restarting both channels keeps a colour left half written or half read from shifting the next
  // one; the two indexes stay as they were.
  vga.dac.writeChannel = 0;
  vga.dac.readChannel = 0;
  if (mode == kGraphicsMode) {
    vga.screen.fill(0);
    vga.dac.entries = GraphicsModeDefaultDac();
  } else {
    vga.text.fill(TextCell{});
    vga.cursorRow = 0;
    vga.cursorColumn = 0;
    vga.dac.entries = TextModeDefaultDac();
  }
}

void OutPort(Vga& vga, std::uint16_t port, std::uint8_t value) {
  Dac& dac = vga.dac;
  switch (port) {
    case kDacWriteIndexPort:
      dac.writeIndex = value;
      dac.writeChannel = 0;
      break;
    case kDacReadIndexPort:
      dac.readIndex = value;
      dac.readChannel = 0;
      break;
    case kDacDataPort:
      // The index is widened to int before the multiplication, so entry 255 reaches bytes 765 to
      // 767. With index 5, three writes fill bytes 15, 16 and 17 and leave the index at 6.
      dac.entries[dac.writeIndex * 3 + dac.writeChannel] = value & kSixBits;
      if (++dac.writeChannel == 3) {
        dac.writeChannel = 0;
        ++dac.writeIndex;  // wraps from 255 to 0
      }
      break;
    default:
      break;
  }
}

// A data read has a side effect: it moves the read position on, so reading twice gives two
// successive channels.
std::uint8_t InPort(Vga& vga, std::uint16_t port) {
  Dac& dac = vga.dac;
  if (port != kDacDataPort) return 0xFF;  // nothing else answers on this machine
  const std::uint8_t value = dac.entries[dac.readIndex * 3 + dac.readChannel];
  if (++dac.readChannel == 3) {
    dac.readChannel = 0;
    ++dac.readIndex;
  }
  return value;
}

}  // namespace velquint
