// The desktops a window meets, each on a test's own X server (Xvfb): a window manager (openbox)
// that decorates, places and makes windows fullscreen as a desktop does, and a Wayland compositor
// (weston with its X11 backend, drawing in software: no GPU, as on a VM) at a scale of its own.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/spawn.h"
#include "support/x_server.h"

namespace velquint::testing {

inline constexpr std::chrono::milliseconds kDesktopStartLimit{15000};

class WindowManager {
 public:
  // Runs openbox on `x`, its files in `dir`; ready() once it manages the screen.
  WindowManager(const XServer& x, const std::filesystem::path& dir) {
    wm_.Start({"openbox", "--sm-disable"}, {"DISPLAY=" + x.display(), "HOME=" + dir.string()},
              null_, dir, dir / "openbox.out", dir / "openbox.err");
    ready_ = PollUntil(
        [&] {
          return x.Tool("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") !=
                 std::string::npos;
        },
        kDesktopStartLimit);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager() { close(null_); }
  bool ready() const { return ready_; }

 private:
  // Standard input: nothing (with it closed, the X connection would take descriptor 0).
  int null_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
  Spawned wm_;
  bool ready_ = false;
};

class Weston {
 public:
  // Runs weston in a window of `x`, an output of `width` x `height` of its own units at `scale`
  // (so width * scale by height * scale pixels), its socket and runtime folder in `dir`.
  Weston(const XServer& x, const std::filesystem::path& dir, int scale, int width, int height)
      : runtime_(dir / "runtime") {
    std::filesystem::create_directories(runtime_);
    chmod(runtime_.c_str(), 0700);  // as the Wayland libraries ask of XDG_RUNTIME_DIR
    weston_.Start(
        {"weston", "--backend=x11-backend.so", "--socket=" + std::string(kSocket), "--use-pixman",
         "--idle-time=0", "--scale=" + std::to_string(scale), "--width=" + std::to_string(width),
         "--height=" + std::to_string(height)},
        {"DISPLAY=" + x.display(), "XDG_RUNTIME_DIR=" + runtime_.string(), "WAYLAND_DISPLAY"}, -1,
        dir, dir / "weston.out", dir / "weston.err");
    PollUntil(
        [&] {
          // Named in _NET_WM_NAME only, which xdotool's search does not read.
          output_ = x.Tool("xwininfo -root -children | awk '/\"Weston Compositor/ {print $1}'");
          output_ = output_.substr(0, output_.find('\n'));
          return !output_.empty() && std::filesystem::exists(runtime_ / kSocket);
        },
        kDesktopStartLimit);
  }
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;
  ~Weston() { close(null_); }
  bool ready() const { return !output_.empty(); }
  // The X window weston shows its output in: a screenshot of it is what the Wayland user sees.
  const std::string& output() const { return output_; }
  // What a Wayland client is started with to find this compositor (and no X server).
  std::vector<std::string> ClientEnvironment() const {
    return {"XDG_RUNTIME_DIR=" + runtime_.string(), "WAYLAND_DISPLAY=" + std::string(kSocket),
            "DISPLAY"};
  }

 private:
  static constexpr char kSocket[] = "wayland-velquint-test";
  std::filesystem::path runtime_;
  int null_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
  Spawned weston_;
  std::string output_;
};

}  // namespace velquint::testing
