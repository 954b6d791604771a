// The window `velquint` shows the PC in: it opens at the first mode switch, shows 320x200 and
// 720x400 at 4:3 with sharp scaling, presents at the display's refresh at the PC's own time
// points, and turns window keys, redirected standard input and stop signals into what the PC
// sees. The demo never calls it: the PC does, from its waits.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontends/common/frame_picture.h"
#include "frontends/common/picture_geometry.h"
#include "frontends/common/present_pacing.h"
#include "frontends/common/shown_picture.h"
#include "frontends/sdl/console_input.h"
#include "frontends/sdl/presenter.h"
#include "frontends/sdl/remembered_window.h"
#include "frontends/sdl/window_settings.h"
#include "pc/frontend.h"
#include "pc/pc.h"

namespace velquint {

inline constexpr char kWindowTitle[] = "VELDAR QUINT";
inline constexpr char kPausedTitle[] = "VELDAR QUINT - paused (any key goes on)";
// The demo has ended and its last screen stays until the viewer ends it.
inline constexpr char kLingerTitle[] = "VELDAR QUINT - the end: any key or a click closes";
// After why the demo ended before its pictures, in the same title.
inline constexpr char kLingerAfterReason[] = " - any key or a click closes";
// F1: the window's own keys, none of them a key for the demo, for as long as one reads them.
inline constexpr char kHelpTitle[] =
    "VELDAR QUINT - F11 or Alt+Enter: fullscreen - Pause: hold - Ctrl+F5 or PrintScreen: "
    "screenshot - F1: these keys";
inline constexpr Uint32 kHelpTitleMs = 8000;
// How long the title names a screenshot just saved.
inline constexpr Uint32 kScreenshotTitleMs = 2000;
inline constexpr PictureSize kScreenshotSize{1280, 960};
inline constexpr int kLastScreenshotNumber = 9999;
// How often input is looked at while no frame is due (signals, redirected input, events).
inline constexpr PcTime kInputPollInterval = Milliseconds(10);
// How much of a window's top must lie on a screen for a remembered place to be kept: enough of
// its title bar to be seen and grabbed.
inline constexpr PictureSize kGrabbableTop{100, 32};
// How long a window asked at a size waits for the window manager to tell its frame, and how often
// it looks meanwhile.
inline constexpr Uint64 kFrameWaitMs = 300;
inline constexpr Uint32 kFramePollMs = 10;
// The window's own icon: one size, which the window manager scales for its task bar.
inline constexpr int kWindowIconSize = 64;

// What a window event means for the program.
enum class WindowEvent { kNone, kKey, kClick, kClose };

class SdlAudioDevice;

class SdlWindow final : public Display, public InputSource {
 public:
  // The window opens at the first mode switch, which is also when SDL's video is started and a
  // display asked for: without one the program ends with kNoDisplayExitCode.
  // `audio`, when given, is held with the rest of the machine while the window is paused.
  explicit SdlWindow(Pc& pc, WindowSettings settings = {}, SdlAudioDevice* audio = nullptr);
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  PcTime NextFrameAt(PcTime now) const override;
  void ShowFrame(const Vga& vga, PcTime at) override;
  void ModeChanged(const Vga& vga) override;

  // Polls for the PC it was made with (the only one it sees).
  void Poll(Pc& pc, PcTime now) override;
  PcTime NextInputAt(PcTime now) const override;

  // Renders the current picture and presents it; false when SDL fails.
  bool Present(const Vga& vga, PcTime at);
  bool IsOpen() const { return window_ != nullptr; }
  // Pictures handed to the display so far (an unchanged picture is not presented again).
  std::uint64_t PresentCount() const { return presentCount_; }
  // True when the program was ended from outside the demo: the window closed, a stop signal.
  bool EndRequested() const { return endRequested_; }

  // After the demo's exit: keeps its last screen on the window, the cursor blinking, until a
  // key, a click or a close request (or with standard input redirected, its next byte or its
  // end), as the DOS screen stayed. A demo that ended before its first mode switch (no song, no
  // card) is shown now, its text screen with `reason` in the title, where there is a display.
  // Returns `code`, or a stop signal's code when one ends it.
  int Linger(int code, const std::string& reason = {});

  // How the window is now, to open so next time: its size in a window (also when fullscreen),
  // its place where the desktop tells it, and whether it is fullscreen; nothing before it opened.
  std::optional<RememberedWindow> Placement() const;

 private:
  // Opens the window and chooses how to draw; false with `why` when there is no display, no
  // window or no way to draw in it (then no window is left). `seen`: only on a display a person
  // sees, not on SDL's offscreen or dummy driver even where SDL_VIDEODRIVER asks for it.
  bool Open(std::string& why, bool seen = false);
  std::unique_ptr<Presenter> ChooseScaling(std::string& why);
  // Once the window is shown with its frame: kept on `display` with it (resized and centred when
  // it would not be) and large enough for every pixel; what was changed from the asked size is
  // said on standard error.
  void KeepOnScreen(PictureSize asked, PictureSize opened, int display);
  void NoteWindowedPlacement();
  WindowEvent Handle(const SDL_Event& event, PcTime now);
  WindowEvent HandleKey(const SDL_KeyboardEvent& key);
  void ToggleFullscreen();
  void SaveScreenshot(const Vga& vga, PcTime at);
  // Why the machine is held: Pause until the next key, or a minimised window until it shows.
  enum class HoldReason { kPauseKey, kHidden };
  // Holds the PC's clock, its music and its picture until `reason` ends; the key that ends a
  // pause is no key for the demo.
  // Returns kClose when a close request or a stop signal came meanwhile.
  WindowEvent HoldUntilResumed(HoldReason reason);
  // The title the window shows, and one shown instead for `ms`.
  void SetBaseTitle(const char* title);
  void ShowTitleFor(const std::string& title, Uint32 ms);
  void RestoreTitleWhenDue();

  Pc& pc_;
  WindowSettings settings_;
  SdlAudioDevice* audio_;
  // The text input of the key that ended a pause is dropped with it.
  bool dropText_ = false;
  bool lingering_ = false;
  bool openTried_ = false;
  // The window's size and place while not fullscreen, for the next run.
  PictureSize windowedSize_{};
  std::optional<WindowPosition> windowedPosition_;
  const char* baseTitle_ = kWindowTitle;
  std::string lingerTitle_;
  Uint64 titleRestoreAt_ = 0;  // SDL_GetTicks64() at which a screenshot's title goes; 0: none
  RedirectedInput stdinInput_;
  bool endRequested_ = false;
  // In this order, so that the presenter (with its renderer) goes before its window.
  SdlWindowHandle window_;
  std::unique_ptr<Presenter> presenter_;
  PcTime framePeriod_ = RefreshPeriod(0);
  PcTime nextFrameAt_ = kNever;
  PcTime nextPumpAt_{};
  // The picture last shown, so an unchanged one is not presented again, and whether it needs
  // drawing again.
  ShownPicture shown_;
  int screenshotNumber_ = 0;
  std::uint64_t presentCount_ = 0;
};

inline constexpr int kNoDisplayExitCode = 2;

}  // namespace velquint
