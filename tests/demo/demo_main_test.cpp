/*
 * Runs the whole demo on a simulated PC and clock, then its rain loop alone, pass by pass. The
 * sequence tests set up a DemoFixture with a key, a palette or a short heap, call Run, and read
 * the recorded events, the console text and the PC's state. The rain ends on a key, so a run that
 * gets that far needs one queued beforehand or set through keyAfterPass. The loop tests call
 * RainLoopPass themselves with a chosen frame counter or scripted random draws, which lets them
 * reach each branch at will.
 */
#include "demo/demo_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "support/demo_run.h"
#include "support/scripted_random.h"

namespace velquint {
namespace {

using testing::DemoFixture;
using testing::Event;

std::vector<std::int64_t> Repeat(std::int64_t ms, int times) {
  return std::vector<std::int64_t>(times, ms);
}

void Append(std::vector<std::int64_t>& to, const std::vector<std::int64_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The demo's waits in order: the letters' first fade-out, three cards (fade-in, flash, pause,
// fade-out), the logo's fades, then after the rain the final fade-out and the credits' fade-in.
std::vector<std::int64_t> ExpectedWaits() {
  // Each fade is 64 waits, one per step; this one lasts 64 * 20 = 1,280 ms.
  std::vector<std::int64_t> waits = Repeat(20, 64);
  for (int card = 0; card < 3; ++card) {
    Append(waits, Repeat(30, 64));
    // Together with its two fades of 1,920 ms, a card takes 3,980 ms.
    Append(waits, {60, 80});
    Append(waits, Repeat(30, 64));
  }
  Append(waits, Repeat(30, 64));
  // The rain starts after this fade: 1,280 for the letters, 3 * 3,980 for the cards and 1,920 +
  // 1,600 for the logo make 16,740 ms.
  Append(waits, Repeat(25, 64));
  Append(waits, Repeat(25, 64));
  // After the rain come 1,600 ms of fade-out and 2,560 ms of fade-in, 4,160 ms in all.
  Append(waits, Repeat(40, 64));
  return waits;
}

TEST(DemoSequence, WaitsInOrderAndTheRainStartsAt16740ms) {
  DemoFixture demo;
  demo.observer.keyAfterPass = 5;
  ASSERT_EQ(demo.Run(), 0);
  EXPECT_EQ(demo.observer.Waits(), ExpectedWaits());

  const auto& events = demo.observer.events;
  ASSERT_EQ(events.front(), (Event{Event::kMode, PcTime{}, kGraphicsMode}));
  const Event* firstPass = demo.observer.First(Event::kPass);
  ASSERT_NE(firstPass, nullptr);
  EXPECT_EQ(firstPass->at, Milliseconds(16740));

  // Five passes of 1/150 s, then 4,160 ms of fades around the switch back to text mode.
  int passes = 0;
  PcTime lastPass{};
  PcTime textMode{};
  for (const Event& e : events) {
    if (e.kind == Event::kPass) {
      // A pass is recorded before its own time has gone by, so the first one stands at exactly
      // 16,740 ms.
      EXPECT_EQ(e.at, Milliseconds(16740) + passes * kRainPassTime);
      lastPass = e.at;
      ++passes;
    }
    if (e.kind == Event::kMode && e.value == kTextMode) textMode = e.at;
  }
  EXPECT_EQ(passes, 5);
  // Adds the last pass's own time, which its event does not include yet.
  const PcTime afterKey = lastPass + kRainPassTime;
  // The switch to text mode comes between the two fades, after the 64 waits of 25 ms.
  EXPECT_EQ(textMode - afterKey, Milliseconds(1600));
  EXPECT_EQ(events.back(), (Event{Event::kExit, afterKey + Milliseconds(4160), 0}));
}

TEST(DemoSequence, AKeyDuringTheTitlesGivesExactlyOnePass) {
  DemoFixture demo;
  // Queued before the run. The titles neither stop for it nor take it; the rain loop makes its
  // pass first and then finds it.
  PushKeyByte(demo.pc.keyboard, 'x');
  ASSERT_EQ(demo.Run(), 0);
  int passes = 0;
  for (const Event& e : demo.observer.events) passes += e.kind == Event::kPass;
  EXPECT_EQ(passes, 1);
  // The loop took the key out of the buffer, so nothing is left for whatever reads the keyboard
  // next.
  EXPECT_FALSE(HasKeyByte(demo.pc.keyboard));
}

// An extended key is two bytes, 0 and a scan code. The demo takes a single byte to end the rain,
// so the second one is still there after the exit.
TEST(DemoSequence, AnExtendedKeyLeavesItsScanCodeWaiting) {
  DemoFixture demo;
  PushKeyByte(demo.pc.keyboard, 0);
  PushKeyByte(demo.pc.keyboard, 0x3B);  // F1
  ASSERT_EQ(demo.Run(), 0);
  ASSERT_TRUE(HasKeyByte(demo.pc.keyboard));
  EXPECT_EQ(PopKeyByte(demo.pc.keyboard), 0x3B);
}

TEST(DemoSequence, CreditLinesComeLastOnTheConsoleAndTheTextScreen) {
  DemoFixture demo;
  demo.observer.keyAfterPass = 1;
  ASSERT_EQ(demo.Run(), 0);
  const std::string credits =
      "Coded By Dorvalin For KaLiDoRe 95 - The First Ever Ostrani Party!\n"
      "GREAT Music By Pelto & Sarvonek.\n"
      "C'ya All At The Next Compo...\n";
  const std::string out = demo.out.str();
  // Has to stop the test here: with a shorter output the unsigned subtraction below would wrap
  // around.
  ASSERT_GE(out.size(), credits.size());
  EXPECT_EQ(out.substr(out.size() - credits.size()), credits);

  auto row = [&](int r) {
    std::string text;
    for (int c = 0; c < kTextColumns; ++c)
      text += static_cast<char>(demo.pc.vga.text[r * kTextColumns + c].character);
    // For an all-blank row nothing is found, and npos + 1 wraps to 0, which gives the empty string
    // expected of row 3.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(0), "Coded By Dorvalin For KaLiDoRe 95 - The First Ever Ostrani Party!");
  EXPECT_EQ(row(1), "GREAT Music By Pelto & Sarvonek.");
  EXPECT_EQ(row(2), "C'ya All At The Next Compo...");
  EXPECT_EQ(row(3), "");
  // The last line's newline has moved the cursor to the start of the row below.
  EXPECT_EQ(demo.pc.vga.cursorRow, 3);
  EXPECT_EQ(demo.pc.vga.cursorColumn, 0);
}

TEST(DemoSequence, TheFinalFadeRestoresTheTextPaletteReadBeforeTheGraphics) {
  DemoFixture demo;
  demo.observer.keyAfterPass = 1;
  // A text palette that is not the mode's default: the fade-in brings it back.
  demo.pc.vga.dac.entries[7 * 3] = 12;
  // A copy, taken after the change above, because the run overwrites the palette while it fades.
  const PaletteBuffer saved = demo.pc.vga.dac.entries;
  ASSERT_EQ(demo.Run(), 0);
  EXPECT_EQ(demo.pc.vga.dac.entries, saved);
}

TEST(DemoSequence, NoMemoryForTheMaskEndsWith203RightAfterTheModeSwitch) {
  DemoFixture demo;
  // Too few bytes for the mask, so the demo gives up before its first wait.
  demo.pc.heap.bytesFree = 7999;
  bool cleanedUp = false;
  // Registered cleanups have to run on this early exit too.
  AddCleanup(demo.pc, [&] { cleanedUp = true; });
  EXPECT_EQ(demo.Run(), kOutOfMemoryExitCode);
  EXPECT_TRUE(cleanedUp);
  ASSERT_EQ(demo.observer.events.size(), 2u);
  EXPECT_EQ(demo.observer.events[0].kind, Event::kMode);
  // The exit is at time zero: no wait came between the mode switch and the end.
  EXPECT_EQ(demo.observer.events[1], (Event{Event::kExit, PcTime{}, kOutOfMemoryExitCode}));
}

TEST(DemoSequence, TheSameSeedGivesTheSameRun) {
  auto run = [](std::uint64_t seed) {
    DemoFixture demo(seed);
    // Long enough for the random effects to leave their marks on the screen.
    demo.observer.keyAfterPass = 300;
    demo.Run();
    // Returned by value, since the fixture ends with the lambda.
    return demo.pc.vga.screen;
  };
  // The screen right after the rain is wiped by nothing but the effects: equal for equal seeds.
  EXPECT_EQ(run(7), run(7));
}

}  // namespace
}  // namespace velquint

namespace velquint {
namespace {

// Which passes of the rain loop step the scroller: its text index moves once per step.
std::vector<int> ScrollerPasses(std::uint16_t startCounter, int passes,
                                std::uint16_t* endCounter = nullptr) {
  Pc pc;
  pc.fixedSeed = 1;
  Randomize(pc);
  auto demo = std::make_unique<DemoState>();
  std::array<std::uint8_t, kCollisionMaskBytes> mask{};
  RainLoop loop{startCounter, false};
  // Any change of this index within a pass is taken as a scroller step.
  demo->scroller.scrollTextIndex = 1;
  std::vector<int> stepped;
  for (int pass = 1; pass <= passes; ++pass) {
    const std::uint16_t before = demo->scroller.scrollTextIndex;
    RainLoopPass(pc.vga.screen, pc.random, *demo, mask, loop);
    if (demo->scroller.scrollTextIndex != before) stepped.push_back(pass);
  }
  if (endCounter) *endCounter = loop.frameCounter;
  return stepped;
}

TEST(RainLoop, TheFirstScrollerStepComesInTheThirdPass) {
  const std::vector<int> stepped = ScrollerPasses(kFirstFrameCount, 30);
  // The scroller steps when the counter reaches a multiple of 13, and the first count is three
  // short of one.
  EXPECT_EQ(stepped, (std::vector<int>{3, 16, 29}));
}

TEST(RainLoop, OneScrollerStepEvery13PassesAcrossTheWrapAt65000) {
  // From 64,990 the counter reaches 65,000 in pass 10, restarts at 0 and is 13 again in pass 23.
  std::uint16_t endCounter = 0;
  const std::vector<int> stepped = ScrollerPasses(64990, 60, &endCounter);
  // 65,000 is 5,000 * 13, so pass 10 is a step, and the restart at 0 keeps the spacing of 13
  // passes.
  EXPECT_EQ(stepped, (std::vector<int>{10, 23, 36, 49}));
  // Pass 10 leaves the counter at 0 and 50 more passes follow.
  EXPECT_EQ(endCounter, 50);
}

// One pass with every drop parked far left of the screen, where it draws no random number: the
// pass's own draws are then the erase's chance (below 10), the strike's (below 30), and a strike's.
struct BoltPassCase {
  const char* name;
  bool shownBefore;
  // What the two chances draw. Only a 1 is a hit, so an erase comes one time in 10 and a strike
  // one time in 30.
  std::uint32_t eraseDraw, strikeDraw;
  // The outcome expected of the pass. A strike also needs that no bolt shows once the erase has
  // had its turn.
  bool erased, struck;
};

TEST(RainLoop, EveryPassDrawsTheEraseThenTheStrikeChanceAlsoWhileABoltShows) {
  // clang-format off
  const BoltPassCase cases[] = {
      {"neither",                               false, 0, 0,  false, false},
      {"an erase on 1",                         false, 1, 0,  true,  false},
      {"no erase on 9",                         true,  9, 0,  false, false},
      {"a strike on 1",                         false, 0, 1,  false, true},
      {"no strike on 29",                       false, 0, 29, false, false},
      {"a strike on 2 or 0 is none either",     false, 2, 2,  false, false},
      {"no strike while a bolt shows",          true,  0, 1,  false, false},
      {"erased first, then struck anew",        true,  1, 1,  true,  true},
  };
  // clang-format on
  for (const BoltPassCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pc pc;
    auto demo = std::make_unique<DemoState>();
    demo->rain.fill(RainDrop{-30000, 199, kGreyRampFirst, 20, 0, Real6{}});
    std::array<std::uint8_t, kCollisionMaskBytes> mask{};
    // The bolt of an earlier pass, on the screen.
    for (std::int16_t y = 100; y < 110; ++y) demo->bolt.points[demo->bolt.count++] = {5, y};
    // A copy, because a strike replaces the list in the demo while the old points still have to be
    // looked up below.
    const BoltPointList old = demo->bolt;
    DrawBoltPoints(old, pc.vga.screen);
    // The flag is set apart from the pixels: the old bolt is drawn in each case, and an erase
    // clears it even when the flag says none shows.
    RainLoop loop{kFirstFrameCount, c.shownBefore};
    // Supplies the draws of a strike's own path, which follow the two scripted ones.
    Random strikes(3);
    // The script fixes the order as well as the values: first a draw below 10, then one below 30.
    testing::ScriptedRandom random(
        {testing::Below(10, c.eraseDraw), testing::Below(30, c.strikeDraw)}, &strikes);

    RainLoopPass(pc.vga.screen, random, *demo, mask, loop);

    EXPECT_TRUE(random.Finished()) << "both chances are drawn in every pass";
    // In the last case the erase clears the flag and the strike sets it again, so it ends true;
    // with an erase alone it ends false.
    EXPECT_EQ(loop.boltShown, c.struck || (c.shownBefore && !c.erased));
    // The points are compared only if the counts agree, and only up to the count, as entries
    // beyond it are not part of the bolt.
    const bool listChanged =
        demo->bolt.count != old.count ||
        !std::equal(old.points.begin(), old.points.begin() + old.count, demo->bolt.points.begin());
    EXPECT_EQ(listChanged, c.struck);
    // A new bolt may cross the old one. A shared pixel is then lit again after an erase, so the
    // check of the old points leaves it out.
    const auto inNewBolt = [&](BoltPoint p) {
      return c.struck &&
             std::find(demo->bolt.points.begin(), demo->bolt.points.begin() + demo->bolt.count,
                       p) != demo->bolt.points.begin() + demo->bolt.count;
    };
    if (c.struck) {
      ASSERT_GT(demo->bolt.count, 0);
      EXPECT_EQ(demo->bolt.points[0].y, 0) << "a strike starts in the top row";
      for (int i = 0; i < demo->bolt.count; ++i) {
        const BoltPoint p = demo->bolt.points[i];
        EXPECT_EQ(pc.vga.screen[p.y * kScreenWidth + p.x], kBoltColour) << "bolt point " << i;
      }
    }
    for (int i = 0; i < old.count; ++i) {
      const BoltPoint p = old.points[i];
      if (inNewBolt(p)) continue;
      // Without an erase the old pixels stay lit, even when a strike has replaced the list: a
      // strike draws its own points and clears none.
      EXPECT_EQ(pc.vga.screen[p.y * kScreenWidth + p.x], c.erased ? 0 : kBoltColour)
          << "old bolt point " << i;
    }
  }
}

}  // namespace
}  // namespace velquint
