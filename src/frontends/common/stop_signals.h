// Signals that end a program as its own way of stopping does (closing the window, the capture's
// stop), through the PC's Exit so the clean-ups run and files are finished, with the shell's
// codes 128 + signal: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP, 131 for SIGQUIT, 141 for
// SIGPIPE.
#pragma once

#include <csignal>
#include <initializer_list>

// The numbers these signals have elsewhere, where the system has no such signal (Windows), so
// that every program names the same list on every system; there they never come.
#ifndef SIGHUP
#define SIGHUP 1
#endif
#ifndef SIGQUIT
#define SIGQUIT 3
#endif
#ifndef SIGPIPE
#define SIGPIPE 13
#endif

namespace velquint {

// Replaces the default actions of `signals`; they are only noted, and acted on at the next poll.
// A noted SIGPIPE also makes a write to a closed pipe fail with EPIPE instead of ending the
// program in the middle of it. On Windows the console's Ctrl+C and Ctrl+Break count as SIGINT,
// its closing as SIGTERM (Windows tells only services of logging off and shutting down).
void InstallStopSignals(std::initializer_list<int> signals = {SIGINT, SIGTERM});

// The number of the first stop signal received, 0 while none has come.
int ReceivedStopSignal();

inline bool StopSignalReceived() {
  return ReceivedStopSignal() != 0;
}

// The code a program that ends with `code` exits with: 128 + the stop signal once one has come.
inline int ExitCodeAfterStopSignal(int code) {
  const int signal = ReceivedStopSignal();
  return signal != 0 ? 128 + signal : code;
}

}  // namespace velquint
