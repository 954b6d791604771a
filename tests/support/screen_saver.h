// The X server's screen saver as a desktop sees it: whether it has come on after the idle time,
// which a program that holds it off (XScreenSaverSuspend) prevents. Kept out of the tests' own
// files: Xlib's macros clash with theirs.
#pragma once

#include <optional>
#include <string>

namespace velquint::testing {

// Makes the screen saver come on after `seconds` without input; false when the server cannot
// be reached.
bool SetScreenSaverTimeout(const std::string& display, int seconds);

// Whether the screen saver is on; nothing when the server has no MIT-SCREEN-SAVER extension.
std::optional<bool> ScreenSaverIsOn(const std::string& display);

}  // namespace velquint::testing
