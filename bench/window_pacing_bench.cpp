// How steadily the window presents during the rain: the rain loop runs on the real clock for
// 10 s in a window and the time of every present is kept. Needs a display;
// bench/window_cpu_share.sh runs it in Xvfb, whose refresh the window takes as 60 Hz. With the
// display's sync (argument 0) the presents keep that refresh; with the demo's (--sync demo,
// argument 1) each of the demo's 70 refreshes a second is presented once, and `on_time_pct`
// counts the presents that began within 2 ms of their own refresh's time.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontends/sdl/renderer_probe.h"
#include "frontends/sdl/window.h"
#include "pc/pc.h"
#include "rain_scene.h"

namespace velquint {
namespace {

constexpr PcTime kRainTime = Milliseconds(10'000);
constexpr double kIntervalToleranceMs = 2.0;

// Forwards to the window and notes when each picture was handed over.
class TimedDisplay final : public Display {
 public:
  TimedDisplay(SdlWindow& window, Clock& clock) : window_(window), clock_(clock) {}
  PcTime NextFrameAt(PcTime now) const override { return window_.NextFrameAt(now); }
  void ModeChanged(const Vga& vga) override { window_.ModeChanged(vga); }
  void ShowFrame(const Vga& vga, PcTime at) override {
    const std::uint64_t before = window_.PresentCount();
    window_.ShowFrame(vga, at);
    if (window_.PresentCount() != before) {
      presents.push_back(clock_.Now());
      begun.push_back(at);
    }
  }
  std::vector<PcTime> presents;  // when each present returned
  std::vector<PcTime> begun;     // and when it began

 private:
  SdlWindow& window_;
  Clock& clock_;
};

void BM_RainPresents(benchmark::State& state) {
  const bool demoSync = state.range(0) != 0;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display");
    return;
  }
  std::vector<double> intervalsMs;
  std::vector<std::uint64_t> refreshesShown;
  std::size_t onRefresh = 0;
  double presentsPerSecond = 0;
  for (auto _ : state) {
    Pc pc;
    RealClock clock;
    pc.clock = &clock;
    WindowSettings settings;
    settings.sync = demoSync ? PresentSync::kDemo : PresentSync::kDisplay;
    SdlWindow window(pc, settings);
    TimedDisplay display(window, clock);
    pc.display = &display;
    pc.input = &window;
    RainScene rain(pc);
    pc.time = clock.Now();
    const PcTime end = pc.time + kRainTime;
    while (pc.time < end) {
      rain.Pass();
      PaceRainPass(pc);
    }
    const auto& times = display.presents;
    for (const PcTime at : display.begun) {
      const PcTime late = at - RefreshTime(RefreshesAt(at));
      onRefresh += ToMilliseconds(late) <= kIntervalToleranceMs ? 1 : 0;
      refreshesShown.push_back(RefreshesAt(at));
    }
    for (std::size_t i = 1; i < times.size(); ++i) {
      intervalsMs.push_back(ToMilliseconds(times[i] - times[i - 1]));
    }
    presentsPerSecond = static_cast<double>(intervalsMs.size()) /
                        (ToMilliseconds(times.back() - times.front()) / 1000.0);
  }
  SDL_Quit();
  if (intervalsMs.empty()) return;
  const double periodMs = demoSync ? 1000.0 / static_cast<double>(kVgaRefreshHz) : 1000.0 / 60;
  const auto onTime = std::count_if(intervalsMs.begin(), intervalsMs.end(), [&](double ms) {
    return std::abs(ms - periodMs) <= kIntervalToleranceMs;
  });
  std::sort(intervalsMs.begin(), intervalsMs.end());
  state.counters["presents_per_s"] = presentsPerSecond;
  state.counters["within_2ms_pct"] =
      100.0 * static_cast<double>(onTime) / static_cast<double>(intervalsMs.size());
  state.counters["median_ms"] = intervalsMs[intervalsMs.size() / 2];
  if (demoSync) {
    // Each refresh once: the refreshes shown, one after another with none twice.
    std::size_t skipped = 0;
    std::size_t twice = 0;
    for (std::size_t i = 1; i < refreshesShown.size(); ++i) {
      if (refreshesShown[i] == refreshesShown[i - 1]) ++twice;
      if (refreshesShown[i] > refreshesShown[i - 1] + 1) {
        skipped += refreshesShown[i] - refreshesShown[i - 1] - 1;
      }
    }
    state.counters["on_time_pct"] =
        100.0 * static_cast<double>(onRefresh) / static_cast<double>(refreshesShown.size());
    state.counters["refreshes_skipped"] = static_cast<double>(skipped);
    state.counters["refreshes_twice"] = static_cast<double>(twice);
  }
  state.counters["shortest_ms"] = intervalsMs.front();
  state.counters["longest_ms"] = intervalsMs.back();
}

BENCHMARK(BM_RainPresents)
    ->ArgName("demo_sync")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace velquint

int main(int argc, char** argv) {
  velquint::RunRendererProbeIfAsked();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
