// The PC in a web page: the page's clock, its canvas and its keys. The demo's one thread runs as
// in the window; where it waits, the page's clock sleeps by giving the browser back its thread
// (Asyncify unwinds the stack and rewinds it when the time has come), and lateness is taken back
// from the next wait as on the wall clock. In the deterministic mode the clock is virtual and the
// page steps the demo from one wait to the next, reading the canvas at each.
#pragma once

#include <array>
#include <cstdint>

#include "frontends/common/frame_picture.h"
#include "frontends/common/shown_picture.h"
#include "pc/clock.h"
#include "pc/frontend.h"
#include "pc/pc.h"

namespace velquint {

class PageAudio;

// The page shows pictures at the pace of a 60 Hz display; the browser puts the latest on the
// screen.
inline constexpr int kPageFrameHz = 60;
// How often keys are looked at while no frame is due.
inline constexpr PcTime kPageInputPollInterval = Milliseconds(10);

// The page's clock: performance.now(), from `startMs` on, less the time the page was held (Pause
// or P, a page not seen), during which it stands still, and less the sound's lag behind it (the
// page follows the sound as it is heard: web/velquint.js). With `display`, a wait that ends before
// its next frame takes no time: the rain passes due before a frame run together and the page
// sleeps once a frame, until the frame is due, which then shows every pass due before it.
class PageClock final : public Clock {
 public:
  PageClock(PageAudio* audio, double startMs, const Display* display = nullptr);
  PcTime Now() const override;
  void SleepUntil(PcTime t) override;

 private:
  PageAudio* audio_;
  double startMs_;
  const Display* display_;
  PcTime ahead_{};  // the end of the last wait that took no time
};

class Page final : public Display, public InputSource, public Observer {
 public:
  // `stepped`: the deterministic mode, where the page steps the demo from wait to wait.
  explicit Page(bool stepped) : stepped_(stepped) {}

  PcTime NextFrameAt(PcTime now) const override;
  void ShowFrame(const Vga& vga, PcTime at) override;
  void ModeChanged(const Vga& vga) override;

  void Poll(Pc& pc, PcTime now) override;
  PcTime NextInputAt(PcTime now) const override;

  void OnWait(Pc& pc, std::uint32_t ms) override;
  void OnPass(Pc& pc, std::uint32_t pass) override;
  void OnExit(Pc& pc, int code) override;

  // Draws the picture on the canvas when it differs from the one shown.
  void Present(const Vga& vga, PcTime at);

 private:
  void TimePoint(Pc& pc, const char* kind, std::uint32_t value);

  bool stepped_;
  PcTime nextFrameAt_ = kNever;
  ShownPicture shown_;
  std::array<std::uint32_t, kTextPicturePixels> rgba_{};
  std::array<std::uint8_t, kRawGraphicsFrameBytes> raw_{};
};

// Shows the start screen and sleeps until the page's start gesture; returns the gesture's time on
// performance.now()'s clock, where the demo's time begins.
double ShowStartScreen(Page& page, PageClock& clock);

// Keeps the last picture on the canvas after the end, cursor blinking as in DOS, until the page
// asks for the start screen again (a key or a click on the credits).
void ShowUntilReplay(Page& page, const Vga& vga, PageClock& clock);

}  // namespace velquint
