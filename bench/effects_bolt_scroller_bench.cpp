// The cost of the rain loop's lightning and scroller work: a strike (trace and draw) with its
// erase, and one scroller step (eight shifts and redraws of the band).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "effects/lightning.h"
#include "effects/scroller.h"
#include "pc/random.h"

namespace velquint {
namespace {

void BM_StrikeAndEraseBolt(benchmark::State& state) {
  auto screen = std::make_unique<Screen>();
  BoltPointList list;
  Random random(1);
  std::size_t points = 0;
  std::size_t most = 0;
  for (auto _ : state) {
    StrikeBolt(list, *screen, random);
    EraseBoltPoints(list, *screen);
    points += list.count;
    most = std::max<std::size_t>(most, list.count);
  }
  state.counters["points_per_bolt"] =
      static_cast<double>(points) / static_cast<double>(state.iterations());
  state.counters["most_points"] = static_cast<double>(most);
}

void BM_ScrollerStep(benchmark::State& state) {
  auto screen = std::make_unique<Screen>();
  ScrollerState scroller;
  BuildWobbleTable(scroller);
  FetchScrollerFont(scroller);
  for (auto _ : state) {
    ScrollerStep(scroller, *screen);
    benchmark::DoNotOptimize(screen->data());
  }
}

BENCHMARK(BM_StrikeAndEraseBolt);
BENCHMARK(BM_ScrollerStep);

}  // namespace
}  // namespace velquint

BENCHMARK_MAIN();
