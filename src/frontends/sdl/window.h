// The window `velquint` shows the PC in: it opens at the first mode switch, shows 320x200 and
// 720x400 at 4:3 with sharp scaling, presents at the display's refresh at the PC's own time
// points, and turns window keys, redirected standard input and stop signals into what the PC
// sees. The demo never calls it: the PC does, from its waits.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "frontends/common/frame_picture.h"
#include "frontends/sdl/console_input.h"
#include "frontends/sdl/picture_geometry.h"
#include "pc/frontend.h"
#include "pc/pc.h"

namespace velquint {

inline constexpr char kWindowTitle[] = "VELDAR QUINT";
inline constexpr PictureSize kScreenshotSize{1280, 960};
// How often input is looked at while no frame is due (signals, redirected input, events).
inline constexpr PcTime kInputPollInterval = Milliseconds(10);
inline constexpr int kFallbackRefreshHz = 60;

class SdlWindow final : public Display, public InputSource {
 public:
  // SDL's video must be initialised; the window itself opens at the first mode switch.
  explicit SdlWindow(Pc& pc);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  PcTime NextFrameAt(PcTime now) const override;
  void ShowFrame(const Vga& vga, PcTime at) override;
  void ModeChanged(const Vga& vga) override;

  void Poll(Pc& pc, PcTime now) override;
  PcTime NextInputAt(PcTime now) const override;

  // Renders the current picture and presents it; false when SDL fails.
  bool Present(const Vga& vga, PcTime at);
  bool IsOpen() const { return window_ != nullptr; }
  bool HasVsync() const { return vsync_; }
  void Close();

 private:
  void Open();
  void HandleKey(Pc& pc, const SDL_KeyboardEvent& key);
  void ToggleFullscreen();
  void SaveScreenshot(const Vga& vga, PcTime at);
  bool Upload(const Vga& vga);

  Pc& pc_;
  RedirectedInput stdinInput_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;
  SDL_Texture* prescaled_ = nullptr;
  PictureSize sourceSize_{};
  PictureSize prescaledSize_{};
  PictureSize maxTextureSize_{};
  bool vsync_ = false;
  PcTime framePeriod_ = Milliseconds(1000) / kFallbackRefreshHz;
  PcTime nextFrameAt_ = kNever;
  bool redraw_ = true;
  // The last picture shown, so an unchanged one is not presented again.
  FramePicture picture_{};
  FramePicture shown_{};
  PaletteBuffer shownDac_{};
  int screenshotNumber_ = 0;
};

// The whole program in a window: checks for a display, runs the demo with `player`, returns
// the exit code.
class ModulePlayer;
int RunWindow(ModulePlayer& player);

// SDL offers a real display unless only its offscreen or dummy driver came up and
// SDL_VIDEODRIVER did not ask for it. SDL's video must be initialised.
bool IsRealDisplay(const char* currentDriver, const char* requestedDriver);

inline constexpr int kNoDisplayExitCode = 2;

}  // namespace velquint
