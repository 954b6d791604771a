// The rain scene as the demo shows it, for the window's benchmarks: the scene palette, the logo,
// the drops, the scroller and the bolts, one pass at a time (no title cards first).
#pragma once

#include <memory>

#include "demo/demo_main.h"
#include "demo/screen_palette.h"
#include "pc/heap.h"
#include "pc/pc.h"

namespace velquint {

struct RainScene {
  // Switches `pc` to the graphics mode and draws the scene's first picture.
  explicit RainScene(Pc& pc) : pc(pc) {
    SetVideoMode(pc, kGraphicsMode);
    ClearCollisionMask(mask);
    InitRainDrops(demo->rain, pc.random);
    LoadScenePalette(pc, demo->scenePalette);
    BuildWobbleTable(demo->scroller);
    FetchScrollerFont(demo->scroller);
    DrawLogo(pc.vga.screen, mask, kLogoX, kLogoY);
  }
  // One pass of the rain loop, without its pacing.
  void Pass() { RainLoopPass(pc.vga.screen, pc.random, *demo, mask, loop); }

  Pc& pc;
  std::unique_ptr<DemoState> demo = std::make_unique<DemoState>();
  CollisionMask mask = Allocate(pc.heap, kCollisionMaskBytes).first<kCollisionMaskBytes>();
  RainLoop loop;
};

}  // namespace velquint
