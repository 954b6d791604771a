/*
 * Checks the emulated VGA: the power-on state, the setting of modes, the palette reached through
 * its ports, and pixel writes. Palette entries are three consecutive six-bit channels, which Entry
 * gathers into an Rgb for comparison. The mode tests first spoil the state that a mode set must
 * reset. The port tests depend on the order of accesses, since writing an index starts a sequence
 * that each data access moves on by one channel.
 */
#include "pc/vga.h"

#include <gtest/gtest.h>

#include "pc/pc.h"

namespace velquint {
namespace {

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The channels of entry i are at i * 3 in the order red, green, blue, so entry 255 uses bytes 765
// to 767.
Rgb Entry(const PaletteBuffer& p, int i) {
  return {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
}

TEST(DacChannel, ScalesSixBitsToEightOverTheWholeRange) {
  EXPECT_EQ(DacChannelTo8Bit(0), 0);
  EXPECT_EQ(DacChannelTo8Bit(63), 255);
  for (int c = 1; c < 64; ++c) {
    // Strict growth means that no two of the 64 levels fall together after scaling.
    EXPECT_GT(DacChannelTo8Bit(c), DacChannelTo8Bit(c - 1)) << c;
    // A distance of at most one half asks for the nearest whole number: level 1 is 4.05 and must
    // become 4.
    EXPECT_NEAR(DacChannelTo8Bit(c), c * 255.0 / 63.0, 0.5) << c;
  }
}

TEST(VgaPowerOn, StartsInTextModeWithBlankScreenAndEgaPalette) {
  Pc pc;
  EXPECT_EQ(pc.vga.mode, kTextMode);
  EXPECT_EQ(pc.vga.cursorRow, 0);
  EXPECT_EQ(pc.vga.cursorColumn, 0);
  for (const TextCell& cell : pc.vga.text) EXPECT_EQ(cell, (TextCell{' ', 0x07}));
  const PaletteBuffer& dac = pc.vga.dac.entries;
  EXPECT_EQ(Entry(dac, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(dac, 7), (Rgb{42, 42, 42}));
  EXPECT_EQ(Entry(dac, 0x14), (Rgb{42, 21, 0}));  // brown, through attribute 6
  EXPECT_EQ(Entry(dac, 0x38), (Rgb{21, 21, 21}));
  EXPECT_EQ(Entry(dac, 0x3F), (Rgb{63, 63, 63}));
  EXPECT_EQ(Entry(dac, 0x2A), (Rgb{21, 42, 21}));  // bits rgbRGB = 101010
  for (int i = 64; i < 256; ++i) EXPECT_EQ(Entry(dac, i), (Rgb{0, 0, 0})) << i;
}

TEST(VgaModeSet, GraphicsModeClearsScreenAndLoadsDefaultPalette) {
  Pc pc;
  // Filled with a value other than zero so that the clearing can be seen.
  pc.vga.screen.fill(9);
  SetVideoMode(pc, kGraphicsMode);
  EXPECT_EQ(pc.vga.mode, kGraphicsMode);
  for (std::uint8_t b : pc.vga.screen) ASSERT_EQ(b, 0);
  const PaletteBuffer& dac = pc.vga.dac.entries;
  const struct {
    int index;
    Rgb rgb;
  } cases[] = {
      {1, {0, 0, 42}},    {6, {42, 21, 0}},  {7, {42, 42, 42}},   {8, {21, 21, 21}},
      {15, {63, 63, 63}}, {16, {0, 0, 0}},   {23, {24, 24, 24}},  {31, {63, 63, 63}},
      {32, {0, 0, 63}},   {36, {63, 0, 63}}, {40, {63, 0, 0}},    {44, {63, 63, 0}},
      {48, {0, 63, 0}},   {52, {0, 63, 63}}, {55, {0, 16, 63}},   {56, {31, 31, 63}},
      {104, {0, 0, 28}},  {176, {0, 0, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},
      {255, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Entry(dac, c.index), c.rgb) << c.index;
}

TEST(VgaModeSet, TextModeClearsCellsHomesCursorAndLoadsTextPalette) {
  Pc pc;
  // Leaving text mode first loads another palette, so the last check proves that the text palette
  // is loaded again.
  SetVideoMode(pc, kGraphicsMode);
  pc.vga.text[5] = {'X', 0x1F};
  pc.vga.cursorRow = 7;
  pc.vga.cursorColumn = 3;
  SetVideoMode(pc, kTextMode);
  EXPECT_EQ(pc.vga.text[5], (TextCell{' ', 0x07}));
  EXPECT_EQ(pc.vga.cursorRow, 0);
  EXPECT_EQ(pc.vga.cursorColumn, 0);
  EXPECT_EQ(pc.vga.dac.entries, TextModeDefaultDac());
}

TEST(DacPorts, WriteStepsThroughChannelsAndEntriesAndKeepsSixBits) {
  Vga vga;
  OutPort(vga, kDacWriteIndexPort, 254);
  // Nine values fill three entries from 254 on: 254, 255 and then 0. Of the last three, 0xFF and
  // 0x7F keep 63 and 0x40 keeps 0.
  for (std::uint8_t v : {1, 2, 3, 4, 5, 6, 0xFF, 0x40, 0x7F}) OutPort(vga, kDacDataPort, v);
  EXPECT_EQ(Entry(vga.dac.entries, 254), (Rgb{1, 2, 3}));
  EXPECT_EQ(Entry(vga.dac.entries, 255), (Rgb{4, 5, 6}));
  EXPECT_EQ(Entry(vga.dac.entries, 0), (Rgb{63, 0, 63}));  // wrapped past 255, top bits dropped
}

TEST(DacPorts, WritingTheIndexAgainRestartsAtRed) {
  Vga vga;
  OutPort(vga, kDacWriteIndexPort, 10);
  OutPort(vga, kDacDataPort, 7);
  OutPort(vga, kDacWriteIndexPort, 10);
  OutPort(vga, kDacDataPort, 9);
  // Byte 30 is the red of entry 10. The second value replaced the 7 there, and green at byte 31
  // was never reached.
  EXPECT_EQ(vga.dac.entries[30], 9);
  EXPECT_EQ(vga.dac.entries[31], 0);
}

TEST(DacPorts, ReadBackThroughReadIndexAdvancesAndWraps) {
  Vga vga;
  vga.dac.entries[255 * 3] = 11;
  vga.dac.entries[255 * 3 + 2] = 13;
  vga.dac.entries[0] = 21;
  // The four reads that follow take red, green and blue of entry 255 and then red of entry 0.
  OutPort(vga, kDacReadIndexPort, 255);
  EXPECT_EQ(InPort(vga, kDacDataPort), 11);
  EXPECT_EQ(InPort(vga, kDacDataPort), 0);
  EXPECT_EQ(InPort(vga, kDacDataPort), 13);
  EXPECT_EQ(InPort(vga, kDacDataPort), 21);
  // Reads and writes keep separate indexes.
  OutPort(vga, kDacWriteIndexPort, 3);
  EXPECT_EQ(InPort(vga, kDacDataPort), 0);
  EXPECT_EQ(vga.dac.readIndex, 0);
  // Two channels of entry 0 have been read, so blue is next. The write index of 3 set above did
  // not move the read position.
  EXPECT_EQ(vga.dac.readChannel, 2);
}

TEST(PutPixel, WrapsAtSixtyFourKilobytesAndIgnoresTheHiddenTail) {
  Screen screen{};
  PutPixel(screen, 320, 0, 5);
  EXPECT_EQ(screen[320], 5);  // (0, 1)
  const Screen before = screen;
  PutPixel(screen, 0, 200, 7);    // offset 64,000
  PutPixel(screen, 255, 203, 7);  // offset 65,215
  PutPixel(screen, 0, 205, 7);    // offset 65,600 wraps to 64
  // Comparing the whole screen shows that the two writes past offset 63,999 changed nothing
  // visible, and that the wrapped one (65,600 - 65,536 = 64) changed a single pixel.
  Screen expected = before;
  expected[64] = 7;
  EXPECT_EQ(screen, expected);
}

}  // namespace
}  // namespace velquint
