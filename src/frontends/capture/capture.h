// velquint-capture: the demo on the virtual clock, recorded as frames, a trace, the music and a
// video, much faster than real time.
#pragma once

#include "frontends/capture/capture_options.h"

namespace velquint {

class CaptureMusic;

// Runs the whole demo with `music`'s player; returns the exit code, kWriteFailedExitCode after
// the first failed write (reported on standard error) and 128 + the signal after a stop signal.
int RunCapture(const CaptureOptions& options, CaptureMusic& music);

}  // namespace velquint
