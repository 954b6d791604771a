// velquint-capture: the demo on the virtual clock, recorded as frames and a trace, much faster
// than real time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace velquint {

class ModulePlayer;
class OfflineOutput;

enum class FrameFormat { kPng, kRaw, kNone };
enum class FrameTiming { kRefresh, kWait };

struct CaptureOptions {
  std::filesystem::path outDir;
  std::optional<std::uint64_t> seed;
  std::optional<std::uint32_t> keyAfterPasses;
  std::optional<std::int64_t> keyAtMs;
  std::int64_t stopAtMs = 120000;
  FrameFormat frames = FrameFormat::kPng;
  FrameTiming framesOn = FrameTiming::kRefresh;
  std::uint32_t every = 1;
  bool trace = false;
  bool wav = false;                            // DIR/music.wav
  std::optional<std::filesystem::path> video;  // frames and music through ffmpeg
};

// The exit code of a run that --stop-at ended.
inline constexpr int kStoppedExitCode = 124;
// The options, with DIR made; or the code to exit with at once (--help and --version on `out`,
// a command line it cannot take on `err`).
std::variant<CaptureOptions, int> ParseCaptureOptions(std::span<const std::string_view> args,
                                                      std::ostream& out, std::ostream& err);

// Creates the output folder (and frames/) and checks it can be written; false with a message.
bool PrepareCaptureFolder(const CaptureOptions& options, std::string& error);

// Runs the whole demo with `player`; returns its exit code. With `music`, the player's offline
// output is mixed up to the virtual time at every frame and wait.
int RunCapture(const CaptureOptions& options, ModulePlayer& player, OfflineOutput* music = nullptr);

}  // namespace velquint
