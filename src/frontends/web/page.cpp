/*
 * Joins the demo's PC to Module.page, the JavaScript side: pictures, screen text and time points
 * go out, keys and the start and replay flags come in. In the normal run PageClock tells the time
 * and sleeps through emscripten_sleep, while ShowFrame paces the pictures that Present draws. In a
 * stepped run no frame or key poll falls due; OnWait and OnPass lead to TimePoint, which draws and
 * suspends the demo until the page wakes it.
 */
#include "frontends/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "frontends/common/dos_keys.h"
#include "frontends/common/present_pacing.h"
#include "frontends/web/page_audio.h"

// The page's side (web/velquint.js).
EM_JS(void, PageShowPicture, (const std::uint8_t* rgba, int width, int height), {
  Module.page.showPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// Copies the next key event into `name` (its standard key name); 0 when none is waiting.
EM_JS(int, PageTakeKey, (char* name, int capacity, int* ctrl), {
  const key = Module.page.takeKey();
  if (!key) return 0;
  stringToUTF8(key.name, name, capacity);
  HEAP32[ctrl >> 2] = key.ctrl ? 1 : 0;
  return 1;
});
EM_JS(int, PageStarted, (), { return Module.page.started() ? 1 : 0; });
EM_JS(int, PageReplayWanted, (), { return Module.page.replayWanted() ? 1 : 0; });
EM_JS(double, PageHeldMs, (), { return Module.page.heldMs(); });
EM_JS(double, PageStartedAt, (), { return Module.page.startedAt(); });
// Stops the demo at a time point until the page steps it on; `raw` is the frame's raw bytes.
EM_JS(void, PageReachedTimePoint,
      (const char* kind, std::uint32_t value, double ms, const std::uint8_t* raw, int rawBytes), {
        Asyncify.handleSleep(function(wakeUp) {
          // slice copies the raw frame, so the page can keep it after the demo goes on and raw_ is
          // overwritten; PageShowPicture passes only a view of the heap.
          Module.page.reachedTimePoint(UTF8ToString(kind), value, ms,
                                       HEAPU8.slice(raw, raw + rawBytes), wakeUp);
        });
      });
EM_JS(void, PageEnded, (int code), { Module.page.ended(code); });
// The start screen's last line, in the words of the viewer's device ("click", or "tap").
EM_JS(void, PageStartLine, (char* text, int capacity),
      { stringToUTF8(Module.page.startLine(), text, capacity); });
// The text screen's lines, for the page's text beside the picture (screen readers, small screens).
EM_JS(void, PageShowText, (const char* text), { Module.page.showText(UTF8ToString(text)); });

namespace velquint {
namespace {

constexpr int kKeyNameCapacity = 32;
constexpr PcTime kPageFramePeriod = Milliseconds(1000) / kPageFrameHz;
constexpr double kTicksPerMs = static_cast<double>(Milliseconds(1).count());

constexpr std::string_view kStartPrompt = "C:\\DEMOS\\VELQUINT>velquint";
constexpr int kStartLineCapacity = 64;

// The text screen as lines of text: trailing blanks and blank rows at the end left out, a
// character outside printable ASCII given as a blank.
std::string ScreenText(const Vga& vga) {
  std::string text;
  // Length of the text up to the last row that is not blank. Four rows "A", "", "B", "" build
  // "A\n\nB\n" with kept at 4, so the resize drops the last newline.
  std::size_t kept = 0;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < kTextColumns; ++column) {
      const std::uint8_t c =
          vga.text[static_cast<std::size_t>(row * kTextColumns + column)].character;
      line.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : ' ');
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which empties the line.
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 0) text.push_back('\n');
    text += line;
    if (!line.empty()) kept = text.size();
  }
  text.resize(kept);
  return text;
}

}  // namespace

PageClock::PageClock(PageAudio* audio, double startMs, const Display* display)
    : audio_(audio), startMs_(startMs), display_(display) {}

PcTime PageClock::Now() const {
  const double ms = emscripten_get_now() - startMs_ - PageHeldMs();
  // ahead_ is the end of a wait that SleepUntil skipped: the caller must see that wait as over
  // even while the real clock is still behind it.
  return std::max(PcTime{static_cast<std::int64_t>(ms * kTicksPerMs)}, ahead_);
}

