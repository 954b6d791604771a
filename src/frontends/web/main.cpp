// velquint in a web page: the start screen, then the demo on the page's clock with its sound
// through Web Audio; or, with `?virtual` in the page's address, the deterministic run that the
// page steps from wait to wait.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "demo/demo_main.h"
#include "frontends/common/picture_geometry.h"
#include "frontends/common/sharp_scaler.h"
#include "frontends/web/page.h"
#include "frontends/web/page_audio.h"
#include "music/audio_output.h"
#include "music/offline_output.h"
#include "music/xmp_player.h"

EM_JS(int, PageIsStepped, (), { return Module.page.options.stepped ? 1 : 0; });
// The seed from the page's address, checked by the page (web/velquint.js); "" for none.
EM_JS(void, PageSeedText, (char* text, int capacity),
      { stringToUTF8(Module.page.options.seed || "", text, capacity); });

namespace velquint {
namespace {

constexpr int kSeedTextCapacity = 64;

std::optional<std::uint64_t> SeedOfPage() {
  std::array<char, kSeedTextCapacity> text{};
  PageSeedText(text.data(), kSeedTextCapacity);
  const std::string seed(text.data());
  if (seed.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(seed.data(), seed.data() + seed.size(), value);
  if (error != std::errc{} || end != seed.data() + seed.size()) {
    std::cerr << "velquint: the seed '" << seed << "' is not a number; the time of day seeds\n";
    return std::nullopt;
  }
  return value;
}

int RunDemoIn(Pc& pc, Page& page, ModulePlayer& player) {
  pc.display = &page;
  pc.input = &page;
  pc.observer = &page;
  pc.fixedSeed = SeedOfPage();
  return RunDemo(pc, player);
}

}  // namespace
}  // namespace velquint

// Where the page puts a picture of `sourceWidth` x `sourceHeight` in an output of the given size,
// as the window does: the 4:3 rectangle (x, y, width, height), then the integer prescale.
extern "C" EMSCRIPTEN_KEEPALIVE void PageLayout(int outputWidth, int outputHeight, int sourceWidth,
                                                int sourceHeight, int* out) {
  using namespace velquint;
  const PictureRect rect = AspectRect({outputWidth, outputHeight});
  const PictureSize factor =
      IntegerPrescale({sourceWidth, sourceHeight}, {rect.width, rect.height});
  const int values[] = {rect.x, rect.y, rect.width, rect.height, factor.width, factor.height};
  std::copy(std::begin(values), std::end(values), out);
}

// The rate the page's sound must run at: the music's own.
extern "C" EMSCRIPTEN_KEEPALIVE int PageMusicRate() {
  return static_cast<int>(velquint::kDemoAudioFormat.rateHz);
}

int main() {
  using namespace velquint;
  if (PageIsStepped() != 0) {
    // As velquint-capture runs it: the virtual clock, the music's time passing unmixed.
    Page page(true);
    Pc pc;
    OfflineOutput output(nullptr);
    XmpPlayer player(output);
    return RunDemoIn(pc, page, player);
  }
  // Each run on a PC of its own, as when the demo was started again at the prompt.
  for (;;) {
    Page page(false);
    PageClock startClock(nullptr, emscripten_get_now());
    const double startedAt = ShowStartScreen(page, startClock);
    PageAudio audio;
    PageClock clock(&audio, startedAt, &page);  // the demo's time starts with the gesture
    Pc pc;
    pc.clock = &clock;
    XmpPlayer player(audio);
    RunDemoIn(pc, page, player);
    ShowUntilReplay(page, pc.vga, clock);
  }
}
