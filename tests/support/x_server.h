// A real X server (Xvfb) of a test's own, the X tools run against it (xdotool, xprop, import),
// and pictures compared as a person would see them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/spawn.h"

namespace velquint::testing {

// Started on the first free display; display() is empty when Xvfb did not start.
class XServer {
 public:
  explicit XServer(const std::string& screen = "1280x1024x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 3);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }
  // A command run against this server; its standard output.
  std::string Tool(const std::string& command) const {
    return Output("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A picture reduced to 160x120 (so 4:3), 8-bit RGB; empty when it cannot be read.
inline std::vector<int> ReducedPicture(const std::filesystem::path& picture) {
  std::istringstream values(
      Output("convert '" + picture.string() +
             "' -resize '160x120!' -depth 8 rgb:- 2>/dev/null | od -An -v -tu1"));
  std::vector<int> pixels;
  for (int v; values >> v;) pixels.push_back(v);
  if (pixels.size() != 160u * 120u * 3u) pixels.clear();
  return pixels;
}

// Mean difference per channel (0..255) of two reduced pictures.
inline std::optional<double> PictureDifference(const std::vector<int>& a,
                                               const std::vector<int>& b) {
  if (a.empty() || a.size() != b.size()) return std::nullopt;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

inline std::optional<double> PictureDifference(const std::filesystem::path& a,
                                               const std::filesystem::path& b) {
  return PictureDifference(ReducedPicture(a), ReducedPicture(b));
}

}  // namespace velquint::testing
