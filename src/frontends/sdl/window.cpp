#include "frontends/sdl/window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "assets/app_icon.h"
#include "frontends/common/platform.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/sharp_scaler.h"
#include "frontends/common/stop_signals.h"
#include "frontends/sdl/audio_device.h"
#include "frontends/sdl/display_check.h"
#include "frontends/sdl/key_mapping.h"
#include "frontends/sdl/pictures_folder.h"
#include "frontends/sdl/renderer_presenter.h"
#include "frontends/sdl/renderer_probe.h"
#include "frontends/sdl/surface_presenter.h"

namespace velquint {
namespace {

// The icon the desktop's menus show, made from the logo; without it the window keeps SDL's.
void SetWindowIcon(SDL_Window* window) {
  AppIcon icon = MakeAppIcon(kWindowIconSize);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.pixels.data(), icon.size, icon.size, 32,
      icon.size * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);  // takes a copy
  SDL_FreeSurface(surface);
}

// Which display was asked for and did not open, or that none was.
std::string NoDisplayReason() {
  std::string named;
  for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = SDL_getenv(variable);
    if (value && *value) named += (named.empty() ? "" : ", ") + std::string(variable) + "=" + value;
  }
  return named.empty() ? "none found (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                       : "none opens (" + named + ")";
}

// Lets the screen saver come on (or holds it off). SDL 2.26 holds it off on X11 through the
// MIT-SCREEN-SAVER extension where no D-Bus screen saver answers, but lets it go only through
// D-Bus: there, the extension is told itself, through the same libraries SDL loads. Elsewhere
// (an SDL without X11, as on Windows) SDL's own calls do it all.
void AllowScreenSaver(SDL_Window* window, bool allow) {
  if (allow) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (!allow || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  using Suspend = int (*)(void*, int);
  using Flush = int (*)(void*);
  void* xss = SDL_LoadObject("libXss.so.1");
  void* x11 = SDL_LoadObject("libX11.so.6");
  auto suspend = xss != nullptr
                     ? reinterpret_cast<Suspend>(SDL_LoadFunction(xss, "XScreenSaverSuspend"))
                     : nullptr;
  auto flush = x11 != nullptr ? reinterpret_cast<Flush>(SDL_LoadFunction(x11, "XFlush")) : nullptr;
  if (suspend != nullptr && flush != nullptr) {
    suspend(info.info.x11.display, 0);
    flush(info.info.x11.display);
  }
  // The handles stay loaded, as SDL keeps them loaded too.
#else
  (void)window;
#endif
}

// The asked place where enough of the window's top would lie on one of the screens, with that
// screen's index in `display`; else none (the window is centred on the first screen).
std::optional<WindowPosition> PositionOnAScreen(const WindowSettings& settings, int& display) {
  display = 0;
  if (!settings.position) return std::nullopt;
  const int width = settings.size ? settings.size->width : kSmallestShownWindow.width;
  const SDL_Rect top{settings.position->x, settings.position->y,
                     std::min(width, kGrabbableTop.width), kGrabbableTop.height};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    SDL_Rect seen{};
    if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 &&
        SDL_IntersectRect(&top, &bounds, &seen) == SDL_TRUE && seen.w == top.w && seen.h == top.h) {
      display = i;
      return settings.position;
    }
  }
  return std::nullopt;
}

}  // namespace

SdlWindow::SdlWindow(Pc& pc, WindowSettings settings, SdlAudioDevice* audio)
    : pc_(pc),
      settings_(settings),
      audio_(audio),
      stdinInput_(OpenRedirectedInput(kStandardInput)) {}

