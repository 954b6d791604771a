/*
 * Checks the simulated PC that a program runs on: text console, key queue and DOS reads, random
 * numbers, heap, exit cleanups and paced time. Tests build their own Pc and swap in parts through
 * its pointers, such as an input source that delivers one key at a set time or a display that is
 * slow to show a frame. Two times matter: pc.time adds up the waits asked for, while the clock
 * also carries the cost of showing frames, and the timeline tests hold the two together.
 */
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/extended_values.h"

namespace velquint {
namespace {

// Reads one row of the text screen without its trailing blanks. For a blank row find_last_not_of
// gives npos, and npos + 1 wraps to 0, so the result is empty.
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
  // Looked at before the second line is written, so a line held back until later would show.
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
  // Starts on the bottom row and scrolls twice, once at the wrap and once at the line break. The
  // full row therefore ends at kTextRows - 3 and the two letters left over at kTextRows - 2.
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
  // The oldest bytes survive and the last five pushed are lost. The cast matches the one at the
  // push, so the comparison also holds past 255.
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], static_cast<std::uint8_t>(i));
}

TEST(DosInput, StatusSaysWaitingWithoutTakingAndReadTakesOneByte) {
  Pc pc;
  EXPECT_EQ(DosCheckInputStatus(pc), 0x00);
  // An extended key is two bytes, 0 and then a scan code. A queued 0 must count as waiting input,
  // so the status has to come from the queue and not from the value of the byte.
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
      // One key only: without this, later polls would push it again.
      at_ = kNever;
    }
  }
  // Announces when the next key is due, or kNever once it has been delivered.
  PcTime NextInputAt(PcTime) const override { return at_; }

 private:
  PcTime at_;
};

TEST(DosInput, ReadBlocksUntilAKeyArrivesWhileTimePasses) {
  Pc pc;
  KeyAt source(Milliseconds(250));
  pc.input = &source;
  EXPECT_EQ(DosDirectConsoleInput(pc), 'k');
  // The read may neither return early nor overshoot the key by 10 ms or more.
  EXPECT_GE(pc.clock->Now(), Milliseconds(250));
  EXPECT_LT(pc.clock->Now(), Milliseconds(260));
}

// Takes count draws from the generator, which moves it on: a second call continues the sequence.
std::vector<std::uint32_t> Draws(RandomSource& random, int count, std::uint32_t n = 1000000) {
  std::vector<std::uint32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(random.Below(n));
  return draws;
}

TEST(Random, ValuesKeepToTheirRanges) {
  Random random(7);
  for (std::uint32_t n : {1u, 2u, 20u, 369u, 0x80000000u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 5000; ++i) ASSERT_LT(random.Below(n), n) << n;
  }
  // No value lies below 0, so an empty range gives 0.
  EXPECT_EQ(random.Below(0), 0u);
  for (int i = 0; i < 5000; ++i) {
    const double r = testing::ToDouble(random.Real());
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    // Scaled by 2^32 the value must be whole. A double has 53 bits of precision, so it holds such
    // a 32-bit fraction exactly.
    ASSERT_EQ(r * 4294967296.0, std::floor(r * 4294967296.0)) << "a multiple of 2^-32";
  }
}

TEST(Random, TheSameSeedGivesTheSameSequenceAndAnotherSeedAnother) {
  Random a(42), b(42), c(43);
  EXPECT_EQ(Draws(a, 100), Draws(b, 100));
  EXPECT_NE(Draws(a, 100), Draws(c, 100));
  // This generator has already made 200 draws; seeding must discard that state.
  a.Seed(42);
  Random fresh(42);
  EXPECT_EQ(Draws(a, 100), Draws(fresh, 100)) << "Seed starts the sequence again";
}

// 8,000 draws of each kind in 8 bins: 1,000 expected per bin with a standard deviation near 30.
// A bin off by 200 is more than six deviations out, which no seed of a sound generator reaches
// (the worst of 200,000 seeds is 153); draws that miss part of the range or pile up are far beyond.
TEST(Random, EveryBinOfTheRangeGetsItsShareForEverySeed) {
  constexpr int kBins = 8;
  constexpr int kDrawsPerBin = 1000;
  constexpr int kAllowed = 200;
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    Random random(seed * 0x1234567ULL);
    std::array<int, kBins> below{}, real{};
    for (int i = 0; i < kBins * kDrawsPerBin; ++i) {
      ++below[random.Below(kBins)];
      // The index stays within 0 to 7 only because Real is below 1.
      ++real[static_cast<int>(testing::ToDouble(random.Real()) * kBins)];
    }
    for (int bin = 0; bin < kBins; ++bin) {
      EXPECT_NEAR(below[bin], kDrawsPerBin, kAllowed) << "Below, seed " << seed << " bin " << bin;
      EXPECT_NEAR(real[bin], kDrawsPerBin, kAllowed) << "Real, seed " << seed << " bin " << bin;
    }
  }
}

