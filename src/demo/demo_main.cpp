/*
 * Runs the demo from start-up through the title cards and logo to the rain loop, then the credits.
 * One DemoState holds the tables the stages share, while the collision mask is allocated
 * separately and passed to the logo drawing and then the rain. Cards and logo are drawn while
 * their palette entries are black, so the fades reveal them. The run ends in a ProgramExit, which
 * RunDemo turns into a return code.
 */
#include "demo/demo_main.h"

#include <array>
#include <iostream>
#include <memory>
#include <string_view>

#include "assets/scene_palette.h"
#include "assets/title_font.h"
#include "demo/screen_palette.h"
#include "demo/title_cards.h"
#include "effects/collision_mask.h"
#include "effects/lightning.h"
#include "effects/rain_drops.h"
#include "effects/scroller.h"
#include "music/module_player.h"
#include "music/start_music.h"
#include "pc/pc.h"

namespace velquint {
namespace {

constexpr std::uint8_t kLastEntry = 255;

// Fade times are per step, not per fade: 64 steps of 20 ms take about 1.3 s.
constexpr std::uint8_t kTitlePrepareFadeMs = 20;
constexpr std::uint8_t kTitleFadeMs = 30;
constexpr std::uint8_t kTitleFlashMs = 60;
constexpr std::uint32_t kAfterFlashMs = 80;
constexpr std::uint8_t kLogoFadeOutMs = 30;
constexpr std::uint8_t kLogoFadeInMs = 25;
constexpr std::uint8_t kFinalFadeOutMs = 25;
constexpr std::uint8_t kCreditsFadeInMs = 40;

// A multiple of 13 (5000 x 13), so the scroller's rhythm carries on evenly across the wrap, and
// below the 16-bit limit.
constexpr std::uint16_t kFrameCounterWrap = 65000;
constexpr std::uint16_t kScrollerEveryFrames = 13;
constexpr std::uint32_t kEraseChance = 10;
constexpr std::uint32_t kStrikeChance = 30;

}  // namespace

bool KeyAvailable(Pc& pc) {
  return DosCheckInputStatus(pc) == 0xFF;
}

std::uint8_t ReadKeyNoEcho(Pc& pc) {
  return DosDirectConsoleInput(pc);
}

void ClearScreen(Screen& screen) {
  screen.fill(0);
}

void RainLoopPass(Screen& screen, RandomSource& random, DemoState& demo, CollisionMask mask,
                  RainLoop& loop) {
  ++loop.frameCounter;
  StepRainDrops(demo.rain, screen, mask, random);
  if (loop.frameCounter % kScrollerEveryFrames == 0) ScrollerStep(demo.scroller, screen);
  if (random.Below(kEraseChance) == 1) {
    EraseBoltPoints(demo.bolt, screen);
    loop.boltShown = false;
  }
  // The random draw comes first, so it is taken even while a bolt is shown; swapping the tests
  // would change the random sequence.
  if (random.Below(kStrikeChance) == 1 && !loop.boltShown) {
    StrikeBolt(demo.bolt, screen, random);
    loop.boltShown = true;
  }
  if (loop.frameCounter == kFrameCounterWrap) loop.frameCounter = 0;
}

void DemoMain(Pc& pc, ModulePlayer& player) {
  auto demo = std::make_unique<DemoState>();
  Screen& screen = pc.vga.screen;

  // Start-up, still in text mode.
  StartMusic(pc, player);
  // Must come before the scene palette is loaded: these are the colours the credits fade in to.
  for (int i = 0; i < kPaletteEntries; ++i) {
    GetDacEntry(pc, static_cast<std::uint8_t>(i), demo->savedPalette[i * 3],
                demo->savedPalette[i * 3 + 1], demo->savedPalette[i * 3 + 2]);
  }
  SetVideoMode(pc, kGraphicsMode);
  const std::span<std::uint8_t> maskStorage = Allocate(pc.heap, kCollisionMaskBytes);
  if (maskStorage.empty()) {
    std::cerr << pc.programName << ": out of memory for the collision mask\n";
    Exit(pc, kOutOfMemoryExitCode);
  }
  const CollisionMask mask = maskStorage.first<kCollisionMaskBytes>();
  Randomize(pc);
  InitRainDrops(demo->rain, pc.random);
  ClearCollisionMask(mask);
  LoadScenePalette(pc, demo->scenePalette);
  LoadTitleFont(demo->glyphs, BuiltInTitleFont());
  BuildWobbleTable(demo->scroller);
  FetchScrollerFont(demo->scroller);

  // Title cards.
  FadeOut(pc, demo->scenePalette, kLetterFirstEntry, kLetterLastEntry, kTitlePrepareFadeMs);
  // The letter entries are black at the top of each round, and the screen is cleared only after
  // they are black again.
  for (const TitleCard& card : TitleCards()) {
    DrawTitleCard(screen, demo->glyphs, card);
    FadeIn(pc, demo->scenePalette, kLetterFirstEntry, kLetterLastEntry, kTitleFadeMs);
    StrikeLightning(pc, demo->bolt, kTitleFlashMs);
    Delay(pc, kAfterFlashMs);
    FadeOut(pc, demo->scenePalette, kLetterFirstEntry, kLetterLastEntry, kTitleFadeMs);
    ClearScreen(screen);
  }

  // Logo.
  FadeOut(pc, demo->scenePalette, 0, kLogoLastEntry, kLogoFadeOutMs);
  DrawLogo(screen, mask, kLogoX, kLogoY);
  FadeIn(pc, demo->scenePalette, 0, kLogoLastEntry, kLogoFadeInMs);

  // Rain loop.
  demo->bolt.count = 0;
  // Index 0 is the text's length byte, so the first character is at 1.
  demo->scroller.scrollTextIndex = 1;
  // Counting on from 10, the third pass reaches 13 and is the first to move the scroller.
  RainLoop loop{kFirstFrameCount, false};
  for (;;) {
    RainLoopPass(screen, pc.random, *demo, mask, loop);
    PaceRainPass(pc);
    if (KeyAvailable(pc)) break;
  }

  // Shutdown.
  FadeOut(pc, demo->scenePalette, 0, kLastEntry, kFinalFadeOutMs);
  // KeyAvailable left the key waiting; this takes it.
  ReadKeyNoEcho(pc);
  SetVideoMode(pc, kTextMode);
  for (std::string_view line : kCreditLines) WriteLine(pc, line);
  FadeIn(pc, demo->savedPalette, 0, kLastEntry, kCreditsFadeInMs);
  StopMusic(player);
  Exit(pc, 0);
}

// DemoMain never returns, so the result always comes from the catch; an exit during InitPlayer is
// caught too.
int RunDemo(Pc& pc, ModulePlayer& player) {
  try {
    player.InitPlayer(pc);
    DemoMain(pc, player);
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace velquint
