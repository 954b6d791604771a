// How many times faster than real time the libxmp player mixes the project's song, as the
// capture's --wav does: offline, 45,454 Hz, stereo, 8-bit; and what loading the song costs, as
// it is and with 1 GiB of zeros after it (a sparse file), which the player never reads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "music/offline_output.h"
#include "music/xmp_player.h"
#include "pc/pc.h"

namespace velquint {
namespace {

constexpr std::int64_t kMusicMs = 10000;

std::vector<std::uint8_t> BuiltSong() {
  std::ifstream in(std::filesystem::path(VELQUINT_BENCH_BINARY_DIR) / "velquint.dat",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A player on an offline output whose mix goes nowhere, playing the song.
struct Playing {
  Pc pc;
  std::ostringstream console;
  std::uint64_t bytes = 0;
  OfflineOutput output{[this](std::span<const std::uint8_t> b) { bytes += b.size(); }};
  XmpPlayer player{output};

  bool Start(benchmark::State& state) {
    pc.console.out = &console;
    player.InitPlayer(pc);
    std::string why;
    if (!player.LoadSongData(BuiltSong(), why)) {
      state.SkipWithError(("no song: " + why).c_str());
      return false;
    }
    player.PrepareBuffers(pc);
    player.DetectSoundCard(pc, 1);
    player.SetLoopSong(true);
    bool stereo = true;
    bool sixteenBit = false;
    return player.StartPlayback(stereo, sixteenBit, false);
  }
};

void BM_MixTenSecondsOffline(benchmark::State& state) {
  Playing playing;
  if (!playing.Start(state)) return;
  PcTime until{};
  for (auto _ : state) {
    until += Milliseconds(kMusicMs);
    playing.output.RenderUntil(until);
  }
  benchmark::DoNotOptimize(playing.bytes);
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kMusicMs / 1000.0, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_MixTenSecondsOffline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadSong(benchmark::State& state) {
  const bool withTail = state.range(0) != 0;
  std::string pattern = (std::filesystem::temp_directory_path() / "velquint-bench-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  const std::vector<std::uint8_t> song = BuiltSong();
  {
    std::ofstream out(folder / "velquint.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(song.data()),
              static_cast<std::streamsize>(song.size()));
  }
  if (withTail) std::filesystem::resize_file(folder / "velquint.dat", song.size() + (1u << 30));
  Pc pc;
  pc.fileFolders = {folder};
  std::ostringstream console;
  pc.console.out = &console;
  OfflineOutput output{nullptr};
  XmpPlayer player{output};
  player.InitPlayer(pc);
  for (auto _ : state) {
    if (!player.LoadSong(pc, "velquint.dat")) state.SkipWithError("the song was refused");
    player.FreeSong();
  }
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_LoadSong)->ArgName("one_GiB_tail")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velquint

BENCHMARK_MAIN();
