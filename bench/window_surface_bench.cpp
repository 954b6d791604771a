// The window's own work for one picture of the rain on the CPU path: the picture compared with
// the last, the changed places coloured, rescaled and handed over, in SDL's dummy video driver
// (a window surface in memory, no X server), so only velquint's part is timed.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "frontends/common/frame_picture.h"
#include "frontends/sdl/surface_presenter.h"
#include "rain_scene.h"

namespace velquint {
namespace {

// Rain passes per picture at 150 passes a second and 60 pictures.
constexpr int kPassesPerPicture = 150 / 60;

void PresentRain(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  const int width = static_cast<int>(state.range(0));
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, width * 3 / 4, 0);
  {
    Pc pc;
    RainScene rain(pc);
    for (int i = 0; i < 1500; ++i) rain.Pass();  // the drops spread over the screen
    SurfacePresenter presenter(window, kTextPicturePixels);
    // As the window does: the picture the Screen makes, taken before the present.
    auto picture = std::make_unique<FramePicture>();
    RenderFramePicture(pc.vga, 0, *picture);
    presenter.Present(*picture, pc.vga.dac.entries, true);
    double areas = 0;
    for (auto _ : state) {
      state.PauseTiming();
      for (int i = 0; i < kPassesPerPicture; ++i) rain.Pass();
      RenderFramePicture(pc.vga, 0, *picture);
      state.ResumeTiming();
      benchmark::DoNotOptimize(presenter.Present(*picture, pc.vga.dac.entries, false));
      areas += static_cast<double>(presenter.HandedOverAreas());
    }
    state.counters["areas"] = areas / static_cast<double>(state.iterations());
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}

BENCHMARK(PresentRain)->Arg(640)->Arg(960)->Arg(1280)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velquint

BENCHMARK_MAIN();