TEST(Randomize, SeedsTheMachinesGeneratorWithTheFixedSeedOrElseTheTimeOfDay) {
  // 0 is a fixed seed like the others and must not be taken for "none set".
  for (std::uint64_t seed : {0u, 5u, 6u}) {
    Pc pc;
    pc.fixedSeed = seed;
    pc.random.Below(10);  // a used generator starts again
    Randomize(pc);
    Random expected(seed);
    EXPECT_EQ(Draws(pc.random, 20), Draws(expected, 20)) << seed;
  }
  Pc one, two;
  // The two calls follow each other at once, yet must lead to different sequences.
  Randomize(one);
  Randomize(two);
  EXPECT_NE(Draws(one.random, 20), Draws(two.random, 20)) << "no fixed seed: the time of day";
}

TEST(Heap, AllocationsAreZeroedAndFailWhenTooLittleIsLeft) {
  Heap heap;
  heap.bytesFree = 10000;
  const auto block = Allocate(heap, 8000);
  ASSERT_EQ(block.size(), 8000u);
  for (std::uint8_t b : block) ASSERT_EQ(b, 0);
  // 2001 bytes are one more than the 2000 left. The refusal must take nothing, or the exact fit on
  // the next line would fail.
  EXPECT_TRUE(Allocate(heap, 2001).empty());
  EXPECT_EQ(Allocate(heap, 2000).size(), 2000u);
}

// Reserved memory is what blocks can no longer have; a refused reservation takes nothing.
TEST(Heap, ReservationsShareTheHeapWithBlocksAndAreGivenBack) {
  struct Case {
    std::size_t reserve;
    bool taken;
    std::size_t largestBlockAfter;  // of 10000 bytes free
  };
  const Case cases[] = {
      {0, true, 10000}, {6000, true, 4000}, {10000, true, 0}, {10001, false, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reserve);
    Heap heap;
    heap.bytesFree = 10000;
    EXPECT_EQ(Reserve(heap, c.reserve), c.taken);
    EXPECT_TRUE(Allocate(heap, c.largestBlockAfter + 1).empty());
    // A refused reservation holds nothing, so there is nothing to give back.
    if (c.taken) Release(heap, c.reserve);
    EXPECT_EQ(Allocate(heap, 10000).size(), 10000u) << "all of it given back";
  }
}

TEST(Exit, RunsCleanupsOnceInReverseAndThrowsTheCode) {
  Pc pc;
  std::vector<int> order;
  AddCleanup(pc, [&] { order.push_back(1); });
  AddCleanup(pc, [&] { order.push_back(2); });
  try {
    Exit(pc, 7);
    // Reached only if Exit returns, which it must not do.
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 7);
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  // A second Exit still throws, but the cleanups have already run and order stays at two entries.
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
    // The next frame is due 14 ms after this one was due, whatever showing it cost.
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
  // 64 waits of 30 ms make 1920 ms and leave room for 1920 / 14 = 137 frames. At 9 ms each they
  // cost 1233 ms, so a clock that added them to the waits would end near 3150 ms.
  for (int i = 0; i < 64; ++i) Delay(pc, 30);
  EXPECT_EQ(pc.time, Milliseconds(1920));
  // The clock ends where the waits say, give or take the cost of the last frame.
  EXPECT_GE(clock.Now(), Milliseconds(1920));
  EXPECT_LE(clock.Now(), Milliseconds(1920 + 9));
  EXPECT_GE(display.frames, 1920 / 14);
}

TEST(Timeline, RainPassesTakeExactlyOne150thOfASecond) {
  Pc pc;
  // 1/150 s is 6.666... ms, so the fraction must carry over between passes: steps rounded to 7 ms
  // would end at 1050 ms.
  for (int i = 0; i < 150; ++i) PaceRainPass(pc);
  EXPECT_EQ(pc.time, Milliseconds(1000));
  EXPECT_EQ(pc.clock->Now(), Milliseconds(1000));
  EXPECT_EQ(pc.rainPasses, 150u);
}

}  // namespace
}  // namespace velquint