bool SdlWindow::Open(std::string& why, bool seen) {
  openTried_ = true;
  // Else SDL 2 makes the window surface an OpenGL texture (drawn by a software rasterizer where
  // there is no GPU); it must be set before the surface is first asked for.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Asked for only now, so that a start that ends in text mode needs no display, as in DOS.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 ||
      !IsRealDisplay(SDL_GetCurrentVideoDriver(), seen ? nullptr : SDL_getenv("SDL_VIDEODRIVER"))) {
    why =
        "needs a display: " + NoDisplayReason() + "; velquint-capture records the demo without one";
    return false;
  }
  int display = 0;
  const std::optional<WindowPosition> position = PositionOnAScreen(settings_, display);
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) desktop = {0, 1280, 960, 0, nullptr};
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {};
  // Within the screen before the frame is known; KeepOnScreen takes the frame off once it is.
  const PictureSize size = settings_.size ? FitWindowOnScreen(*settings_.size, {usable.w, usable.h})
                                          : InitialWindowSize({desktop.w, desktop.h});
  // High-DPI aware: on an output scaled by 2 the picture is drawn at the output's own pixels
  // rather than at the window's size and blown up by the compositor.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (settings_.fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : Uint32{0});
  const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  window_.reset(SDL_CreateWindow(kWindowTitle, position ? position->x : centred,
                                 position ? position->y : centred, size.width, size.height, flags));
  if (!window_) {
    why = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), kSmallestShownWindow.width, kSmallestShownWindow.height);
  windowedSize_ = size;
  windowedPosition_ = position;
  if (!settings_.fullscreen) NoteWindowedPlacement();
  SetWindowIcon(window_.get());
  presenter_ = ChooseScaling(why);
  if (!presenter_) {
    window_.reset();  // nothing is shown in it, nor kept up after the demo's exit
    return false;
  }
  // The demo is watched, not worked at: the screen stays awake while it runs (allowed again
  // while its credits linger or it is held).
  AllowScreenSaver(window_.get(), false);
  SDL_DisplayMode mode{};
  framePeriod_ =
      settings_.sync == PresentSync::kDemo
          ? RefreshTime(1)
          : RefreshPeriod(SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 ? mode.refresh_rate
                                                                              : 0);
  if (settings_.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  // Last: made before the renderer, the wait for the frame's events left an OpenGL renderer on
  // Mesa's software rasterizer blocked on the X server once a screenshot was taken (seen in
  // Xvfb); made after it, it is not.
  if (settings_.size && !settings_.fullscreen) KeepOnScreen(*settings_.size, size, display);
  return true;
}

void SdlWindow::KeepOnScreen(PictureSize asked, PictureSize opened, int display) {
  // The frame is told in an event that follows the window's mapping, if there is a window
  // manager at all: looked for a moment.
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  for (Uint64 until = SDL_GetTicks64() + kFrameWaitMs; top == 0 && SDL_GetTicks64() < until;) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) != 0) {
      top = left = bottom = right = 0;
      break;
    }
    if (top == 0) SDL_Delay(kFramePollMs);
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {};
  const PictureSize inside{usable.w - left - right, usable.h - top - bottom};
  const PictureSize fitted = FitWindowOnScreen(asked, usable.w > 0 ? inside : PictureSize{});
  if (fitted != opened && usable.w > 0) {
    SDL_SetWindowSize(window_.get(), fitted.width, fitted.height);
    SDL_SetWindowPosition(window_.get(), usable.x + left + (inside.width - fitted.width) / 2,
                          usable.y + top + (inside.height - fitted.height) / 2);
  }
  if (fitted == asked) return;
  std::cerr << "velquint: a window of " << asked.width << 'x' << asked.height
            << (asked.width < kSmallestShownWindow.width ||
                        asked.height < kSmallestShownWindow.height
                    ? " cannot show every pixel"
                    : " is larger than the screen's " + std::to_string(usable.w) + "x" +
                          std::to_string(usable.h) + " with its frame")
            << ": it opens at " << fitted.width << 'x' << fitted.height << '\n';
}

