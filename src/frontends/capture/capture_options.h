// The capture's command line: what a run is asked to do, the parser that reads it, and when
// --stop-at ends the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "frontends/common/command_line.h"
#include "frontends/common/picture_geometry.h"

namespace velquint {

struct VideoFormat;

enum class FrameFormat { kPng, kRaw, kNone };
enum class FrameTiming { kRefresh, kWait };

// The video's picture: a size both modes are scaled to, sharp then smooth as the window does
// (4:3 as large as fits, centred between black bars when the size has another shape), or the
// graphics mode's own 320x200 with its 4:3 shape in the sample aspect ratio.
struct VideoSize {
  bool native = false;
  PictureSize size{960, 720};
};

struct CaptureOptions {
  std::filesystem::path outDir;
  bool force = false;  // an earlier capture's files in DIR are removed, an existing video replaced
  std::optional<std::uint64_t> seed;
  std::optional<std::uint32_t> keyAfterPasses;
  std::optional<std::int64_t> keyAtMs;
  std::optional<std::int64_t> stopAtMs;  // unset: kDefaultStopMs, or the end of a scripted run
  FrameFormat frames = FrameFormat::kPng;
  FrameTiming framesOn = FrameTiming::kRefresh;
  std::uint32_t every = 1;
  std::uint32_t fps = 70;
  bool blend = false;  // each frame the mix of the refreshes shown during it  // frames a second of
                       // virtual time, when frames follow the refresh
  bool trace = false;
  bool wav = false;                            // DIR/music.wav
  std::optional<std::filesystem::path> video;  // frames and music through ffmpeg
  VideoSize videoSize;
  bool lossless = false;
  bool archive = false;  // the archive's master: FFV1 and FLAC
  // The video's format, from its name, --lossless and --archive; null for a name no format has
  // (refused).
  const VideoFormat* videoFormat = nullptr;
  std::optional<int> crf;             // H.264's quality; unset: the encoder's default
  std::optional<std::string> preset;  // x264's speed against size; unset: the default
  // A still: the picture shown at this time, into `stillPath`, and no folder; the run ends there.
  std::optional<std::int64_t> stillMs;
  std::filesystem::path stillPath;
  std::optional<double> loudnessLufs;  // the video's sound turned to this loudness
  std::int64_t holdMs = 0;   // the last screen kept in the recording after the demo's exit
  bool quiet = false;        // no progress on standard error
  bool noSoundCard = false;  // the machine without its card: the demo's 1995 ending
};

// What the capture's messages start with.
inline constexpr std::string_view kCaptureProgramName = "velquint-capture";
// Without a scripted key, a run ends here.
inline constexpr std::int64_t kDefaultStopMs = 120000;
// The exit code of a run that --stop-at ended.
inline constexpr int kStoppedExitCode = 124;
// The exit code of a capture that could not write a file (the first failure is reported).
inline constexpr int kWriteFailedExitCode = kOutputFailedExitCode;

// When --stop-at ends the run: its own value, the default without a scripted key, or none (a
// scripted run ends by its key).
std::optional<std::int64_t> StopMs(const CaptureOptions& options);

// The options, each taken and all going together; or the code to exit with at once (--help and
// --version on `out`, 3 when that write failed; a command line it cannot take on `err`).
std::variant<CaptureOptions, int> ParseCaptureOptions(std::span<const std::string_view> args,
                                                      std::ostream& out, std::ostream& err);

// A run the options ask for that cannot be made here (no ffmpeg, a folder it cannot take),
// reported on `err` as a command line the capture cannot take is; returns that exit code.
int RefuseCaptureRun(std::string_view message, std::ostream& err);

}  // namespace velquint
