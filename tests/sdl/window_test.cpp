// The window end to end: `velquint` in a real X server (Xvfb), driven with real key presses and
// clicks (xdotool) and looked at with screenshots (ImageMagick), next to `velquint-capture`'s
// frames. Every wait is for what the test looks for, with a generous limit.
#include "frontends/sdl/window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/app_icon.h"
#include "frontends/common/version.h"
#include "frontends/sdl/display_check.h"
#include "frontends/sdl/renderer_probe.h"
#include "support/close_request.h"
#include "support/desktop.h"
#include "support/png_aspect.h"
#include "support/process.h"
#include "support/screen_saver.h"
#include "support/spawn.h"
#include "support/x_server.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::Lines;
using testing::Output;
using testing::PictureDifference;
using testing::PollUntil;
using testing::ReadFile;
using testing::ReducedPicture;
using testing::RequestClose;
using testing::ScratchFolder;
using testing::ScreenSaverIsOn;
using testing::SetScreenSaverTimeout;
using testing::Spawned;
using testing::Weston;
using testing::WindowManager;
using testing::XServer;

// The help and the version are the whole result: lost to a full disk, they are a failure.
TEST(WindowProgram, HelpAndVersionIntoAFullStandardOutputFail) {
  ScratchFolder folder;
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const testing::ProcessResult r = testing::RunIn(
        folder.path(), "'" VELQUINT_WINDOW_EXE "' " + std::string(option) + " > /dev/full");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, "velquint: cannot write standard output: No space left on device\n");
  }
}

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

// Generous limits: the demo reaches its rain at 16.7 s and its credits a few seconds after a
// key; a loaded machine may take much longer to show any of it.
constexpr milliseconds kWindowLimit{20000};
constexpr milliseconds kSceneLimit{40000};
constexpr milliseconds kCreditsLimit{60000};
constexpr milliseconds kExitLimit{15000};
// Long enough for a wrong ending to show: a key the demo took would have ended the rain and
// printed the credits within about 2 s.
constexpr milliseconds kStillRunning{3000};

const char* const kCredits[] = {
    "Coded By Dorvalin For KaLiDoRe 95 - The First Ever Ostrani Party!",
    "GREAT Music By Pelto & Sarvonek.",
    "C'ya All At The Next Compo...",
};

// The capture's frames, at 70 per second from the mode switch, reduced for comparison.
std::vector<std::vector<int>> CaptureFrames(const fs::path& dir, int stopAtMs, int first,
                                            int last) {
  const fs::path out = dir / "capture";
  const testing::ProcessResult run =
      testing::RunIn(dir, "'" VELQUINT_CAPTURE_EXE "' --out '" + out.string() +
                              "' --seed 1 --stop-at " + std::to_string(stopAtMs));
  // Without a key, --stop-at ends the run.
  EXPECT_EQ(run.exitCode, 124) << run.err;
  std::vector<std::vector<int>> frames;
  for (int frame = first; frame <= last; ++frame) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", frame);
    frames.push_back(ReducedPicture(out / "frames" / name));
  }
  fs::remove_all(out);
  return frames;
}

// The smallest difference of `picture` from any of `frames`.
double ClosestDifference(const std::vector<int>& picture,
                         const std::vector<std::vector<int>>& frames) {
  double best = 255;
  for (const auto& frame : frames) {
    best = std::min(best, PictureDifference(picture, frame).value_or(255));
  }
  return best;
}

class Window : public ::testing::Test {
 protected:
  // The demo's environment: this X server, no Wayland, SDL's silent audio driver (a test
  // machine's sound is none of the test's business), the scratch folder as home (screenshots go
  // there, never into the real one), and, in the sanitizer build, leak checking with the system
  // libraries' own leaks suppressed.
  std::vector<std::string> Environment(const XServer& x) const {
    return {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy",
            "HOME=" + dir().string(), "XDG_CONFIG_HOME", kLeakOptions};
  }
  static inline const std::string kLeakOptions =
      "LSAN_OPTIONS=suppressions=" VELQUINT_SOURCE_DIR "/scripts/lsan_suppressions.txt";

  fs::path dir() const { return folder_.path(); }

  void StartDemo(const std::vector<std::string>& env, int stdinFd,
                 const std::vector<std::string>& args = {},
                 const fs::path& program = fs::path(VELQUINT_BINARY_DIR) / "velquint") {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    demo_.Start(argv, env, stdinFd, dir(), dir() / "stdout.txt", dir() / "stderr.txt");
  }
  void StartDemoReading(const std::string& input, const XServer& x,
                        const std::vector<std::string>& args = {}) {
    const int fd = open(input.c_str(), O_RDONLY);
    StartDemo(Environment(x), fd, args);
    close(fd);
  }

  // Waits for the window; returns its id.
  std::string AwaitWindow(const XServer& x) {
    std::string id;
    PollUntil(
        [&] {
          id = x.Tool("xdotool search --onlyvisible --name '^VELDAR QUINT$'");
          return !id.empty();
        },
        kWindowLimit, milliseconds(30));
    return id.substr(0, id.find('\n'));
  }

  std::vector<int> Screenshot(const XServer& x, const std::string& id) {
    const fs::path shot = dir() / "shot.png";
    x.Tool("import -window " + id + " '" + shot.string() + "'");
    return ReducedPicture(shot);
  }

  // Takes screenshots until one is within `within` of the closest of `frames`.
  bool AwaitPicture(const XServer& x, const std::string& id,
                    const std::vector<std::vector<int>>& frames, double within,
                    milliseconds limit) {
    return PollUntil([&] { return ClosestDifference(Screenshot(x, id), frames) <= within; }, limit,
                     milliseconds(0));
  }

  void PressKey(const XServer& x, const std::string& id, const std::string& key) {
    x.Tool("xdotool mousemove --window " + id + " 20 20 windowfocus " + id);
    x.Tool("xdotool key " + key);
  }

