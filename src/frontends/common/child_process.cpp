/*
 * Builds the two endings with a deadline from Wait, Stop and Kill, so they need no code per
 * system.
 */
#include "frontends/common/child_process.h"

namespace velquint {

int ChildProcess::WaitOrKill(std::chrono::steady_clock::time_point deadline) {
  if (const std::optional<int> code = Wait(deadline)) return *code;
  Kill();
  return -1;
}

int ChildProcess::StopOrKill(std::chrono::steady_clock::time_point deadline) {
  Stop();
  return WaitOrKill(deadline);
}

}  // namespace velquint
