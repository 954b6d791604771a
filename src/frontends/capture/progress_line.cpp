/*
 * Builds one progress report in a fixed buffer, each part appended at offset `n`, then wraps it
 * for a terminal or a log. The middle part depends on whether the run's end is known as a time, as
 * a rain pass or not at all.
 */
#include "frontends/capture/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace velquint {

std::string ProgressLine(const ProgressFigures& f, ProgressForm form) {
  const double seconds = f.virtualMs / 1000.0;
  char text[160];
  int n = std::snprintf(text, sizeof text, "velquint-capture: %.1f s", seconds);
  if (f.endMs && *f.endMs > 0) {
    const double endSeconds = static_cast<double>(*f.endMs) / 1000.0;
    // Capped, so 6000 ms of 5000 gives 100 and not 120; for a key, reaching 100 also switches the
    // wording.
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
  // Leaves the speed out at the very start, where it would divide by zero.
  if (f.wallSeconds > 0) {
    std::snprintf(text + n, sizeof text - n, ", %.1fx real time", seconds / f.wallSeconds);
  }
  switch (form) {
    case ProgressForm::kTerminal:
      // The erase after the text removes the tail of a longer line shown before.
      return std::string("\r") + text + "\033[K";
    case ProgressForm::kTerminalLast:
      return std::string("\r") + text + "\033[K\n";
    case ProgressForm::kLog:
      break;
  }
  return std::string(text) + '\n';
}

}  // namespace velquint