  bool AwaitCredits() {
    return PollUntil(
        [&] { return ReadFile(dir() / "stdout.txt").find(kCredits[2]) != std::string::npos; },
        kCreditsLimit);
  }

  void ExpectCreditsLast() {
    const auto lines = Lines(ReadFile(dir() / "stdout.txt"));
    ASSERT_GE(lines.size(), 3u) << ReadFile(dir() / "stdout.txt");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[lines.size() - 3 + i], kCredits[i]);
  }

  // The window's size as the X server has it; 0x0 when it cannot be read.
  PictureSize WindowSize(const XServer& x, const std::string& id) const {
    PictureSize size;
    const std::string geometry = x.Tool("xdotool getwindowgeometry " + id);
    const auto at = geometry.find("Geometry:");
    if (at == std::string::npos ||
        std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &size.width, &size.height) != 2) {
      return {};
    }
    return size;
  }
  // The screenshots saved so far in the home folder (the pictures folder here).
  int SavedScreenshots() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir())) {
      count += entry.path().filename().string().starts_with("velquint-") ? 1 : 0;
    }
    return count;
  }
  fs::path RememberedFile() const { return dir() / ".config" / "velquint" / "window.conf"; }

  std::string Stdout() const { return ReadFile(dir() / "stdout.txt"); }
  std::string Stderr() const { return ReadFile(dir() / "stderr.txt"); }

  ScratchFolder folder_;
  Spawned demo_;
};

// The frame number of the capture (70 a second from the mode switch) with the logo complete,
// just before the rain starts at 16,740 ms.
constexpr int kLogoShown = 1170;
// The rain scene is the logo with a few hundred drops, a bolt and the scroller over it: close to
// the complete logo, and far from the cards and the black between them.
constexpr double kRainLikeTheLogo = 3.0;

TEST_F(Window, OpensAt4By3ShowsTheCaptureAndEndsOnAKeyPress) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const auto card = CaptureFrames(dir(), 4300, 210, 300);
  const auto black = CaptureFrames(dir(), 100, 0, 0);
  const auto logo = CaptureFrames(dir(), 16800, kLogoShown - 10, kLogoShown);
  StartDemoReading("/dev/null", x);  // as in CI: no standard input, no key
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

  // The card as the capture has it; and clearly not the black screen the mode switch left,
  // which differs from the card by about 4.
  EXPECT_TRUE(PollUntil(
      [&] {
        const auto shot = Screenshot(x, id);
        return ClosestDifference(shot, card) <= 1.0 && ClosestDifference(shot, black) >= 2.0;
      },
      kSceneLimit, milliseconds(0)))
      << "the first card as the capture shows it is never on the screen";

  ASSERT_TRUE(AwaitPicture(x, id, logo, kRainLikeTheLogo, kSceneLimit)) << "no rain scene";
  // Neither PrintScreen nor Alt+Enter is a key for the program.
  PressKey(x, id, "Print");
  PressKey(x, id, "alt+Return");
  EXPECT_TRUE(PollUntil([&] { return fs::exists(dir() / "velquint-0001.png"); }, kExitLimit));
  EXPECT_EQ(demo_.WaitForExit(kStillRunning), std::nullopt) << Stderr();
  EXPECT_EQ(Stdout().find(kCredits[0]), std::string::npos) << "the rain ended";
  EXPECT_EQ(Output("identify -format %wx%h '" + (dir() / "velquint-0001.png").string() + "'"),
            "1280x960");
  EXPECT_NE(Stderr().find("velquint-0001.png"), std::string::npos) << Stderr();

  PressKey(x, id, "space");
  ASSERT_TRUE(AwaitCredits()) << Stderr();
  // /dev/null is no one's keys: the credits stay, as when started from a menu, until a key.
  EXPECT_EQ(demo_.WaitForExit(kStillRunning), std::nullopt) << "the credits did not stay";
  PressKey(x, id, "Escape");
  EXPECT_EQ(demo_.WaitForExit(kExitLimit), 0) << Stderr();
  ExpectCreditsLast();
}

