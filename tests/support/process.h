// Runs the project's executables from tests, in a folder of their own, under a time limit.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

namespace velquint::testing {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Little-endian numbers in a file's bytes as ReadFile gives them (a WAV header's fields).
inline std::uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

inline std::uint32_t Le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// How long a program run by a test may take before it counts as hung.
inline constexpr std::chrono::seconds kProgramTimeLimit{60};

// Runs `command` (a shell command line) in `folder`, standard input from /dev/null. A run that
// outlasts `limit` is killed with everything it started; it returns exit code -1 and says so.
inline ProcessResult RunIn(const std::filesystem::path& folder, const std::string& command,
                           std::chrono::seconds limit = kProgramTimeLimit) {
  const auto out = folder / ".stdout";
  const auto err = folder / ".stderr";
  ProcessResult result;
  // posix_spawn rather than fork and exec: the same on a PC, and it also works under qemu-user,
  // where a forked child of these tests hangs in the C library before it can exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so that a hang is ended with all it started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::string shellCommand = command;
  char shell[] = "sh";
  char dashC[] = "-c";
  char* const argv[] = {shell, dashC, shellCommand.data(), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    result.err = "cannot start /bin/sh";
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  bool timedOut = false;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.exitCode = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  if (timedOut) {
    result.err += "\n[killed: still running after " + std::to_string(limit.count()) + " s]";
  }
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

struct ChildResult {
  bool ran = false;
  std::string text;  // what the work returned, or why it did not run
};

// Runs `work` in a child process that first becomes the user nobody when it was started as root
// (root reads files whatever their mode). The child must not hang: nothing limits it.
inline ChildResult InChildAsNobody(const std::function<std::string()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return {false, "cannot make a pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string text;
    int code = 0;
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0 || geteuid() == 0) {
        text = "cannot become the user nobody";
        code = 1;
      }
    }
    if (code == 0) text = work();
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(code);  // no clean-ups of the parent's test run
  }
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return {false, "cannot fork"};
  }
  ChildResult result;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.text.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!result.ran && result.text.empty())
    result.text = "the child ended with status " + std::to_string(status);
  return result;
}

}  // namespace velquint::testing
