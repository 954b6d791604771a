// Asks an X window to close as a window manager does (WM_DELETE_WINDOW), which xdotool cannot.
// Kept out of the tests' own files: Xlib's macros (None, Window, Display) clash with theirs.
#pragma once

#include <string>

namespace velquint::testing {

// False when the X server cannot be reached or `windowId` is not a number.
bool RequestClose(const std::string& display, const std::string& windowId);

}  // namespace velquint::testing