void SdlWindow::NoteWindowedPlacement() {
  if (!window_ || (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0) return;
  SDL_GetWindowSize(window_.get(), &windowedSize_.width, &windowedSize_.height);
  // Wayland tells no client where its window is.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "wayland") return;
  WindowPosition position;
  SDL_GetWindowPosition(window_.get(), &position.x, &position.y);
  windowedPosition_ = position;
}

std::optional<RememberedWindow> SdlWindow::Placement() const {
  if (!window_) return std::nullopt;
  return RememberedWindow{windowedSize_, windowedPosition_,
                          (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0};
}

// The GPU scales where there is one; where the renderer would draw on the CPU anyway, the
// picture is scaled on the CPU and only what changed is handed over. VELQUINT_SCALING=cpu or gpu
// chooses for measuring and troubleshooting.
std::unique_ptr<Presenter> SdlWindow::ChooseScaling(std::string& why) {
  const char* asked = std::getenv("VELQUINT_SCALING");
  const std::string_view scaling = asked ? asked : "";
  bool onCpu = scaling == "cpu";
  if (scaling.empty()) {
    // Asked of a child first, so that a software rasterizer is never loaded here.
    const auto names = ProbeRenderer();
    onCpu = names && IsSoftwareRasterizer(names->renderer, names->device);
  }
  // Each of the demo's refreshes at its own time: a present may not wait for the display's.
  const Uint32 flags = settings_.sync == PresentSync::kDemo
                           ? kWindowRendererFlags & ~Uint32{SDL_RENDERER_PRESENTVSYNC}
                           : kWindowRendererFlags;
  SdlRendererHandle renderer;
  if (!onCpu) renderer.reset(SDL_CreateRenderer(window_.get(), -1, flags));
  if (renderer && scaling.empty()) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer.get(), &info);
    if (IsSoftwareRasterizer(info.name, RendererDeviceName(renderer.get()))) renderer.reset();
  }
  std::string noSurface;
  if (!renderer) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    noSurface = surface ? "the window surface's pixels are not the scaler's" : SDL_GetError();
    if (surface && IsScalerFormat(*surface->format)) {
      return std::make_unique<SurfacePresenter>(window_.get(), kTextPicturePixels,
                                                settings_.scaling);
    }
    // SDL's Wayland driver has no window surface of its own: there the renderer is the way to
    // the screen, a software rasterizer or not.
    if (scaling != "cpu") renderer.reset(SDL_CreateRenderer(window_.get(), -1, flags));
  }
  if (!renderer) {
    const std::string notAccelerated = SDL_GetError();
    renderer.reset(
        SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
    if (!renderer) {
      why = "cannot draw in the window: " + std::string(SDL_GetError());
      for (const std::string& also : {notAccelerated, noSurface}) {
        if (!also.empty() && why.find(also) == std::string::npos) why += "; " + also;
      }
      return nullptr;
    }
    std::cerr << "velquint: no accelerated renderer (" << notAccelerated
              << "); using SDL's software renderer\n";
  }
  return std::make_unique<RendererPresenter>(window_.get(), std::move(renderer), settings_.scaling);
}

PcTime SdlWindow::NextFrameAt(PcTime /*now*/) const {
  return window_ ? nextFrameAt_ : kNever;
}

void SdlWindow::ModeChanged(const Vga& /*vga*/) {
  if (std::string why; !window_ && !Open(why)) {
    std::cerr << "velquint: " << why << '\n';
    Exit(pc_, kNoDisplayExitCode);
  }
  nextFrameAt_ = PcTime{};  // show the new mode at once
  shown_.Invalidate();
}

void SdlWindow::ShowFrame(const Vga& vga, PcTime at) {
  Present(vga, at);
  if (settings_.sync == PresentSync::kDemo) {
    nextFrameAt_ = RefreshTime(RefreshesAt(at) + 1);  // the next of the demo's refreshes
    return;
  }
  // Whether or not the present waited for a vertical blank (a vsync flag is no promise of it).
  nextFrameAt_ = NextPresentTarget(nextFrameAt_, at, framePeriod_);
}

bool SdlWindow::Present(const Vga& vga, PcTime at) {
  if (!window_ || !presenter_) return false;
  if (!shown_.Update(vga, RefreshesAt(at))) return true;
  const PresentOutcome outcome =
      presenter_->Present(shown_.picture(), shown_.dac(), shown_.whole());
  if (outcome == PresentOutcome::kFailed) return false;  // still to draw at the next present
  if (outcome == PresentOutcome::kShown) ++presentCount_;
  shown_.Drawn();
  return true;
}

void SdlWindow::Poll(Pc& /*pc*/, PcTime now) {
  if (StopSignalReceived()) {
    endRequested_ = true;
    Exit(pc_, ExitCodeAfterStopSignal(0));
  }
  // Looking for input costs more than the rest of a rain pass (SDL's event pump, a system call
  // for standard input): once per input interval is enough.
  if (now < nextPumpAt_) return;
  nextPumpAt_ = now + kInputPollInterval;
  PollRedirectedInput(stdinInput_, pc_.keyboard);
  if (!window_) return;  // no events before there is a window
  RestoreTitleWhenDue();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (Handle(event, now) == WindowEvent::kClose) {
      endRequested_ = true;
      Exit(pc_, ExitCodeAfterStopSignal(0));
    }
  }
}

PcTime SdlWindow::NextInputAt(PcTime now) const {
  return now + kInputPollInterval;
}