// The window's own keys, pressed in the rain: each does what it says and none is a key for the
// demo, which would have ended the rain. (Xvfb has no window manager to make a window fill the
// screen, so for the fullscreen keys only that much shows.)
TEST_F(Window, TheWindowsOwnKeysAreNoKeysForTheDemo) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const fs::path pictures = dir() / "Bilder";
  fs::create_directories(pictures);
  fs::create_directories(dir() / ".config");
  std::ofstream(dir() / ".config" / "user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  const std::string someoneElses = "not the window's";
  std::ofstream(pictures / "velquint-0001.png") << someoneElses;
  const auto logo = CaptureFrames(dir(), 16800, kLogoShown - 10, kLogoShown);
  StartDemoReading("/dev/null", x);
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stderr();
  ASSERT_TRUE(AwaitPicture(x, id, logo, kRainLikeTheLogo, kSceneLimit)) << "no rain scene";
  const auto title = [&] { return x.Tool("xdotool getwindowname " + id); };
  // Two screenshots a moment apart: the same while the demo is held, never while it rains.
  const auto pictureStands = [&] {
    const auto before = Screenshot(x, id);
    std::this_thread::sleep_for(milliseconds(300));
    return PictureDifference(before, Screenshot(x, id)).value_or(255) == 0;
  };
  struct Case {
    const char* name;
    const char* keys;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {"F11", "F11", [] { return true; }},
      {"F11 again", "F11", [] { return true; }},
      {"Alt+Enter", "alt+Return", [] { return true; }},
      {"Alt+Enter again", "alt+Return", [] { return true; }},
      {"Ctrl+F5 saves into the pictures folder, over no file", "ctrl+F5",
       [&] {
         return fs::exists(pictures / "velquint-0002.png") &&
                title().find("saved " + (pictures / "velquint-0002.png").string()) !=
                    std::string::npos;
       }},
      {"the title names it for two seconds", "", [&] { return title() == kWindowTitle; }},
      {"Pause holds the demo and says so", "Pause",
       [&] { return title() == kPausedTitle && pictureStands(); }},
      // As on a PC: Shift, Ctrl, Alt and the lock keys alone leave it held (Caps Lock twice, to
      // leave the keyboard as it was).
      {"a lone Shift, Ctrl, Alt or lock key does not end it",
       "Shift_L Control_L Alt_L Caps_Lock Caps_Lock Num_Lock Num_Lock",
       [&] { return title() == kPausedTitle && pictureStands(); }},
      {"the next key goes on, and is not the demo's", "x",
       [&] { return title() == kWindowTitle && !pictureStands(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.keys != 0) PressKey(x, id, c.keys);
    EXPECT_TRUE(PollUntil(c.done, kExitLimit));
  }
  EXPECT_EQ(demo_.WaitForExit(kStillRunning), std::nullopt) << Stderr();
  EXPECT_EQ(Stdout().find(kCredits[0]), std::string::npos) << "a window key ended the rain";
  EXPECT_EQ(ReadFile(pictures / "velquint-0001.png"), someoneElses);
  EXPECT_EQ(Output("identify -format %wx%h '" + (pictures / "velquint-0002.png").string() + "'"),
            "1280x960");
  EXPECT_NE(Stderr().find("saved the picture as " + (pictures / "velquint-0002.png").string()),
            std::string::npos)
      << Stderr();
  PressKey(x, id, "space");
  EXPECT_TRUE(AwaitCredits()) << "the demo's keys still reach it";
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
      ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    } else {
      std::ofstream(dir() / "key.txt") << 'x';
      fds[0] = open((dir() / "key.txt").c_str(), O_RDONLY);
    }
    StartDemo(Environment(x), fds[0]);
    close(fds[0]);
    const std::string id = AwaitWindow(x);
    ASSERT_FALSE(id.empty()) << Stderr();
    if (c.pipeAfterRainStarts) {
      const auto logo = CaptureFrames(dir(), 16800, kLogoShown - 10, kLogoShown);
      ASSERT_TRUE(AwaitPicture(x, id, logo, kRainLikeTheLogo, kSceneLimit)) << "no rain scene";
      ASSERT_EQ(demo_.WaitForExit(milliseconds(0)), std::nullopt);
      ASSERT_EQ(write(fds[1], "q", 1), 1);
      ASSERT_TRUE(AwaitCredits()) << Stderr();
      // The credits stay until the input's next byte.
      EXPECT_EQ(demo_.WaitForExit(kStillRunning), std::nullopt);
      ASSERT_EQ(write(fds[1], "\n", 1), 1);
    }
    EXPECT_EQ(demo_.WaitForExit(kCreditsLimit), 0) << Stderr();
    if (fds[1] >= 0) close(fds[1]);
    ExpectCreditsLast();
  }
}

// A window out of sight is held as a minimised one is: unmapped from the start for longer than
// the title cards take, it shows the first card once it is shown again.
TEST_F(Window, AWindowOutOfSightIsHeldUntilShown) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const auto card = CaptureFrames(dir(), 4300, 210, 300);
  StartDemoReading("/dev/null", x);
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stderr();
  x.Tool("xdotool windowunmap " + id);
  std::this_thread::sleep_for(milliseconds(20000));  // past the rain's start at 16.7 s
  x.Tool("xdotool windowmap " + id);
  EXPECT_TRUE(AwaitPicture(x, id, card, 1.0, kSceneLimit)) << "the demo went on out of sight";
  demo_.Stop();
}

// The demo is watched, not worked at: the screen saver stays off while it runs, and comes on
// as usual while it is held or its credits stay.
TEST_F(Window, TheScreenSaverWaitsWhileTheDemoRunsOnly) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  ASSERT_TRUE(SetScreenSaverTimeout(x.display(), 1));
  ASSERT_TRUE(ScreenSaverIsOn(x.display()).has_value()) << "Xvfb without MIT-SCREEN-SAVER";
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  StartDemo(Environment(x), fds[0]);
  close(fds[0]);
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stderr();
  const milliseconds idle{3000};  // three times the screen saver's timeout
  const auto comesOn = [&](milliseconds within) {
    return PollUntil([&] { return ScreenSaverIsOn(x.display()) == true; }, within,
                     milliseconds(100));
  };
  EXPECT_FALSE(comesOn(idle)) << "on while the demo runs";
  PressKey(x, id, "Pause");
  EXPECT_TRUE(comesOn(idle)) << "held off while the demo is held";
  PressKey(x, id, "x");
  EXPECT_FALSE(comesOn(idle)) << "on while the demo runs again";
  ASSERT_EQ(write(fds[1], "q", 1), 1);
  ASSERT_TRUE(AwaitCredits()) << Stderr();
  // The credits fade in before they stay.
  EXPECT_TRUE(comesOn(kExitLimit)) << "held off while the credits stay";
  close(fds[1]);
  EXPECT_EQ(demo_.WaitForExit(kExitLimit), 0) << Stderr();
}

// After the demo's exit its last screen stays, the cursor blinking under the credits, until
// the viewer ends it; the exit code is still the demo's.
class Linger : public Window, public ::testing::WithParamInterface<const char*> {};