void PageClock::SleepUntil(PcTime t) {
  if (audio_ != nullptr) audio_->TopUp();
  // With the next frame at 33 ms, a wait until 25 ms returns at once and Now then gives at least
  // 25; a wait until 33 ms or later goes on to sleep.
  if (display_ != nullptr && t < display_->NextFrameAt(t)) {
    ahead_ = std::max(ahead_, t);
    return;
  }
  const PcTime left = t - Now();
  if (left <= PcTime{}) return;
  // Rounded up because emscripten_sleep takes whole milliseconds: 3.2 left asks for 4, where 3
  // would be too short.
  emscripten_sleep(static_cast<unsigned>(std::ceil(ToMilliseconds(left))));
}

PcTime Page::NextFrameAt(PcTime /*now*/) const {
  return stepped_ ? kNever : nextFrameAt_;
}

void Page::ShowFrame(const Vga& vga, PcTime at) {
  Present(vga, at);
  nextFrameAt_ = NextPresentTarget(nextFrameAt_, at, kPageFramePeriod);
}

void Page::ModeChanged(const Vga& /*vga*/) {
  nextFrameAt_ = PcTime{};  // show the new mode at once
  shown_.Invalidate();
}

void Page::Present(const Vga& vga, PcTime at) {
  if (!shown_.Update(vga, RefreshesAt(at))) return;
  shown_.Drawn();
  const FramePicture& picture = shown_.picture();
  ColourPicture(picture, shown_.dac(), PixelLayout::kRgba, rgba_,
                static_cast<std::size_t>(picture.width));
  PageShowPicture(reinterpret_cast<const std::uint8_t*>(rgba_.data()), picture.width,
                  picture.height);
}

void Page::Poll(Pc& pc, PcTime /*now*/) {
  std::array<char, kKeyNameCapacity> name{};
  int ctrl = 0;
  while (PageTakeKey(name.data(), kKeyNameCapacity, &ctrl) != 0) {
    const std::string_view key(name.data());
    const DosKey dos = DosKeyOfName(key, ctrl != 0);
    // A key held with Ctrl that has no DOS key is dropped, so that it is not typed as its plain
    // character.
    if (dos.count > 0) {
      PushDosKey(pc.keyboard, dos);
    } else if (ctrl == 0) {
      PushTextInput(pc.keyboard, key);  // a printable key's name is its character
    }
  }
}

PcTime Page::NextInputAt(PcTime now) const {
  return stepped_ ? kNever : now + kPageInputPollInterval;
}

void Page::OnWait(Pc& pc, std::uint32_t ms) {
  TimePoint(pc, "wait", ms);
}

void Page::OnPass(Pc& pc, std::uint32_t pass) {
  TimePoint(pc, "pass", pass);
}

void Page::OnExit(Pc& pc, int code) {
  if (pc.vga.mode == kTextMode) PageShowText(ScreenText(pc.vga).c_str());
  PageEnded(code);
}

void Page::TimePoint(Pc& pc, const char* kind, std::uint32_t value) {
  if (!stepped_) return;
  const PcTime now = pc.clock->Now();
  shown_.Invalidate();
  Present(pc.vga, now);
  const std::size_t rawBytes = WriteRawFrame(pc.vga, raw_);
  PageReachedTimePoint(kind, value, ToMilliseconds(now), raw_.data(), static_cast<int>(rawBytes));
}

double ShowStartScreen(Page& page, PageClock& clock) {
  Vga vga;
  ResetToTextMode(vga);
  for (const char c : kStartPrompt) TeletypeOutput(vga, c);
  for (const char c : std::string_view("\r\n\r\n")) TeletypeOutput(vga, c);
  std::array<char, kStartLineCapacity> startLine{};
  PageStartLine(startLine.data(), kStartLineCapacity);
  for (const char c : std::string_view(startLine.data())) TeletypeOutput(vga, c);
  // Also moves nextFrameAt_ from kNever to zero; at kNever, a PageClock with this page as its
  // display would let every wait pass without sleeping.
  page.ModeChanged(vga);
  PageShowText(ScreenText(vga).c_str());
  // The sleep in each turn gives the browser its thread back; without it the gesture could not
  // arrive and the loop would not end.
  while (PageStarted() == 0) {
    const PcTime now = clock.Now();
    page.Present(vga, now);
    clock.SleepUntil(now + kPageFramePeriod);
  }
  return PageStartedAt();
}

void ShowUntilReplay(Page& page, const Vga& vga, PageClock& clock) {
  while (PageReplayWanted() == 0) {
    const PcTime now = clock.Now();
    // Present, unlike ShowFrame, leaves nextFrameAt_ where the demo left it, so the waits soon end
    // past it and SleepUntil does sleep.
    page.Present(vga, now);
    clock.SleepUntil(now + kPageFramePeriod);
  }
}

}  // namespace velquint
