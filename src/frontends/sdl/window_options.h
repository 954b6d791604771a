// velquint's command line: how the window opens, silent play, and whether the last screen stays.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>
#include <variant>

#include "frontends/sdl/window_settings.h"

namespace velquint {

// The largest window side asked for on the command line (X11's own limit is 32767).
inline constexpr int kLargestWindowSide = 16384;

struct VelquintOptions {
  WindowSettings window;
  bool noSound = false;
  bool noSoundCard = false;
  bool noLinger = false;
};

// The options, or the code to end with at once (--help, --version, a bad command line, which
// is reported on `err` with the usage).
std::variant<VelquintOptions, int> ParseVelquintOptions(std::span<const std::string_view> args,
                                                        std::ostream& out, std::ostream& err);

}  // namespace velquint