TEST_P(Linger, TheCreditsStayUntilTheViewerEndsThem) {
  const std::string ending = GetParam();
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // A key waiting from the start ends the rain at its first pass; the pipe stays open.
  ASSERT_EQ(write(fds[1], "q", 1), 1);
  StartDemo(
      Environment(x), fds[0],
      ending == "no-linger" ? std::vector<std::string>{"--no-linger"} : std::vector<std::string>{});
  close(fds[0]);
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stderr();
  ASSERT_TRUE(AwaitCredits()) << Stderr();
  if (ending == "no-linger") {
    EXPECT_EQ(demo_.WaitForExit(kExitLimit), 0) << Stderr();
  } else {
    // The cursor blinks: the window's picture changes while the program waits.
    const auto first = Screenshot(x, id);
    EXPECT_TRUE(PollUntil([&] { return Screenshot(x, id) != first; }, kExitLimit, milliseconds(0)))
        << "the picture never changes";
    EXPECT_EQ(demo_.WaitForExit(kStillRunning), std::nullopt) << "the credits did not stay";
    if (ending == "key") PressKey(x, id, "space");
    if (ending == "click") {
      x.Tool("xdotool mousemove --window " + id + " 100 100 click 1");
    }
    if (ending == "close") {
      EXPECT_TRUE(RequestClose(x.display(), id));
    }
    if (ending == "input byte") {
      ASSERT_EQ(write(fds[1], "x", 1), 1);
    }
    if (ending == "input end") close(std::exchange(fds[1], -1));
    if (ending == "SIGHUP") demo_.Signal(SIGHUP);
    EXPECT_EQ(demo_.WaitForExit(kExitLimit), ending == "SIGHUP" ? 128 + SIGHUP : 0) << Stderr();
  }
  if (fds[1] >= 0) close(fds[1]);
  ExpectCreditsLast();
}

INSTANTIATE_TEST_SUITE_P(Endings, Linger,
                         ::testing::Values("key", "click", "close", "input byte", "input end",
                                           "SIGHUP", "no-linger"),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

// Started with standard input closed, the program's next open descriptor would be 0: the X
// connection or the song's file would be read as keys. It is /dev/null before anything opens.
TEST_F(Window, AClosedStandardInputIsNullOnceTheWindowIsOpen) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  StartDemo(Environment(x), -1);
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stderr();
  std::error_code ec;
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(demo_.pid()) + "/fd/0", ec), "/dev/null")
      << ec.message();
  demo_.Stop();
}

TEST_F(Window, StopSignalsAndACloseRequestEndTheProgramAtOnce) {
  struct Case {
    const char* name;
    int signal;  // 0: a close request
    bool inRain;
    const char* input;  // an empty file: no key, ever
    int code;
  };
  const Case cases[] = {
      {"SIGTERM in the titles", SIGTERM, false, "/dev/null", 143},
      {"SIGINT in the titles", SIGINT, false, "/dev/null", 130},
      {"SIGHUP in the titles", SIGHUP, false, "/dev/null", 129},
      {"SIGQUIT in the titles", SIGQUIT, false, "/dev/null", 131},
      {"a close request in the titles", 0, false, "/dev/null", 0},
      {"SIGTERM in the rain, input empty", SIGTERM, true, "empty.txt", 143},
  };
  std::ofstream(dir() / "empty.txt").close();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    StartDemoReading(c.input[0] == '/' ? c.input : (dir() / c.input).string(), x);
    const std::string id = AwaitWindow(x);
    ASSERT_FALSE(id.empty()) << Stderr();
    if (c.inRain) {
      const auto logo = CaptureFrames(dir(), 16800, kLogoShown - 10, kLogoShown);
      ASSERT_TRUE(AwaitPicture(x, id, logo, kRainLikeTheLogo, kSceneLimit)) << "no rain scene";
    }
    ASSERT_EQ(demo_.WaitForExit(milliseconds(0)), std::nullopt) << "ended before the signal";
    if (c.signal != 0) {
      demo_.Signal(c.signal);
    } else {
      EXPECT_TRUE(RequestClose(x.display(), id));
    }
    EXPECT_EQ(demo_.WaitForExit(kExitLimit), c.code) << Stderr();
    EXPECT_EQ(Stdout().find(kCredits[0]), std::string::npos) << "the demo went on";
    demo_.Stop();
  }
}

// (--fullscreen is left to the window manager, which a bare Xvfb does not have.)
TEST_F(Window, TheOptionsSizeTheWindow) {
  struct Case {
    std::vector<std::string> args;
    int width;
    int height;
  };
  const Case cases[] = {
      {{"--window", "800x500"}, 800, 500},
      {{"--scale=2"}, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    StartDemoReading("/dev/null", x, c.args);
    const std::string id = AwaitWindow(x);
    ASSERT_FALSE(id.empty()) << Stderr();
    std::string geometry;
    EXPECT_TRUE(PollUntil(
        [&] {
          geometry = x.Tool("xdotool getwindowgeometry " + id);
          return geometry.find("Geometry: " + std::to_string(c.width) + "x" +
                               std::to_string(c.height)) != std::string::npos;
        },
        kExitLimit))
        << geometry;
    demo_.Stop();
  }
}

// The PC the port supplies has its card: without a sound output the demo runs as with one,
// silently, and says so once among its lines and once on standard error.
TEST_F(Window, WithoutASoundOutputTheDemoPlaysSilently) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  std::vector<std::string> env = Environment(x);
  env.push_back("SDL_AUDIODRIVER=no-such-driver");
  const auto card = CaptureFrames(dir(), 4300, 210, 300);
  const int null = open("/dev/null", O_RDONLY);  // as a menu starts it
  StartDemo(env, null);
  close(null);
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stdout() << Stderr();
  EXPECT_TRUE(AwaitPicture(x, id, card, 1.0, kSceneLimit)) << "not the demo as captured";
  const auto lines = Lines(Stdout());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), " No sound output here: the card plays to nothing ..."),
      lines.end())
      << Stdout();
  const std::string err = Stderr();
  const auto said = err.find("playing silently");
  EXPECT_NE(said, std::string::npos) << err;
  EXPECT_EQ(err.find("playing silently", said + 1), std::string::npos) << "said twice: " << err;
  demo_.Stop();
}

