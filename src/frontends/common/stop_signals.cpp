#include "frontends/common/stop_signals.h"

#include <csignal>

namespace velquint {
namespace {

// A signal handler can reach nothing but a static flag.
volatile std::sig_atomic_t receivedSignal = 0;

void NoteStopSignal(int signal) {
  if (receivedSignal == 0) receivedSignal = signal;
}

}  // namespace

void InstallStopSignals(std::initializer_list<int> signals) {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : signals) sigaction(signal, &action, nullptr);
}

int ReceivedStopSignal() {
  return receivedSignal;
}

}  // namespace velquint
