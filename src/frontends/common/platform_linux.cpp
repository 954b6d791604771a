// The front ends' system calls that only Linux has among the POSIX systems: the program's own
// path from /proc and a pipe made close-on-exec in one call.
#include <fcntl.h>
#include <unistd.h>

#include "frontends/common/child_process.h"
#include "frontends/common/platform.h"

namespace velquint {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path{} : self;
}

bool MakePipe(int& readEnd, int& writeEnd) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd = ends[0];
  writeEnd = ends[1];
  return true;
}

}  // namespace velquint
