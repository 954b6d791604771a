// The capture's progress line on standard error: virtual time, share of the run, frames, speed;
// and when it is shown.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/capture/capture_options.h"
#include "pc/pc_time.h"

namespace velquint {

struct ProgressFigures {
  double virtualMs = 0;
  double wallSeconds = 0;  // since the run began
  std::size_t frames = 0;
  std::optional<std::int64_t> endMs;  // the stop, or the scripted key when the run ends by it
  bool endIsKey = false;
  std::uint32_t pass = 0;
  std::uint32_t passes = 0;  // the pass the key comes after; 0: none
};

// On a terminal the line is rewritten in place, and broken only when it is the last; in a log
// each one is a line of its own.
enum class ProgressForm { kTerminal, kTerminalLast, kLog };

// Takes the line off a terminal, before another line is shown there.
inline constexpr char kClearProgress[] = "\r\033[K";

// The text to print: "velquint-capture: 12.5 s of 120.0 s (10%), 875 frames, 9.8x real time",
// then "; " and `end` when there is one (the music's loudness, on the last line).
std::string ProgressLine(const ProgressFigures& figures, ProgressForm form,
                         std::string_view end = {});

// The progress of the run on standard error: on a terminal at once and every quarter second, in
// a log only when the run has lasted a while, and then every ten seconds.
class CaptureProgress {
 public:
  explicit CaptureProgress(const CaptureOptions& options);

  void Update(PcTime now, std::uint32_t pass, std::size_t frames);
  // Before the demo prints a line on the same terminal: the line goes, to come back later.
  void Clear();
  // The last line, ending with `end` (the music's loudness) when there is one.
  void Done(PcTime now, std::uint32_t pass, std::size_t frames, std::string_view end = {});

 private:
  ProgressFigures Figures(PcTime now, std::uint32_t pass, std::size_t frames,
                          std::chrono::steady_clock::time_point wall) const;
  void Show(const ProgressFigures& figures, bool last, std::string_view end = {});

  bool enabled_;
  bool terminal_;
  bool sharesTerminal_;
  std::optional<std::int64_t> endMs_;
  bool endIsKey_;
  std::uint32_t passes_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point next_;
  bool shown_ = false;
};

}  // namespace velquint
