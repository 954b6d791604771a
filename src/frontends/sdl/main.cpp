// `velquint`: the demo in a window, with the sound card's output on SDL's audio device.
#include <SDL.h>

#include <cstdlib>
#include <iostream>

#include "demo/demo_main.h"
#include "frontends/common/song_folders.h"
#include "frontends/common/stop_signals.h"
#include "frontends/sdl/audio_device.h"
#include "frontends/sdl/display_check.h"
#include "frontends/sdl/renderer_probe.h"
#include "frontends/sdl/window.h"
#include "music/xmp_player.h"
#include "pc/pc.h"

namespace velquint {
namespace {

// The whole program in a window: checks for a display, runs the demo with `player`, returns
// the exit code.
int RunWindow(ModulePlayer& player) {
  // Stop signals are the program's, not SDL's (which would turn them into a quit event).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 ||
      !IsRealDisplay(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) {
    std::cerr << "velquint: needs a display: none found (is DISPLAY or WAYLAND_DISPLAY set?);"
                 " velquint-capture records the demo without one\n";
    SDL_Quit();
    return kNoDisplayExitCode;
  }
  InstallStopSignals();
  int code = 0;
  {
    Pc pc;
    pc.fileFolders = SongFolders();
    RealClock clock;
    SdlWindow window(pc);
    pc.clock = &clock;
    pc.display = &window;
    pc.input = &window;
    code = RunDemo(pc, player);
  }
  SDL_Quit();
  return code;
}

}  // namespace
}  // namespace velquint

int main() {
  velquint::RunRendererProbeIfAsked();
  velquint::SdlAudioDevice audio;
  velquint::XmpPlayer player(audio);
  return velquint::RunWindow(player);
}
