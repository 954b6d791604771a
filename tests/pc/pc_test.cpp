#include "pc/pc.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace velquint {
namespace {

std::string Row(const Vga& vga, int row) {
  std::string text;
  for (int c = 0; c < kTextColumns; ++c)
    text += static_cast<char>(vga.text[row * kTextColumns + c].character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Console, LinesGoToTheTextScreenAndToTheOutputFlushedPerLine) {
  Pc pc;
  std::ostringstream out;
  pc.console.out = &out;
  WriteLine(pc, "first");
  EXPECT_EQ(out.str(), "first\n");
  WriteLine(pc, "second");
  EXPECT_EQ(Row(pc.vga, 0), "first");
  EXPECT_EQ(Row(pc.vga, 1), "second");
  EXPECT_EQ(pc.vga.cursorRow, 2);
  EXPECT_EQ(pc.vga.cursorColumn, 0);
}

TEST(Console, TheBottomLineScrollsTheScreenUpAndLongLinesWrap) {
  Pc pc;
  std::ostringstream out;
  pc.console.out = &out;
  pc.vga.text[0].attribute = 0x1E;
  for (int i = 0; i < kTextRows; ++i) WriteLine(pc, "line " + std::to_string(i));
  EXPECT_EQ(Row(pc.vga, 0), "line 1");
  EXPECT_EQ(Row(pc.vga, kTextRows - 2), "line 24");
  EXPECT_EQ(Row(pc.vga, kTextRows - 1), "");
  EXPECT_EQ(pc.vga.cursorRow, kTextRows - 1);
  WriteLine(pc, std::string(kTextColumns + 2, 'w'));
  EXPECT_EQ(Row(pc.vga, kTextRows - 3), std::string(kTextColumns, 'w'));
  EXPECT_EQ(Row(pc.vga, kTextRows - 2), "ww");
}

TEST(Keyboard, QueueKeepsOrderAndDropsBytesWhenFull) {
  Keyboard keyboard;
  for (std::size_t i = 0; i < kKeyboardQueueBytes + 5; ++i)
    PushKeyByte(keyboard, static_cast<std::uint8_t>(i));
  std::vector<std::uint8_t> taken;
  while (HasKeyByte(keyboard)) taken.push_back(PopKeyByte(keyboard));
  ASSERT_EQ(taken.size(), kKeyboardQueueBytes);
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], static_cast<std::uint8_t>(i));
}

TEST(DosInput, StatusSaysWaitingWithoutTakingAndReadTakesOneByte) {
  Pc pc;
  EXPECT_EQ(DosCheckInputStatus(pc), 0x00);
  PushKeyByte(pc.keyboard, 0);
  PushKeyByte(pc.keyboard, 0x48);
  EXPECT_EQ(DosCheckInputStatus(pc), 0xFF);
  EXPECT_EQ(DosCheckInputStatus(pc), 0xFF);
  EXPECT_EQ(DosDirectConsoleInput(pc), 0);
  EXPECT_EQ(DosCheckInputStatus(pc), 0xFF);  // the scan code still waits
  EXPECT_EQ(DosDirectConsoleInput(pc), 0x48);
  EXPECT_EQ(DosCheckInputStatus(pc), 0x00);
}

// A key that arrives at a given time, for the blocking read.
class KeyAt : public InputSource {
 public:
  explicit KeyAt(PcTime at) : at_(at) {}
  void Poll(Pc& pc, PcTime now) override {
    if (now >= at_) {
      PushKeyByte(pc.keyboard, 'k');
      at_ = kNever;
    }
  }
  PcTime NextInputAt(PcTime) const override { return at_; }

 private:
  PcTime at_;
};

TEST(DosInput, ReadBlocksUntilAKeyArrivesWhileTimePasses) {
  Pc pc;
  KeyAt source(Milliseconds(250));
  pc.input = &source;
  EXPECT_EQ(DosDirectConsoleInput(pc), 'k');
  EXPECT_GE(pc.clock->Now(), Milliseconds(250));
  EXPECT_LT(pc.clock->Now(), Milliseconds(260));
}

TEST(Random, SameSeedSameSequenceAndValuesInRange) {
  Random a(42), b(42), c(43);
  std::vector<std::uint32_t> first, second, third;
  std::set<std::uint32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t v = a.Below(369);
    first.push_back(v);
    second.push_back(b.Below(369));
    third.push_back(c.Below(369));
    EXPECT_LT(v, 369u);
    seen.insert(v);
    const double r = a.Real();
    b.Real();
    c.Real();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);
  EXPECT_EQ(seen.size(), 369u);  // every value turns up
  EXPECT_EQ(a.Below(0), 0u);
  EXPECT_EQ(a.Below(1), 0u);
}

TEST(Randomize, UsesTheFixedSeedWhenGiven) {
  Pc one, two;
  one.fixedSeed = two.fixedSeed = 5;
  Randomize(one);
  Randomize(two);
  EXPECT_EQ(one.random.Below(1000000), two.random.Below(1000000));
}

TEST(Heap, AllocationsAreZeroedAndFailWhenTooLittleIsLeft) {
  Heap heap;
  heap.bytesFree = 10000;
  const auto block = Allocate(heap, 8000);
  ASSERT_EQ(block.size(), 8000u);
  for (std::uint8_t b : block) ASSERT_EQ(b, 0);
  EXPECT_TRUE(Allocate(heap, 2001).empty());
  EXPECT_EQ(Allocate(heap, 2000).size(), 2000u);
}

TEST(Exit, RunsCleanupsOnceInReverseAndThrowsTheCode) {
  Pc pc;
  std::vector<int> order;
  AddCleanup(pc, [&] { order.push_back(1); });
  AddCleanup(pc, [&] { order.push_back(2); });
  try {
    Exit(pc, 7);
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 7);
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_THROW(Exit(pc, 0), ProgramExit);
  EXPECT_EQ(order.size(), 2u);
}

// A display whose every frame costs real time on the clock, like a slow present.
class SlowDisplay : public Display {
 public:
  SlowDisplay(VirtualClock& clock, PcTime cost) : clock_(clock), cost_(cost) {}
  PcTime NextFrameAt(PcTime) const override { return next_; }
  void ShowFrame(const Vga&, PcTime at) override {
    ++frames;
    next_ = at + Milliseconds(14);
    clock_.SleepUntil(clock_.Now() + cost_);
  }
  int frames = 0;

 private:
  VirtualClock& clock_;
  PcTime cost_;
  PcTime next_{};
};

TEST(Timeline, TimeSpentShowingFramesIsTakenBackFromLaterWaits) {
  Pc pc;
  VirtualClock clock;
  SlowDisplay display(clock, Milliseconds(9));
  pc.clock = &clock;
  pc.display = &display;
  for (int i = 0; i < 64; ++i) Delay(pc, 30);
  EXPECT_EQ(pc.time, Milliseconds(1920));
  // The clock ends where the waits say, give or take the cost of the last frame.
  EXPECT_GE(clock.Now(), Milliseconds(1920));
  EXPECT_LE(clock.Now(), Milliseconds(1920 + 9));
  EXPECT_GE(display.frames, 1920 / 14);
}

TEST(Timeline, RainPassesTakeExactlyOne150thOfASecond) {
  Pc pc;
  for (int i = 0; i < 150; ++i) PaceRainPass(pc);
  EXPECT_EQ(pc.time, Milliseconds(1000));
  EXPECT_EQ(pc.clock->Now(), Milliseconds(1000));
  EXPECT_EQ(pc.rainPasses, 150u);
}

}  // namespace
}  // namespace velquint