WindowEvent SdlWindow::Handle(const SDL_Event& event, PcTime now) {
  switch (event.type) {
    case SDL_QUIT:
      return WindowEvent::kClose;
    case SDL_KEYDOWN:
      return HandleKey(event.key);
    case SDL_TEXTINPUT:
      if (dropText_) {
        dropText_ = false;
        return WindowEvent::kNone;
      }
      PushTextInput(pc_.keyboard, event.text.text);
      return WindowEvent::kNone;
    case SDL_MOUSEBUTTONDOWN:
      return WindowEvent::kClick;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return WindowEvent::kClose;
      // Out of sight, minimised or unmapped (as some desktops do with a minimised window).
      if ((event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
           event.window.event == SDL_WINDOWEVENT_HIDDEN) &&
          HoldUntilResumed(HoldReason::kHidden) == WindowEvent::kClose) {
        return WindowEvent::kClose;
      }
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_MOVED) {
        NoteWindowedPlacement();
      }
      shown_.Invalidate();
      nextFrameAt_ = std::min(nextFrameAt_, now);
      return WindowEvent::kNone;
    default:
      return WindowEvent::kNone;
  }
}

WindowEvent SdlWindow::HandleKey(const SDL_KeyboardEvent& key) {
  dropText_ = false;  // a later key's text is its own
  switch (WindowActionOf(key.keysym.sym, key.keysym.mod)) {
    case WindowKeyAction::kToggleFullscreen:
      if (key.repeat == 0) ToggleFullscreen();
      return WindowEvent::kNone;
    case WindowKeyAction::kScreenshot:
      if (key.repeat == 0) SaveScreenshot(pc_.vga, pc_.clock->Now());
      return WindowEvent::kNone;
    case WindowKeyAction::kPause:
      return key.repeat == 0 ? HoldUntilResumed(HoldReason::kPauseKey) : WindowEvent::kNone;
    case WindowKeyAction::kHelp:
      ShowTitleFor(kHelpTitle, kHelpTitleMs);
      return WindowEvent::kNone;
    case WindowKeyAction::kNoKey:
      return WindowEvent::kNone;
    case WindowKeyAction::kNone:
      PushDosKey(pc_.keyboard, DosKeyOf(key.keysym.sym, key.keysym.mod));
      // A key still held from the demo repeats: only a new press counts.
      return key.repeat == 0 ? WindowEvent::kKey : WindowEvent::kNone;
  }
  return WindowEvent::kNone;
}

int SdlWindow::Linger(int code, const std::string& reason) {
  // A demo that ended in text mode is shown now where a person can see it; where it cannot be,
  // it ended on the terminal, as before a display was asked for.
  if (std::string why; !window_ && (openTried_ || !Open(why, true))) return code;
  // Nothing moves on the credits but the cursor: the screen may sleep.
  lingering_ = true;
  lingerTitle_ = reason.empty() ? std::string(kLingerTitle)
                                : std::string(kWindowTitle) + " - " + reason + kLingerAfterReason;
  SetBaseTitle(lingerTitle_.c_str());
  Clock& clock = *pc_.clock;
  nextFrameAt_ = std::min(nextFrameAt_, clock.Now());
  AllowScreenSaver(window_.get(), true);
  for (;;) {
    if (StopSignalReceived()) return ExitCodeAfterStopSignal(code);
    if (NextByteOrEnd(stdinInput_)) return code;
    RestoreTitleWhenDue();
    const PcTime now = clock.Now();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (Handle(event, now) == WindowEvent::kNone) continue;
      return ExitCodeAfterStopSignal(code);
    }
    if (NextFrameAt(now) <= now) {
      ShowFrame(pc_.vga, now);
      continue;
    }
    clock.SleepUntil(std::min(NextFrameAt(now), NextInputAt(now)));
  }
}

void SdlWindow::ToggleFullscreen() {
  if (!window_) return;
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  NoteWindowedPlacement();
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
  shown_.Invalidate();
}

