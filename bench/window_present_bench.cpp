// The cost of one present of the window: the picture rendered to DAC indexes, coloured through
// the DAC, uploaded, prescaled and scaled to the window. Needs a display; bench/window_cpu_share.sh
// runs it in Xvfb with a 1600x1200 desktop, where the window opens at 1280x960.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "frontends/sdl/renderer_probe.h"
#include "frontends/sdl/window.h"
#include "pc/pc.h"

namespace velquint {
namespace {

void Present(benchmark::State& state, std::uint8_t mode) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display");
    return;
  }
  {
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
      // A different picture each time, so every present is a full one.
      pc.vga.screen[0] = ++changing;
      pc.vga.text[0].character = static_cast<std::uint8_t>('A' + changing % 26);
      at += Milliseconds(14);
      benchmark::DoNotOptimize(window.Present(pc.vga, at));
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(1), &width, &height);
    state.counters["window_width"] = width;
    state.counters["window_height"] = height;
  }
  SDL_Quit();
}

void BM_PresentGraphicsMode(benchmark::State& state) {
  Present(state, kGraphicsMode);
}
void BM_PresentTextMode(benchmark::State& state) {
  Present(state, kTextMode);
}

// Process CPU time: a software OpenGL driver draws on threads of its own.
BENCHMARK(BM_PresentTextMode)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PresentGraphicsMode)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace velquint

int main(int argc, char** argv) {
  velquint::RunRendererProbeIfAsked();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
