/*
 * Sends one window a close request over a short-lived X connection; the window's own program
 * decides how to react.
 */
#include "support/close_request.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace velquint::testing {

bool RequestClose(const std::string& display, const std::string& windowId) {
  char* end = nullptr;
  const unsigned long window = std::strtoul(windowId.c_str(), &end, 10);
  // An empty string also leaves `end` at the terminator, so it needs its own test; "0x1f" stops at
  // 'x' and is refused.
  if (windowId.empty() || *end != 0) return false;
  ::Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty mask the event goes to the client that created the window. Nonzero means only
  // that the event was encoded, not that the window exists or closed.
  const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  // XSendEvent only queues the request; closing the display flushes it to the server.
  XCloseDisplay(x);
  return sent;
}

}  // namespace velquint::testing