// Before the first mode switch the demo is in text mode and needs no display, as in DOS; the
// song is looked for in any case, in the current folder and then next to the program.
TEST_F(Window, TheTextModeStartNeedsNoDisplay) {
  const fs::path program = dir() / "bin" / "velquint";
  fs::create_directories(program.parent_path());
  fs::copy_file(fs::path(VELQUINT_BINARY_DIR) / "velquint", program);
  const fs::path song = fs::path(VELQUINT_BINARY_DIR) / "velquint.dat";
  fs::remove(dir() / "velquint.dat");
  struct Case {
    const char* name;
    const char* songHere;  // the song's name in the current folder, if any
    bool songNextToProgram;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int code;
    const char* lastLine;
    std::string stderrHas;
  };
  const std::string report = " 'Rain Over Velquint' loaded";
  const Case cases[] = {
      {"no song anywhere",
       nullptr,
       false,
       {},
       {"SDL_AUDIODRIVER=dummy"},
       0,
       "Or Maybe You Just Don't Have Enough EMS Memory...",
       "velquint.dat: not found in " + fs::canonical(dir()).string() + ", then " +
           fs::canonical(program.parent_path()).string()},
      {"the song in upper case",
       "VELQUINT.DAT",
       false,
       {},
       {"SDL_AUDIODRIVER=dummy"},
       2,
       nullptr,
       "needs a display"},
      {"the song next to the program",
       nullptr,
       true,
       {},
       {"SDL_AUDIODRIVER=dummy"},
       2,
       nullptr,
       "needs a display: none found (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {"a display that does not open",
       "velquint.dat",
       false,
       {"--nosound"},
       {"DISPLAY=:9999"},
       2,
       nullptr,
       "needs a display: none opens (DISPLAY=:9999)"},
      {"no sound card",
       "velquint.dat",
       false,
       {"--no-sound-card"},
       {},
       0,
       " SoundBlaster not found sorry ... ",
       ""},
      {"no sound output: it plays silently, so it needs its display",
       "velquint.dat",
       false,
       {},
       {"SDL_AUDIODRIVER=no-such-driver"},
       2,
       nullptr,
       "playing silently"},
      {"--nosound",
       "velquint.dat",
       false,
       {"--nosound"},
       {"SDL_AUDIODRIVER=no-such-driver"},
       2,
       nullptr,
       "needs a display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir())) {
      if (entry.path().filename() != "bin") fs::remove_all(entry.path());
    }
    fs::remove(program.parent_path() / "velquint.dat");
    if (c.songHere) fs::copy_file(song, dir() / c.songHere);
    if (c.songNextToProgram) fs::copy_file(song, program.parent_path() / "velquint.dat");
    std::vector<std::string> env{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", kLeakOptions};
    env.insert(env.end(), c.env.begin(), c.env.end());
    StartDemo(env, STDIN_FILENO, c.args, program);
    EXPECT_EQ(demo_.WaitForExit(kExitLimit), c.code) << Stderr();
    const auto lines = Lines(Stdout());
    ASSERT_FALSE(lines.empty()) << Stderr();
    if (c.lastLine) {
      EXPECT_EQ(lines.back(), c.lastLine);
    }
    if (c.code == kNoDisplayExitCode) {
      EXPECT_EQ(lines.front().rfind(report, 0), 0u) << Stdout();
    }
    EXPECT_NE(Stderr().find(c.stderrHas), std::string::npos) << Stderr();
  }
}

// What the desktop matches the window with: its class is the one the menu entry names, and its
// icon is the program's own, exactly as the icon theme has it.
TEST_F(Window, ClassIsTheMenuEntrysAndTheIconIsTheProgramsOwn) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  StartDemoReading("/dev/null", x);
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
  demo_.Stop();
}

// The two ways of scaling give one look: the credits kept up after the demo's exit, shot at the
// window's full size, are the same picture whether the CPU or the renderer scaled them (Xvfb's
// OpenGL is llvmpipe). Only the blinking cursor's cell may differ between two shots; a sampling
// difference would show along every glyph's edges.
TEST_F(Window, TheCpuAndTheGpuScalingShowTheSamePicture) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  constexpr int kCursorCellPixels = 12 * 48;  // a 9x16 cell at 960x720
  const auto differing = [&](const fs::path& a, const fs::path& b) {
    const std::string count =
        Output("compare -metric AE '" + a.string() + "' '" + b.string() + "' null: 2>&1");
    return count.empty() || !std::isdigit(static_cast<unsigned char>(count[0])) ? -1.0
                                                                                : std::stod(count);
  };
  const auto shoot = [&](const std::string& id, const fs::path& file) {
    x.Tool("import -window " + id + " '" + file.string() + "'");
  };
  for (const std::string scaling : {"cpu", "gpu"}) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(write(fds[1], "q", 1), 1);  // ends the rain at its first pass; the pipe stays open
    auto env = Environment(x);
    env.push_back("VELQUINT_SCALING=" + scaling);
    StartDemo(env, fds[0], {"--window", "960x720"});
    close(fds[0]);
    const std::string id = AwaitWindow(x);
    ASSERT_FALSE(id.empty()) << Stderr();
    ASSERT_TRUE(AwaitCredits()) << Stderr();
    const fs::path shot = dir() / (scaling + ".png");
    const fs::path before = dir() / (scaling + "-before.png");
    // Shots until two in a row agree: the credits have faded in.
    EXPECT_TRUE(PollUntil(
        [&] {
          shoot(id, before);
          std::this_thread::sleep_for(milliseconds(300));
          shoot(id, shot);
          const double d = differing(before, shot);
          return d >= 0 && d <= kCursorCellPixels;
        },
        kSceneLimit, milliseconds(0)))
        << scaling << ": the credits never stood still";
    demo_.Stop();
    close(fds[1]);
  }
  const double d = differing(dir() / "cpu.png", dir() / "gpu.png");
  EXPECT_GE(d, 0) << "compare failed";
  EXPECT_LE(d, kCursorCellPixels) << "pixels that differ between the CPU's and the GPU's scaling";
}

// OpenGL in Xvfb is Mesa's software rasterizer: the child the window asks which renderer it
// would get names it (or SDL's software renderer), prints nothing else and ends by itself.
TEST_F(Window, TheRendererProbeFindsXvfbsSoftwareRasterizer) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const auto run = testing::RunIn(
      dir(), "DISPLAY=" + x.display() + " VELQUINT_RENDERER_PROBE=1 " + kLeakOptions + " '" +
                 (fs::path(VELQUINT_BINARY_DIR) / "velquint").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_TRUE(IsSoftwareRasterizer(lines[0], lines[1])) << run.out;
}

