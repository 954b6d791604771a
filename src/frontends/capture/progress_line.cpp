/*
 * Formats and prints the capture's status line on standard error. CaptureProgress paces it by the
 * wall clock, while the position it reports is virtual time; the ratio of the two is the speed.
 * Update drops calls made before next_, Clear takes a standing line away and Done writes the
 * closing one. shown_ links them: Show sets it when it leaves an unbroken line on the terminal.
 */
#include "frontends/capture/progress_line.h"

#include <algorithm>
#include <cstdio>

#include "frontends/common/platform.h"

namespace velquint {
namespace {

// How often the progress line changes: in place on a terminal, a line of its own otherwise.
constexpr auto kTerminalProgressInterval = std::chrono::milliseconds(250);
constexpr auto kLogProgressInterval = std::chrono::seconds(10);

}  // namespace

std::string ProgressLine(const ProgressFigures& f, ProgressForm form, std::string_view end) {
  const double seconds = f.virtualMs / 1000.0;
  char text[160];
  int n = std::snprintf(text, sizeof text, "velquint-capture: %.1f s", seconds);
  // An end of 0 counts as none, which also keeps it out of the division below.
  if (f.endMs && *f.endMs > 0) {
    const double endSeconds = static_cast<double>(*f.endMs) / 1000.0;
    const double share = std::min(100.0, 100.0 * f.virtualMs / static_cast<double>(*f.endMs));
    if (f.endIsKey && share >= 100.0) {
      // The run goes on past its key, through the fades and the credits.
      n += std::snprintf(text + n, sizeof text - n, " (the key pressed at %.1f s)", endSeconds);
    } else if (f.endIsKey) {
      n += std::snprintf(text + n, sizeof text - n, " (%.0f%% of the way to the key at %.1f s)",
                         share, endSeconds);
    } else {
      n += std::snprintf(text + n, sizeof text - n, " of %.1f s (%.0f%%)", endSeconds, share);
    }
  } else if (f.passes > 0) {
    n += std::snprintf(text + n, sizeof text - n, ", rain pass %u of %u", f.pass, f.passes);
  }
  n += std::snprintf(text + n, sizeof text - n, ", %zu frames", f.frames);
  if (f.wallSeconds > 0) {
    std::snprintf(text + n, sizeof text - n, ", %.1fx real time", seconds / f.wallSeconds);
  }
  // The end text joins the string and not the buffer, so the 160 bytes do not limit its length.
  const std::string line = end.empty() ? text : text + ("; " + std::string(end));
  switch (form) {
    case ProgressForm::kTerminal:
      // Erasing after the text removes the tail of a longer earlier line without blanking the
      // whole line first.
      return "\r" + line + "\033[K";
    case ProgressForm::kTerminalLast:
      return "\r" + line + "\033[K\n";
    case ProgressForm::kLog:
      break;
  }
  return line + '\n';
}

// A stop time is preferred as the end to measure against; the scripted key counts only when there
// is no stop. next_ is built from terminal_ and started_, so it must stay declared after them.
CaptureProgress::CaptureProgress(const CaptureOptions& options)
    : enabled_(!options.quiet),
      terminal_(IsTerminal(kStandardError)),
      sharesTerminal_(terminal_ && IsTerminal(kStandardOutput)),
      endMs_(StopMs(options) ? StopMs(options) : options.keyAtMs),
      endIsKey_(!StopMs(options) && options.keyAtMs),
      passes_(options.keyAfterPasses.value_or(0)),
      started_(std::chrono::steady_clock::now()),
      // On a terminal at once, in a log only when the run has lasted a while.
      next_(terminal_ ? started_ : started_ + kLogProgressInterval) {}

void CaptureProgress::Update(PcTime now, std::uint32_t pass, std::size_t frames) {
  if (!enabled_) return;
  const auto wall = std::chrono::steady_clock::now();
  if (wall < next_) return;
  // Counted from now and not from the old next_, so a long pause is followed by one line and not a
  // burst.
  next_ = wall + (terminal_ ? kTerminalProgressInterval : kLogProgressInterval);
  Show(Figures(now, pass, frames, wall), false);
}

// Erases only when standard output is a terminal too, where other output could land on this line.
// next_ stays as it is, so the line returns with the next Update that is due.
void CaptureProgress::Clear() {
  if (shown_ && sharesTerminal_) std::fputs(kClearProgress, stderr);
  shown_ = false;
}

// Ignores next_, so the final figures appear however recent the last line was. A log gets no
// closing line here.
void CaptureProgress::Done(PcTime now, std::uint32_t pass, std::size_t frames,
                           std::string_view end) {
  if (enabled_ && terminal_)
    Show(Figures(now, pass, frames, std::chrono::steady_clock::now()), true, end);
}

ProgressFigures CaptureProgress::Figures(PcTime now, std::uint32_t pass, std::size_t frames,
                                         std::chrono::steady_clock::time_point wall) const {
  return {ToMilliseconds(now),
          std::chrono::duration<double>(wall - started_).count(),
          frames,
          endMs_,
          endIsKey_,
          pass,
          passes_};
}

void CaptureProgress::Show(const ProgressFigures& figures, bool last, std::string_view end) {
  const ProgressForm form = !terminal_ ? ProgressForm::kLog
                            : last     ? ProgressForm::kTerminalLast
                                       : ProgressForm::kTerminal;
  std::fputs(ProgressLine(figures, form, end).c_str(), stderr);
  shown_ = terminal_ && !last;
  std::fflush(stderr);
}

}  // namespace velquint