WindowEvent SdlWindow::HoldUntilResumed(HoldReason reason) {
  if (!window_) return WindowEvent::kNone;
  Clock& clock = *pc_.clock;
  clock.Hold();
  if (audio_ != nullptr) audio_->Hold();
  if (!lingering_) AllowScreenSaver(window_.get(), true);
  if (reason == HoldReason::kPauseKey) SetBaseTitle(kPausedTitle);
  WindowEvent ending = WindowEvent::kNone;
  for (bool held = true; held;) {
    RestoreTitleWhenDue();
    if (StopSignalReceived()) {
      ending = WindowEvent::kClose;
      break;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(ToMilliseconds(kInputPollInterval))) == 0) {
      continue;
    }
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      ending = WindowEvent::kClose;
      break;
    }
    if (event.type == SDL_KEYDOWN && reason == HoldReason::kPauseKey && event.key.repeat == 0) {
      const SDL_Keysym key = event.key.keysym;
      switch (WindowActionOf(key.sym, key.mod)) {
        case WindowKeyAction::kToggleFullscreen:
          ToggleFullscreen();
          break;
        case WindowKeyAction::kScreenshot:
          SaveScreenshot(pc_.vga, clock.Now());
          break;
        case WindowKeyAction::kHelp:
          ShowTitleFor(kHelpTitle, kHelpTitleMs);
          break;
        case WindowKeyAction::kPause:
        case WindowKeyAction::kNoKey:  // as on a PC, a modifier alone does not end a pause
          break;
        case WindowKeyAction::kNone:
          held = false;
          dropText_ = true;  // its character follows as text input
          break;
      }
    } else if (event.type == SDL_WINDOWEVENT) {
      const auto what = event.window.event;
      if (reason == HoldReason::kHidden &&
          (what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN ||
           what == SDL_WINDOWEVENT_MAXIMIZED)) {
        held = false;
      }
      shown_.Invalidate();
      Present(pc_.vga, clock.Now());
    }
  }
  if (reason == HoldReason::kPauseKey) SetBaseTitle(kWindowTitle);
  if (!lingering_) AllowScreenSaver(window_.get(), false);
  if (audio_ != nullptr) audio_->Release();
  clock.Release();
  return ending;
}

void SdlWindow::SetBaseTitle(const char* title) {
  baseTitle_ = title;
  if (titleRestoreAt_ == 0) SDL_SetWindowTitle(window_.get(), title);
}

void SdlWindow::ShowTitleFor(const std::string& title, Uint32 ms) {
  SDL_SetWindowTitle(window_.get(), title.c_str());
  titleRestoreAt_ = SDL_GetTicks64() + ms;
}

void SdlWindow::RestoreTitleWhenDue() {
  if (titleRestoreAt_ == 0 || SDL_GetTicks64() < titleRestoreAt_) return;
  titleRestoreAt_ = 0;
  SDL_SetWindowTitle(window_.get(), baseTitle_);
}

void SdlWindow::SaveScreenshot(const Vga& vga, PcTime at) {
  // Made for the screenshot only, so the window holds no second picture for it.
  const auto picture = std::make_unique<FramePicture>();
  RenderFramePicture(vga, RefreshesAt(at), *picture);
  const PictureSize size{picture->width, picture->height};
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(size.width * size.height));
  ColourPicture(*picture, vga.dac.entries, PixelLayout::kRgb, rgb,
                static_cast<std::size_t>(size.width));
  std::vector<std::uint32_t> scaled(
      static_cast<std::size_t>(kScreenshotSize.width * kScreenshotSize.height));
  SharpScale(rgb, size, scaled, kScreenshotSize);
  const std::filesystem::path folder =
      PicturesFolder(SDL_getenv("HOME"), SDL_getenv("XDG_CONFIG_HOME"));
  std::string error = "no free name left";
  while (screenshotNumber_ < kLastScreenshotNumber) {
    char name[32];
    std::snprintf(name, sizeof name, "velquint-%04d.png", ++screenshotNumber_);
    const std::filesystem::path path = folder / name;
    std::error_code taken;
    if (std::filesystem::exists(path, taken) || taken) continue;
    // Made as a new file only: one that appeared meanwhile is skipped like the others.
    if (WriteRgbPng(path, kScreenshotSize.width, kScreenshotSize.height, scaled.data(),
                    PixelAspectAt4x3(kScreenshotSize.width, kScreenshotSize.height), error)) {
      std::cerr << "velquint: saved the picture as " << path.string() << '\n';
      if (settings_.rawScreenshots) {
        // Beside it, the picture pixel for pixel, its pixels' 4:3 shape in the file.
        std::filesystem::path raw = path;
        raw.replace_extension().concat("-raw.png");
        std::string rawError;
        if (WriteRgbPng(raw, size.width, size.height, rgb.data(),
                        PixelAspectAt4x3(size.width, size.height), rawError)) {
          std::cerr << "velquint: and the raw picture as " << raw.string() << '\n';
        } else {
          std::cerr << "velquint: no raw picture " << raw.string() << ": " << rawError << '\n';
        }
      }
      ShowTitleFor(std::string(kWindowTitle) + " - saved " + path.string(), kScreenshotTitleMs);
      shown_.Invalidate();
      return;
    }
    if (!std::filesystem::exists(path, taken)) break;
  }
  std::cerr << "velquint: no screenshot in " << folder.string() << ": " << error << '\n';
  ShowTitleFor(std::string(kWindowTitle) + " - no screenshot: " + error, kScreenshotTitleMs);
  shown_.Invalidate();
}

}  // namespace velquint