// On every screen the window shows (the title cards, the rain, the demo held, the credits kept
// up) the window's own keys do what they say under a window manager, and neither they nor a
// modifier alone is a key for the demo: a key in the cards would end the rain at its first
// pass, in the rain it would end it, and on the credits it would end the program.
TEST_F(Window, TheWindowsOwnKeysWorkOnEveryScreen) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  fs::create_directories(dir() / "openbox");
  WindowManager wm(x, dir() / "openbox");
  ASSERT_TRUE(wm.ready()) << "openbox did not start";
  const auto logo = CaptureFrames(dir(), 16800, kLogoShown - 10, kLogoShown);
  StartDemoReading("/dev/null", x);
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stderr();
  const PictureSize windowed = WindowSize(x, id);
  const PictureSize screen{1280, 1024};
  const auto title = [&] { return x.Tool("xdotool getwindowname " + id); };
  int shots = 0;
  struct Case {
    const char* name;
    const char* keys;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {"Shift alone", "shift", [] { return true; }},
      {"Ctrl alone", "ctrl", [] { return true; }},
      {"Alt alone", "alt", [] { return true; }},
      {"AltGr alone", "ISO_Level3_Shift", [] { return true; }},
      {"Alt+Enter: fullscreen", "alt+Return", [&] { return WindowSize(x, id) == screen; }},
      {"Alt+Enter again: the window", "alt+Return", [&] { return WindowSize(x, id) == windowed; }},
      {"F11: fullscreen", "F11", [&] { return WindowSize(x, id) == screen; }},
      {"F11 again: the window", "F11", [&] { return WindowSize(x, id) == windowed; }},
      {"Ctrl+F5: a screenshot", "ctrl+F5", [&] { return SavedScreenshots() == shots + 1; }},
      {"F1: the window's keys in the title", "F1",
       [&] { return title().find("F1: these keys") != std::string::npos; }},
  };
  const auto pressAll = [&](const char* screen) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(screen) + ": " + c.name);
      shots = SavedScreenshots();
      PressKey(x, id, c.keys);
      EXPECT_TRUE(PollUntil(c.done, kExitLimit));
      EXPECT_EQ(demo_.WaitForExit(milliseconds(0)), std::nullopt) << Stderr();
    }
  };
  pressAll("title cards");
  EXPECT_EQ(Stdout().find(kCredits[0]), std::string::npos) << "the cards took too long";
  ASSERT_TRUE(AwaitPicture(x, id, logo, kRainLikeTheLogo, kSceneLimit)) << "no rain scene";
  pressAll("rain");
  PressKey(x, id, "Pause");
  ASSERT_TRUE(PollUntil([&] { return title() == kPausedTitle; }, kExitLimit)) << title();
  pressAll("paused");
  // Still held: the picture stands.
  const auto held = Screenshot(x, id);
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(PictureDifference(held, Screenshot(x, id)).value_or(255), 0) << "the demo went on";
  PressKey(x, id, "x");
  EXPECT_EQ(demo_.WaitForExit(kStillRunning), std::nullopt) << Stderr();
  EXPECT_EQ(Stdout().find(kCredits[0]), std::string::npos) << "a window key ended the rain";
  PressKey(x, id, "space");
  ASSERT_TRUE(AwaitCredits()) << Stderr();
  // The lingering credits say in the title how to close them.
  EXPECT_TRUE(PollUntil([&] { return title() == kLingerTitle; }, kExitLimit)) << title();
  pressAll("credits");
  EXPECT_EQ(demo_.WaitForExit(kStillRunning), std::nullopt) << "a window key closed the credits";
  PressKey(x, id, "Escape");
  EXPECT_EQ(demo_.WaitForExit(kExitLimit), 0) << Stderr();
}

// The window remembers its size, place and fullscreen for the next run, in a file of the XDG
// config folder; the command line wins for its run; a broken file is reported and ignored.
TEST_F(Window, TheWindowIsRememberedForTheNextRun) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  fs::create_directories(dir() / "openbox");
  WindowManager wm(x, dir() / "openbox");
  ASSERT_TRUE(wm.ready()) << "openbox did not start";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> file;  // written before the run; nothing: as the last run left it
    const char* keys;                 // pressed once the window shows, if any
    PictureSize opens;
    const char* remembers;  // what the file says after the run, apart from its place
    const char* says;       // on standard error
  };
  const Case cases[] = {
      {"a first run",
       {"--window", "800x600"},
       std::nullopt,
       nullptr,
       {800, 600},
       "size = 800x600",
       ""},
      {"the size remembered", {}, std::nullopt, nullptr, {800, 600}, "size = 800x600", ""},
      {"--scale wins", {"--scale", "2"}, std::nullopt, nullptr, {640, 480}, "size = 640x480", ""},
      {"fullscreen remembered with its size",
       {},
       std::nullopt,
       "F11",
       {640, 480},
       "size = 640x480\nposition = ",
       ""},
      {"and opened so", {}, std::nullopt, nullptr, {1280, 1024}, "fullscreen = yes", ""},
      {"--window wins over fullscreen",
       {"--window", "700x500"},
       std::nullopt,
       nullptr,
       {700, 500},
       "fullscreen = no",
       ""},
      {"a broken file",
       {},
       "size = big\n",
       nullptr,
       {960, 720},
       "size = 960x720",
       "line 1 is not one velquint writes"},
      {"someone else's file",
       {},
       "[Window]\nWidth=3\n",
       nullptr,
       {960, 720},
       "size = 960x720",
       "line 1 is not one velquint writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.file) {
      fs::create_directories(RememberedFile().parent_path());
      std::ofstream(RememberedFile()) << *c.file;
    }
    StartDemoReading("/dev/null", x, c.args);
    const std::string id = AwaitWindow(x);
    ASSERT_FALSE(id.empty()) << Stderr();
    if (c.keys) {
      EXPECT_TRUE(PollUntil([&] { return WindowSize(x, id) == c.opens; }, kExitLimit));
      PressKey(x, id, c.keys);
      EXPECT_TRUE(PollUntil(
          [&] {
            return WindowSize(x, id) == PictureSize{1280, 1024};
          },
          kExitLimit));
    } else {
      EXPECT_TRUE(PollUntil([&] { return WindowSize(x, id) == c.opens; }, kExitLimit))
          << WindowSize(x, id).width << 'x' << WindowSize(x, id).height;
    }
    ASSERT_TRUE(RequestClose(x.display(), id));
    EXPECT_EQ(demo_.WaitForExit(kExitLimit), 0) << Stderr();
    EXPECT_NE(ReadFile(RememberedFile()).find(c.remembers), std::string::npos)
        << ReadFile(RememberedFile());
    EXPECT_NE(Stderr().find(c.says), std::string::npos) << Stderr();
  }
  // Nothing but the file is left in its folder: it was replaced whole.
  EXPECT_EQ(std::distance(fs::directory_iterator(RememberedFile().parent_path()),
                          fs::directory_iterator()),
            1);
}

