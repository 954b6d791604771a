// The window end to end: `velquint` in a real X server (Xvfb), driven with real key presses
// (xdotool) and looked at with screenshots (ImageMagick), next to `velquint-capture`'s frames.
#include "frontends/sdl/window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/app_icon.h"
#include "frontends/sdl/display_check.h"
#include "support/process.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::ReadFile;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(DisplayCheck, OnlyTheStandInDriversNeedToBeAskedFor) {
  struct Case {
    const char* current;
    const char* requested;
    bool real;
  };
  const Case cases[] = {
      {"x11", nullptr, true},    {"wayland", nullptr, true},    {"KMSDRM", nullptr, true},
      {"x11", "x11", true},      {"offscreen", nullptr, false}, {"dummy", nullptr, false},
      {"dummy", "x11", false},   {"dummy", "dummy", true},      {"offscreen", "offscreen", true},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRealDisplay(c.current, c.requested), c.real)
        << (c.current ? c.current : "none") << ' ' << (c.requested ? c.requested : "none");
  }
}

// The demo's timeline from its mode switch, which opens the window: the first card is at full
// brightness from 3,200 ms (after 1,280 ms + 1,920 ms of fades) with a 60 ms flash, then 80 ms
// still before it fades out; the rain starts at 16,740 ms.
constexpr milliseconds kFirstCardShot{3450};
constexpr milliseconds kRainRunning{18500};
constexpr milliseconds kTitlesRunning{2000};

const char* const kCredits[] = {
    "Coded By Dorvalin For KaLiDoRe 95 - The First Ever Ostrani Party!",
    "GREAT Music By Pelto & Sarvonek.",
    "C'ya All At The Next Compo...",
};

// A command's standard output (the shell runs it).
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

struct Spawned {
  pid_t pid = -1;
};

// Runs `argv` in `dir` with standard input from `stdinFd`, output into files, and the
// environment changed by `env` ("NAME=value" sets, "NAME" alone unsets).
Spawned Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              int stdinFd, const fs::path& dir, const fs::path& out, const fs::path& err) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    dup2(stdinFd, STDIN_FILENO);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    for (const std::string& change : env) {
      const auto eq = change.find('=');
      if (eq == std::string::npos) {
        unsetenv(change.c_str());
      } else {
        setenv(change.substr(0, eq).c_str(), change.substr(eq + 1).c_str(), 1);
      }
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return {pid};
}

