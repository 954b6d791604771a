#include "frontends/sdl/stop_signals.h"

#include <csignal>

namespace velquint {
namespace {

// A signal handler can reach nothing but a static flag.
volatile std::sig_atomic_t receivedSignal = 0;

void NoteStopSignal(int signal) {
  if (receivedSignal == 0) receivedSignal = signal;
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int ReceivedStopSignal() {
  return receivedSignal;
}

}  // namespace velquint
