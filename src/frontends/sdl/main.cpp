// `velquint`: the demo in a window, with the sound card's output on SDL's audio device.
#include <SDL.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "demo/demo_main.h"
#include "frontends/common/platform.h"
#include "frontends/common/song_folders.h"
#include "frontends/common/standard_descriptors.h"
#include "frontends/common/stop_signals.h"
#include "frontends/sdl/audio_device.h"
#include "frontends/sdl/remembered_window.h"
#include "frontends/sdl/renderer_probe.h"
#include "frontends/sdl/window.h"
#include "frontends/sdl/window_options.h"
#include "music/xmp_player.h"
#include "pc/pc.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace velquint {
namespace {

// The sanitizer build's leak check, made before SDL_Quit unloads the graphics driver: memory the
// driver's own data still points to would look lost once the driver is gone, and a module that
// is gone cannot be named in scripts/lsan_suppressions.txt.
void CheckForLeaks() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
}

// Where the window is remembered; on Windows in the roaming application data, elsewhere in the
// XDG config folder.
std::filesystem::path WindowFile() {
#if defined(_WIN32)
  const char* appData = SDL_getenv("APPDATA");
  return appData != nullptr && *appData != 0 ? PathFromUtf8(appData) / "velquint" / "window.conf"
                                             : std::filesystem::path();
#else
  return RememberedWindowFile(SDL_getenv("HOME"), SDL_getenv("XDG_CONFIG_HOME"));
#endif
}

// The whole program in a window: runs the demo with `player` (its sound on `audio`, which the
// window holds while paused), keeps its last screen up unless told not to, remembers how the
// window was for the next run, returns the exit code.
int RunWindow(const VelquintOptions& options, XmpPlayer& player, SdlAudioDevice& audio) {
  // Stop signals are the program's, not SDL's (which would turn them into a quit event).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Sharp at any display scaling on Windows, as its manifest says, rather than a stretched bitmap.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  InstallStopSignals({SIGINT, SIGTERM, SIGHUP, SIGQUIT});
  int code = 0;
  {
    Pc pc;
    pc.fileFolders = SongFolders();
    pc.soundCard = !options.noSoundCard;
    RealClock clock;
    const std::filesystem::path file = WindowFile();
    SdlWindow window(
        pc, WithRemembered(options.window, ReadRememberedWindow(file, "velquint", std::cerr)),
        &audio);
    pc.clock = &clock;
    pc.display = &window;
    pc.input = &window;
    code = RunDemo(pc, player);
    if (!options.noLinger && !window.EndRequested()) {
      code = window.Linger(code, player.LoadFailure());
    }
    std::string error;
    if (const auto placement = window.Placement();
        placement && !file.empty() && !WriteRememberedWindow(file, *placement, error)) {
      std::cerr << "velquint: the window is not remembered in " << file.string() << ": " << error
                << '\n';
    }
  }
  CheckForLeaks();
  SDL_Quit();
  return code;
}

}  // namespace
}  // namespace velquint

int main(int argc, char** argv) {
  velquint::AttachToParentConsole();
  velquint::OpenClosedStandardDescriptors();
  velquint::RunRendererProbeIfAsked();
  const std::vector<std::string> arguments = velquint::CommandLineArguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  const auto parsed = velquint::ParseVelquintOptions(args, std::cout, std::cerr);
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  // Not an exit code, so the options: nothing here can throw out of main.
  const auto& options = *std::get_if<velquint::VelquintOptions>(&parsed);
  velquint::SdlAudioDevice audio(options.noSound);
  velquint::XmpPlayer player(audio);
  return velquint::RunWindow(options, player, audio);
}
