// The cost of one present of the window: the picture rendered to DAC indexes, compared with the
// last, coloured through the DAC and scaled to the window, by the GPU or (on the CPU path) only
// where it changed. Three pictures: the text screen and the graphics screen with one character
// or pixel changed, and a fade step, which changes every colour. Needs a display;
// bench/window_cpu_share.sh runs it in Xvfb with a 1600x1200 desktop, where the window opens at
// 1280x960.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "frontends/sdl/renderer_probe.h"
#include "frontends/sdl/window.h"
#include "pc/pc.h"

namespace velquint {
namespace {

enum class Change { kOnePlace, kEveryColour };

void Present(benchmark::State& state, std::uint8_t mode, Change change) {
  Pc pc;
  SdlWindow window(pc);
  pc.display = &window;
  SetVideoMode(pc, mode);
  for (int i = 0; i < kScreenBytes; ++i) pc.vga.screen[i] = static_cast<std::uint8_t>(i * 7);
  for (int i = 0; i < kTextColumns * kTextRows; ++i) {
    pc.vga.text[i] = {static_cast<std::uint8_t>(0x41 + i % 58), static_cast<std::uint8_t>(0x1F)};
  }
  std::uint8_t changing = 0;
  PcTime at{};
  for (auto _ : state) {
    ++changing;
    if (change == Change::kOnePlace) {
      pc.vga.screen[0] = changing;
      pc.vga.text[0].character = static_cast<std::uint8_t>('A' + changing % 26);
    } else {
      for (auto& c : pc.vga.dac.entries) c = static_cast<std::uint8_t>((c + 1) % 64);
    }
    at += Milliseconds(14);
    benchmark::DoNotOptimize(window.Present(pc.vga, at));
  }
}

void BM_PresentTextMode(benchmark::State& state) {
  Present(state, kTextMode, Change::kOnePlace);
}
void BM_PresentGraphicsMode(benchmark::State& state) {
  Present(state, kGraphicsMode, Change::kOnePlace);
}
void BM_PresentGraphicsFade(benchmark::State& state) {
  Present(state, kGraphicsMode, Change::kEveryColour);
}

// Process CPU time: a software OpenGL driver draws on threads of its own.
BENCHMARK(BM_PresentTextMode)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PresentGraphicsMode)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PresentGraphicsFade)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace velquint

int main(int argc, char** argv) {
  velquint::RunRendererProbeIfAsked();
  benchmark::Initialize(&argc, argv);
  // One connection to the display for every run of every benchmark.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window_present_bench: no display: %s\n", SDL_GetError());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
}
