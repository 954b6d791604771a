// Child processes, started one way for every program: without a shell, with the descriptors it
// is given and no others, in a process group of its own (Ctrl+C reaches only this program, which
// then ends the child as it sees fit), with the default actions of the signals this program
// catches; waited for through interruptions, with a deadline where one is wanted, and ended at
// once when it has not ended by then.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velquint {

// Descriptor `child` of the child is this program's `parent`, or the null device for -1; 0, 1
// and 2 are the null device unless given. None of this program's other descriptors reach the
// child (they are all opened close-on-exec, or not inherited). On Windows the child's C library
// takes descriptors from 3 up from the table its parent's leaves it, as _spawn hands them over.
struct ChildDescriptor {
  int child = -1;
  int parent = -1;
};

struct ChildSettings {
  std::filesystem::path program;         // the file run; no search on the PATH
  std::vector<std::string> arguments;    // the whole argument list, its name first
  std::vector<std::string> environment;  // NAME=value added to this program's environment
  std::vector<ChildDescriptor> descriptors;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // 0, or the error number of why it could not be started.
  int Start(const ChildSettings& settings);
  bool running() const;

  // Its exit code once it has ended (-1 when a signal ended it); nothing when `deadline` came
  // first, and then it is still running.
  std::optional<int> Wait(std::optional<std::chrono::steady_clock::time_point> deadline = {});
  // Asks it to end (SIGTERM, or ends it on a system without signals).
  void Stop();
  // Ends it at once and waits for it; a stopped child (SIGSTOP) too.
  void Kill();
  // Waits until `deadline`, then ends it at once (Kill): a child that hangs, or was stopped,
  // never holds this program. Its exit code, or -1 when a signal or this call ended it.
  int WaitOrKill(std::chrono::steady_clock::time_point deadline);
  // Asks it to end (Stop), then as WaitOrKill.
  int StopOrKill(std::chrono::steady_clock::time_point deadline);

 private:
#if defined(_WIN32)
  void* process_ = nullptr;
#else
  int pid_ = -1;
#endif
};

// A pipe whose two ends are not handed to child processes unless given in their descriptors.
bool MakePipe(int& readEnd, int& writeEnd);

}  // namespace velquint
