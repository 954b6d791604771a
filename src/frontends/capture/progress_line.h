// The capture's progress line on standard error: virtual time, share of the run, frames, speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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

// The text to print: "velquint-capture: 12.5 s of 120.0 s (10%), 875 frames, 9.8x real time".
std::string ProgressLine(const ProgressFigures& figures, ProgressForm form);

}  // namespace velquint
