// What the window remembers between runs, as desktop programs do: its size and place when it
// last closed and whether it was on the whole screen, in a small text file of the user's config
// folder that a person can read and mend:
//
//   # velquint's window as it last closed; velquint writes this file, delete it to forget
//   size = 960x720
//   position = 120,80
//   fullscreen = no
//
// A line may be missing; any other line, or a value out of range, makes the file one velquint
// did not write: it is reported and ignored, never fatal, and written anew at the next close.
// The file is replaced whole (written beside it, then renamed over it), so a reader never sees
// half of one. Free of SDL, so that its tests need none.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/common/sharp_scaler.h"
#include "frontends/sdl/window_settings.h"

namespace velquint {

struct RememberedWindow {
  std::optional<PictureSize> size;  // the size it had in a window, also when it ended fullscreen
  std::optional<WindowPosition> position;
  bool fullscreen = false;
  friend bool operator==(const RememberedWindow&, const RememberedWindow&) = default;
};

// The largest window side the file may name, as the command line's (X11's own limit is 32767).
inline constexpr int kLargestRememberedSide = 16384;
// How far off the screens a remembered position may lie (X11's coordinates are 16-bit).
inline constexpr int kFarthestRememberedPosition = 32767;

// `configHome`/velquint/window.conf, configHome being $XDG_CONFIG_HOME, else `home`/.config;
// empty when neither is set (nothing is remembered then). Arguments may be null or empty.
std::filesystem::path RememberedWindowFile(const char* home, const char* configHome);

// How the window opens: as `given` on the command line, with what was remembered where it says
// nothing: a size given (--window, --scale) wins over the remembered size and fullscreen,
// --fullscreen over the remembered windowed state (the remembered size is kept for leaving it).
WindowSettings WithRemembered(WindowSettings given, const std::optional<RememberedWindow>& window);

// The file's text for `window`.
std::string FormatRememberedWindow(const RememberedWindow& window);

// The window `text` describes; nullopt with `why` (the line that is not velquint's) otherwise.
std::optional<RememberedWindow> ParseRememberedWindow(std::string_view text, std::string& why);

// The window `file` remembers: nothing when there is no such file (a first run) and, reported on
// `err` after `program`'s name, nothing when it cannot be read or is not velquint's.
std::optional<RememberedWindow> ReadRememberedWindow(const std::filesystem::path& file,
                                                     const char* program, std::ostream& err);

// Replaces `file` with `window`, making its folder; false with `error` when it cannot.
bool WriteRememberedWindow(const std::filesystem::path& file, const RememberedWindow& window,
                           std::string& error);

}  // namespace velquint
