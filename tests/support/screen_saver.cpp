/*
 * Each call opens its own connection to the named X display and closes it before returning, so the
 * two functions share only the server's state.
 */
#include "support/screen_saver.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace velquint::testing {

bool SetScreenSaverTimeout(const std::string& display, int seconds) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XSetScreenSaver(x, seconds, 0, DontPreferBlanking, AllowExposures);
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

std::optional<bool> ScreenSaverIsOn(const std::string& display) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return std::nullopt;
  int event = 0;
  int error = 0;
  // Stays empty if the extension is missing or the query fails.
  std::optional<bool> on;
  if (XScreenSaverQueryExtension(x, &event, &error)) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info != nullptr && XScreenSaverQueryInfo(x, DefaultRootWindow(x), info) != 0) {
      // A disabled saver also gives false, not an empty result.
      on = info->state == ScreenSaverOn;
    }
    XFree(info);
  }
  XCloseDisplay(x);
  return on;
}

}  // namespace velquint::testing
