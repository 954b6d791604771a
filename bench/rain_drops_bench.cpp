// One StepRainDrops of all 100 drops over the logo, as each rain pass runs it.
#include <benchmark/benchmark.h>

#include <memory>

#include "effects/collision_mask.h"
#include "effects/rain_drops.h"

namespace velquint {
namespace {

void StepAllRainDrops(benchmark::State& state) {
  auto screen = std::make_unique<Screen>();
  std::array<std::uint8_t, kCollisionMaskBytes> storage{};
  const CollisionMask mask{storage};
  Random random(1);
  RainDrops drops{};
  InitRainDrops(drops, random);
  ClearCollisionMask(mask);
  DrawLogo(*screen, mask, kLogoX, kLogoY);
  // Past the first falls, so that bounces and restarts come at their usual rate.
  for (int i = 0; i < 2000; ++i) StepRainDrops(drops, *screen, mask, random);
  for (auto _ : state) {
    StepRainDrops(drops, *screen, mask, random);
    benchmark::DoNotOptimize(screen->data());
  }
  state.counters["drops_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kRainDropCount, benchmark::Counter::kIsRate);
}
BENCHMARK(StepAllRainDrops);

}  // namespace
}  // namespace velquint

BENCHMARK_MAIN();
