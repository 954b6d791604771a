// The whole run of the demo as one straight sequence, and the small keyboard and screen
// operations it owns.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "demo/title_cards.h"
#include "effects/collision_mask.h"
#include "effects/lightning.h"
#include "effects/rain_drops.h"
#include "effects/scroller.h"
#include "pc/vga.h"

namespace velquint {

struct Pc;
class ModulePlayer;

// The lines printed after the graphics.
inline constexpr std::array<std::string_view, 3> kCreditLines = {
    "Coded By Dorvalin For KaLiDoRe 95 - The First Ever Ostrani Party!",
    "GREAT Music By Pelto & Sarvonek.",
    "C'ya All At The Next Compo...",
};

// Exit code of a failed allocation (out of memory).
inline constexpr int kOutOfMemoryExitCode = 203;

// Every table the run works on, taken once at start-up and held to the end.
struct DemoState {
  PaletteBuffer savedPalette{};
  PaletteBuffer scenePalette{};
  GlyphTable glyphs{};
  RainDrops rain{};
  BoltPointList bolt{};
  ScrollerState scroller{};
};

inline constexpr std::uint16_t kFirstFrameCount = 10;

// The rain loop's own state: `FrameCounter` and `BoltShown`.
struct RainLoop {
  std::uint16_t frameCounter = kFirstFrameCount;
  bool boltShown = false;
};

// One pass of the rain loop up to its pacing: drops, every 13th pass the scroller, then the
// random erase and strike of a bolt, and the counter's wrap at 65,000.
void RainLoopPass(Screen& screen, RandomSource& random, DemoState& demo, CollisionMask mask,
                  RainLoop& loop);

// Asks DOS whether a character is waiting; does not take it.
bool KeyAvailable(Pc& pc);
// Waits for a character and takes it without echo; for an extended key, its leading 0.
std::uint8_t ReadKeyNoEcho(Pc& pc);
void ClearScreen(Screen& screen);

// Ends only by ending the program (ProgramExit), with code 0 on the normal path.
[[noreturn]] void DemoMain(Pc& pc, ModulePlayer& player);

// The whole program as a front end's main() runs it: the module player's own start-up, then
// DemoMain. Returns the code the program ended with.
int RunDemo(Pc& pc, ModulePlayer& player);

}  // namespace velquint
