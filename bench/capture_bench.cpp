// How many times faster than real time the capture records 60 s of the demo, with its song.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontends/capture/capture.h"
#include "frontends/capture/capture_audio.h"
#include "frontends/capture/capture_folder.h"
#include "support/scratch_folder.h"

namespace velquint {
namespace {

constexpr std::int64_t kVirtualMs = 60000;

// Runs in a folder of its own holding the song the build made next to this program.
void CaptureSixtySeconds(benchmark::State& state, FrameFormat frames, bool wav) {
  const testing::ScratchFolder dir;
  const testing::CurrentFolder current(dir.path());
  CaptureOptions options;
  options.outDir = dir.path() / "out";
  options.seed = 1;
  options.stopAtMs = kVirtualMs;
  options.frames = frames;
  options.wav = wav;
  options.force = true;  // each round replaces the last one's files
  options.quiet = true;
  for (auto _ : state) {
    std::string error;
    std::vector<std::string> notes;
    CaptureFolderLock lock;
    if (!PrepareCaptureFolder(options, lock, error, notes)) state.SkipWithError(error.c_str());
    WriteFailure failure;
    CaptureMusic music(options, failure);
    benchmark::DoNotOptimize(RunCapture(options, music));
  }
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kVirtualMs / 1000.0, benchmark::Counter::kIsRate);
}

void BM_CaptureNoFrames(benchmark::State& state) {
  CaptureSixtySeconds(state, FrameFormat::kNone, false);
}
void BM_CaptureNoFramesWithWav(benchmark::State& state) {
  CaptureSixtySeconds(state, FrameFormat::kNone, true);
}
void BM_CapturePngFrames(benchmark::State& state) {
  CaptureSixtySeconds(state, FrameFormat::kPng, false);
}

BENCHMARK(BM_CaptureNoFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureNoFramesWithWav)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CapturePngFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace velquint

BENCHMARK_MAIN();