// A window asked larger than the screen, or too small to show every pixel, is kept on the screen
// and large enough, and the program says what it changed.
TEST_F(Window, AWindowIsKeptOnTheScreen) {
  XServer x("3840x2160x24");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  fs::create_directories(dir() / "openbox");
  WindowManager wm(x, dir() / "openbox");
  ASSERT_TRUE(wm.ready()) << "openbox did not start";
  struct Case {
    std::vector<std::string> args;
    PictureSize most;  // at most this large
    PictureSize least;
    const char* says;
  };
  const Case cases[] = {
      {{"--scale", "9"}, {3840, 2160}, {2700, 2025}, "a window of 2880x2160 is larger than the"},
      {{"--window", "100x100"}, {320, 240}, {320, 240}, "a window of 100x100 cannot show every"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    fs::remove(RememberedFile());
    StartDemoReading("/dev/null", x, c.args);
    const std::string id = AwaitWindow(x);
    ASSERT_FALSE(id.empty()) << Stderr();
    PictureSize size;
    EXPECT_TRUE(PollUntil(
        [&] {
          size = WindowSize(x, id);
          return size.width > 0;
        },
        kExitLimit));
    EXPECT_LE(size.width, c.most.width);
    EXPECT_LE(size.height, c.most.height);
    EXPECT_GE(size.width, c.least.width);
    EXPECT_GE(size.height, c.least.height);
    EXPECT_TRUE(PollUntil([&] { return Stderr().find(c.says) != std::string::npos; }, kExitLimit))
        << Stderr();
    demo_.Stop();
  }
}

// Both scalings show the capture's picture: sharp at 4:3 filling the window, integer as the
// largest whole multiple (3x at 960x720) with black bars above and below.
TEST_F(Window, BothScalingsShowTheCapturesPicture) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const auto card = CaptureFrames(dir(), 4300, 210, 300);
  struct Case {
    const char* scaling;
    PictureRect picture;  // where the picture is in the 960x720 window
  };
  const Case cases[] = {{"sharp", {0, 0, 960, 720}}, {"integer", {0, 60, 960, 600}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scaling);
    StartDemoReading("/dev/null", x, {"--window", "960x720", "--scaling", c.scaling});
    const std::string id = AwaitWindow(x);
    ASSERT_FALSE(id.empty()) << Stderr();
    const fs::path shot = dir() / "scaled.png";
    const auto crop = [&](const PictureRect& r) {
      const fs::path cropped = dir() / "cropped.png";
      Output("convert '" + shot.string() + "' -crop " + std::to_string(r.width) + "x" +
             std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
             " +repage '" + cropped.string() + "'");
      return ReducedPicture(cropped);
    };
    EXPECT_TRUE(PollUntil(
        [&] {
          x.Tool("import -window " + id + " '" + shot.string() + "'");
          return ClosestDifference(crop(c.picture), card) <= 1.0;
        },
        kSceneLimit, milliseconds(0)))
        << "the first card as the capture shows it is never in its place";
    if (c.picture.y > 0) {
      const std::string bars =
          Output("convert '" + shot.string() +
                 "' \\( -clone 0 -crop 960x60+0+0 \\) \\( -clone 0 "
                 "-crop 960x60+0+660 \\) -delete 0 -append -format '%[fx:maxima.r+maxima.g+"
                 "maxima.b]' info:");
      EXPECT_EQ(bars, "0") << "the bars are not black";
    }
    demo_.Stop();
  }
}

// Started from a menu with no song or no card, the demo ends in text mode before any picture;
// where there is a display the window shows that text screen, with the reason where a window
// user can read it (the title), until a key; the exit code is still the demo's.
TEST_F(Window, ATextModeEndingIsShownInTheWindow) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const fs::path program = dir() / "bin" / "velquint";
  fs::create_directories(program.parent_path());
  fs::copy_file(fs::path(VELQUINT_BINARY_DIR) / "velquint", program);
  struct Case {
    const char* name;
    bool song;
    std::vector<std::string> args;
    const char* lastLine;
    const char* titleHas;
  };
  const Case cases[] = {
      {"no song",
       false,
       {},
       "Or Maybe You Just Don't Have Enough EMS Memory...",
       "velquint.dat: not found in "},
      {"no sound card",
       true,
       {"--no-sound-card"},
       " SoundBlaster not found sorry ... ",
       "any key or a click closes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir() / "velquint.dat");
    if (c.song)
      fs::copy_file(fs::path(VELQUINT_BINARY_DIR) / "velquint.dat", dir() / "velquint.dat");
    const int null = open("/dev/null", O_RDONLY);  // as a menu starts it
    StartDemo(Environment(x), null, c.args, program);
    close(null);
    std::string id;
    ASSERT_TRUE(PollUntil(
        [&] {
          id = x.Tool("xdotool search --onlyvisible --name '^VELDAR QUINT - '");
          return !id.empty();
        },
        kWindowLimit))
        << Stderr();
    id = id.substr(0, id.find('\n'));
    EXPECT_NE(x.Tool("xdotool getwindowname " + id).find(c.titleHas), std::string::npos)
        << x.Tool("xdotool getwindowname " + id);
    EXPECT_EQ(demo_.WaitForExit(kStillRunning), std::nullopt) << "the text screen did not stay";
    // The text screen: its lines in light grey on black, not a black window.
    EXPECT_TRUE(PollUntil(
        [&] { return x.Tool("import -window " + id + " -format '%[fx:maxima.r]' info:") != "0"; },
        kExitLimit))
        << "a black window";
    PressKey(x, id, "space");
    EXPECT_EQ(demo_.WaitForExit(kExitLimit), 0) << Stderr();
    const auto lines = Lines(Stdout());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.lastLine);
  }
}