// The exit code (128 + signal for a signal), or nothing if it is still running after `timeout`.
std::optional<int> WaitForExit(Spawned& child, milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
      child.pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

void Stop(Spawned& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  child.pid = -1;
}

// An X server of its own for each test, on the first free display.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 3);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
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
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }
  std::string Tool(const std::string& command) const {
    return Output("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Mean difference per channel (0..255) of two pictures, both reduced to 160x120 at 4:3.
std::optional<double> PictureDifference(const fs::path& a, const fs::path& b) {
  const auto pixels = [](const fs::path& picture) {
    return Output("convert '" + picture.string() +
                  "' -resize '160x120!' -depth 8 rgb:- | od -An -v -tu1");
  };
  std::istringstream first(pixels(a));
  std::istringstream second(pixels(b));
  double sum = 0;
  int count = 0;
  for (int x, y; first >> x && second >> y; ++count) sum += std::abs(x - y);
  if (count != 160 * 120 * 3) return std::nullopt;
  return sum / count;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("velquint-window-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The song, when the build has one: the demo looks for it in its current folder.
    const fs::path song = fs::path(VELQUINT_BINARY_DIR) / "velquint.dat";
    if (fs::exists(song)) fs::copy_file(song, dir_ / "velquint.dat");
  }
  void TearDown() override {
    Stop(demo_);
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // The demo's environment: this X server, no Wayland, SDL's silent audio driver (a test
  // machine may have no sound card, and without one the demo ends before its window), and no
  // leak report from the graphics driver's own allocations in the sanitizer build.
  std::vector<std::string> Environment(const XServer& x) const {
    return {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy",
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  void StartDemo(const std::vector<std::string>& env, int stdinFd) {
    demo_ = Spawn({fs::path(VELQUINT_BINARY_DIR) / "velquint"}, env, stdinFd, dir_,
                  dir_ / "stdout.txt", dir_ / "stderr.txt");
  }

  // Waits for the window; returns its id and sets the moment it appeared.
  std::string AwaitWindow(const XServer& x) {
    const auto end = Clock::now() + milliseconds(20000);
    while (Clock::now() < end) {
      const std::string id = x.Tool("xdotool search --onlyvisible --name '^VELDAR QUINT$'");
      if (!id.empty()) {
        shown_ = Clock::now();
        return id.substr(0, id.find('\n'));
      }
      std::this_thread::sleep_for(milliseconds(30));
    }
    return {};
  }

  void SleepUntilShownPlus(milliseconds t) { std::this_thread::sleep_until(shown_ + t); }

  void PressKey(const XServer& x, const std::string& id, const std::string& key) {
    x.Tool("xdotool mousemove --window " + id + " 20 20 windowfocus " + id);
    x.Tool("xdotool key " + key);
  }

  void ExpectCreditsLast() {
    const auto lines = Lines(ReadFile(dir_ / "stdout.txt"));
    ASSERT_GE(lines.size(), 3u) << ReadFile(dir_ / "stdout.txt");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[lines.size() - 3 + i], kCredits[i]);
  }

  std::string Stderr() { return ReadFile(dir_ / "stderr.txt"); }

  fs::path dir_;
  Spawned demo_;
  Clock::time_point shown_;
};

// The capture's frames of the first card, at 70 per second from the mode switch.
fs::path CaptureFirstCard(const fs::path& dir) {
  const fs::path out = dir / "capture";
  const std::string command = "cd '" + dir.string() + "' && '" VELQUINT_CAPTURE_EXE "' --out '" +
                              out.string() + "' --seed 1 --stop-at 4300 > /dev/null 2>&1";
  std::system(command.c_str());
  return out / "frames";
}

TEST_F(Window, OpensAt4By3ShowsTheCaptureAndEndsOnAKeyPress) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const fs::path frames = CaptureFirstCard(dir_);
  const int null = open("/dev/null", O_RDONLY);  // as in CI: no standard input, no key
  StartDemo(Environment(x), null);
  close(null);
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stderr();

  EXPECT_EQ(x.Tool("xdotool getwindowname " + id), "VELDAR QUINT");
  int width = 0;
  int height = 0;
  const std::string geometry = x.Tool("xdotool getwindowgeometry " + id);
  ASSERT_EQ(std::sscanf(geometry.substr(geometry.find("Geometry:")).c_str(), "Geometry: %dx%d",
                        &width, &height),
            2)
      << geometry;
  EXPECT_EQ(width * 3, height * 4) << geometry;
  EXPECT_EQ(width, 960);  // the largest multiple of 320x240 in 80% of 1280x1024

  SleepUntilShownPlus(kFirstCardShot);
  x.Tool("import -window " + id + " '" + (dir_ / "card.png").string() + "'");
  // The frame of that moment, give or take the time a screenshot takes; and clearly not the
  // black screen the mode switch left (frame 0), which differs from the card by about 4.
  double best = 255;
  for (int frame = 210; frame <= 300; ++frame) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", frame);
    if (const auto difference = PictureDifference(dir_ / "card.png", frames / name)) {
      best = std::min(best, *difference);
    }
  }
  EXPECT_LE(best, 1.0) << "the window's picture matches none of the capture's frames";
  EXPECT_GE(PictureDifference(dir_ / "card.png", frames / "000000.png").value_or(0), 2.0)
      << "the first card is not on the screen";

  SleepUntilShownPlus(kRainRunning);
  ASSERT_EQ(WaitForExit(demo_, milliseconds(0)), std::nullopt) << "the rain ended by itself";
  // Neither PrintScreen nor Alt+Enter is a key for the program.
  PressKey(x, id, "Print");
  PressKey(x, id, "alt+Return");
  std::this_thread::sleep_for(milliseconds(700));
  ASSERT_EQ(WaitForExit(demo_, milliseconds(0)), std::nullopt) << Stderr();
  EXPECT_EQ(Output("identify -format %wx%h '" + (dir_ / "velquint-0001.png").string() + "'"),
            "1280x960");
  EXPECT_NE(Stderr().find("velquint-0001.png"), std::string::npos) << Stderr();

  PressKey(x, id, "space");
  EXPECT_EQ(WaitForExit(demo_, milliseconds(15000)), 0) << Stderr();
  ExpectCreditsLast();
}

TEST_F(Window, RedirectedStandardInputIsTheKeyboard) {
  struct Case {
    const char* name;
    bool pipeAfterRainStarts;  // else a file holding one key
  };
  for (const Case c : {Case{"file", false}, Case{"pipe", true}}) {
    SCOPED_TRACE(c.name);
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    int fds[2] = {-1, -1};
    if (c.pipeAfterRainStarts) {
      ASSERT_EQ(pipe(fds), 0);
    } else {
      std::ofstream(dir_ / "key.txt") << 'x';
      fds[0] = open((dir_ / "key.txt").c_str(), O_RDONLY);
    }
    StartDemo(Environment(x), fds[0]);
    close(fds[0]);
    ASSERT_FALSE(AwaitWindow(x).empty()) << Stderr();
    if (c.pipeAfterRainStarts) {
      SleepUntilShownPlus(kRainRunning);
      ASSERT_EQ(WaitForExit(demo_, milliseconds(0)), std::nullopt);
      ASSERT_EQ(write(fds[1], "q", 1), 1);
    }
    EXPECT_EQ(WaitForExit(demo_, milliseconds(30000)), 0) << Stderr();
    if (fds[1] >= 0) close(fds[1]);
    ExpectCreditsLast();
  }
}

TEST_F(Window, StopSignalsEndTheProgramAtOnce) {
  struct Case {
    const char* name;
    int signal;
    milliseconds at;
    bool emptyInput;  // an empty file on standard input: no key, ever
    int code;
  };
  const Case cases[] = {
      {"SIGTERM in the titles", SIGTERM, kTitlesRunning, false, 143},
      {"SIGINT in the titles", SIGINT, kTitlesRunning, false, 130},
      {"SIGTERM in the rain, input empty", SIGTERM, kRainRunning, true, 143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    std::ofstream(dir_ / "empty.txt").close();
    const int input = open(c.emptyInput ? (dir_ / "empty.txt").c_str() : "/dev/null", O_RDONLY);
    StartDemo(Environment(x), input);
    close(input);
    ASSERT_FALSE(AwaitWindow(x).empty()) << Stderr();
    SleepUntilShownPlus(c.at);
    ASSERT_EQ(WaitForExit(demo_, milliseconds(0)), std::nullopt) << "ended before the signal";
    kill(demo_.pid, c.signal);
    EXPECT_EQ(WaitForExit(demo_, milliseconds(1000)), c.code) << Stderr();
    Stop(demo_);
  }
}

TEST_F(Window, WithoutADisplayItSaysSoAndEndsWithCode2) {
  StartDemo({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0"},
            STDIN_FILENO);
  EXPECT_EQ(WaitForExit(demo_, milliseconds(10000)), kNoDisplayExitCode);
  const std::string err = Stderr();
  EXPECT_NE(err.find("display"), std::string::npos) << err;
  EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
  EXPECT_NE(err.find("WAYLAND_DISPLAY"), std::string::npos) << err;
  EXPECT_EQ(ReadFile(dir_ / "stdout.txt"), "") << "something happened before the check";
}

// What the desktop matches the window with: its class is the one the menu entry names, and its
// icon is the program's own, exactly as the icon theme has it.
TEST_F(Window, ClassIsTheMenuEntrysAndTheIconIsTheProgramsOwn) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const int null = open("/dev/null", O_RDONLY);
  StartDemo(Environment(x), null);
  close(null);
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stderr();

  std::string entryClass;
  for (const std::string& line :
       Lines(ReadFile(fs::path(VELQUINT_SOURCE_DIR) / "data" / "velquint.desktop"))) {
    if (line.rfind("StartupWMClass=", 0) == 0) entryClass = line.substr(line.find('=') + 1);
  }
  ASSERT_FALSE(entryClass.empty());
  EXPECT_EQ(x.Tool("xprop -id " + id + " -notype WM_CLASS"),
            "WM_CLASS = \"" + entryClass + "\", \"" + entryClass + "\"");

  // _NET_WM_ICON: width, height, then the 0xAARRGGBB pixels.
  std::string property = x.Tool("xprop -id " + id + " -notype 32c _NET_WM_ICON");
  ASSERT_NE(property.find('='), std::string::npos) << property;
  std::istringstream values(property.substr(property.find('=') + 1));
  std::vector<std::uint32_t> icon;
  for (std::string value; std::getline(values, value, ',');) {
    icon.push_back(static_cast<std::uint32_t>(std::stoul(value)));
  }
  const AppIcon expected = MakeAppIcon(kWindowIconSize);
  ASSERT_GE(icon.size(), 2u) << property.substr(0, 200);
  EXPECT_EQ(icon[0], static_cast<std::uint32_t>(kWindowIconSize));
  EXPECT_EQ(icon[1], static_cast<std::uint32_t>(kWindowIconSize));
  EXPECT_TRUE(
      std::equal(icon.begin() + 2, icon.end(), expected.pixels.begin(), expected.pixels.end()))
      << "the window's icon is not the program's";
  Stop(demo_);
}

// OpenGL in Xvfb is Mesa's software rasterizer: the child the window asks which renderer it
// would get names it (or SDL's software renderer), prints nothing else and ends by itself.
TEST_F(Window, TheRendererProbeFindsXvfbsSoftwareRasterizer) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const auto run = testing::RunIn(
      dir_, "DISPLAY=" + x.display() + " VELQUINT_RENDERER_PROBE=1 ASAN_OPTIONS=detect_leaks=0 '" +
                (fs::path(VELQUINT_BINARY_DIR) / "velquint").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_TRUE(IsSoftwareRasterizer(lines[0], lines[1])) << run.out;
}

}  // namespace
}  // namespace velquint
