// SIGINT and SIGTERM end the program as closing the window does, through the PC's Exit (so the
// clean-ups run), with the shell's codes 128 + signal: 130 and 143.
#pragma once

namespace velquint {

// Replaces the default actions; the signals are only noted, and acted on at the next poll.
void InstallStopSignals();

// The number of the first stop signal received, 0 while none has come.
int ReceivedStopSignal();

inline int StopSignalExitCode(int signal) {
  return 128 + signal;
}

}  // namespace velquint
