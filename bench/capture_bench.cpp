// How many times faster than real time the capture records 60 s of the demo.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "frontends/capture/capture.h"
#include "music/silent_player.h"

namespace velquint {
namespace {

constexpr std::int64_t kVirtualMs = 60000;

void CaptureSixtySeconds(benchmark::State& state, FrameFormat frames) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velquint-bench-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(pattern.data());
  CaptureOptions options;
  options.outDir = dir;
  options.seed = 1;
  options.stopAtMs = kVirtualMs;
  options.frames = frames;
  std::string error;
  if (!PrepareCaptureFolder(options, error)) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    SilentPlayer player;
    benchmark::DoNotOptimize(RunCapture(options, player));
  }
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kVirtualMs / 1000.0, benchmark::Counter::kIsRate);
  std::filesystem::remove_all(dir);
}

void BM_CaptureNoFrames(benchmark::State& state) { CaptureSixtySeconds(state, FrameFormat::kNone); }
void BM_CapturePngFrames(benchmark::State& state) { CaptureSixtySeconds(state, FrameFormat::kPng); }

BENCHMARK(BM_CaptureNoFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CapturePngFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace velquint

BENCHMARK_MAIN();