// On Wayland without a GPU (weston drawing in software, at a scale of 2), the window shows the
// demo as the capture does, drawn at the output's own pixels: its buffers are twice its size;
// it is remembered without a place.
// Where there is no way to draw at all (the CPU's scaling asked for: Wayland gives no window
// surface), the program says so once and ends with code 2.
TEST_F(Window, OnWaylandWithoutAGpuAtScale2) {
  XServer x("1920x1080x24");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  Weston weston(x, dir(), 2, 960, 540);
  ASSERT_TRUE(weston.ready()) << ReadFile(dir() / "weston.err");
  const auto card = CaptureFrames(dir(), 4300, 210, 300);
  // Mesa's EGL for Wayland keeps memory that LeakSanitizer finds only after SDL has unloaded it,
  // where no suppression can name it: the sanitizer build checks the window's leaks on X11.
  const auto waylandEnvironment = [&] {
    auto env = Environment(x);
    for (const std::string& change : weston.ClientEnvironment()) env.push_back(change);
    env.push_back("LSAN_OPTIONS=detect_leaks=0");
    return env;
  };
  auto env = waylandEnvironment();
  env.push_back("WAYLAND_DEBUG=client");  // the buffers handed to the compositor, on stderr
  StartDemo(env, STDIN_FILENO, {"--fullscreen"});
  const fs::path shot = dir() / "weston.png";
  const auto picture = [&] {
    x.Tool("import -window " + weston.output() + " '" + shot.string() + "'");
    const fs::path cropped = dir() / "weston-picture.png";
    Output("convert '" + shot.string() + "' -crop 1440x1080+240+0 +repage '" + cropped.string() +
           "'");
    return ReducedPicture(cropped);
  };
  EXPECT_TRUE(PollUntil([&] { return ClosestDifference(picture(), card) <= 1.0; }, kSceneLimit,
                        milliseconds(0)))
      << "the first card as the capture shows it is never on weston's output";
  demo_.Signal(SIGTERM);
  EXPECT_EQ(demo_.WaitForExit(kExitLimit), 128 + SIGTERM);
  const std::string protocol = Stderr();
  // Remembered, fullscreen with the size it opened at, but no place: Wayland tells none.
  const std::string remembered = ReadFile(RememberedFile());
  EXPECT_NE(remembered.find("size = "), std::string::npos) << remembered;
  EXPECT_NE(remembered.find("fullscreen = yes"), std::string::npos) << remembered;
  EXPECT_EQ(remembered.find("position"), std::string::npos) << remembered;
  EXPECT_NE(protocol.find(".set_buffer_scale(2)"), std::string::npos);
  EXPECT_NE(protocol.find(".create_buffer(new id wl_buffer@"), std::string::npos);
  EXPECT_NE(protocol.find(", 0, 1920, 1080, 7680, "), std::string::npos)
      << "no buffer of the output's 1920x1080 pixels";

  env = waylandEnvironment();
  env.push_back("VELQUINT_SCALING=cpu");
  StartDemo(env, STDIN_FILENO);
  EXPECT_EQ(demo_.WaitForExit(kExitLimit), kNoDisplayExitCode) << Stderr();
  const auto said = Lines(Stderr());
  ASSERT_EQ(said.size(), 1u) << Stderr();
  EXPECT_EQ(said[0].rfind("velquint: cannot draw in the window: ", 0), 0u) << Stderr();
}

// With --raw-screenshots each screenshot is also saved as the picture itself, pixel for pixel,
// beside the 4:3 one; both files say the shape of their pixels, so that viewers show them at 4:3.
TEST_F(Window, RawScreenshotsAreSavedBesideThe4By3Ones) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const auto card = CaptureFrames(dir(), 4300, 210, 300);
  StartDemoReading("/dev/null", x, {"--raw-screenshots"});
  const std::string id = AwaitWindow(x);
  ASSERT_FALSE(id.empty()) << Stderr();
  ASSERT_TRUE(AwaitPicture(x, id, card, 1.0, kSceneLimit)) << "no first card";
  PressKey(x, id, "ctrl+F5");
  const fs::path scaled = dir() / "velquint-0001.png";
  const fs::path raw = dir() / "velquint-0001-raw.png";
  // Both are named on standard error once written whole (a file exists from its first byte).
  ASSERT_TRUE(PollUntil(
      [&] { return Stderr().find("and the raw picture as " + raw.string()) != std::string::npos; },
      kExitLimit))
      << Stderr();
  demo_.Stop();
  struct Case {
    fs::path file;
    const char* size;
    std::pair<std::uint32_t, std::uint32_t> aspect;
  };
  const Case cases[] = {{scaled, "1280x960", {1, 1}}, {raw, "320x200", {6, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    EXPECT_EQ(Output("identify -format %wx%h '" + c.file.string() + "'"), c.size);
    EXPECT_EQ(testing::PngPixelsPerUnit(c.file), c.aspect);
    EXPECT_LE(ClosestDifference(ReducedPicture(c.file), card), 1.0) << "not the card";
  }
}

}  // namespace
}  // namespace velquint
