// Window keys into the DOS key table the front ends share (frontends/common/dos_keys.h):
// printable characters come from SDL's text input, so the desktop's keyboard layout holds;
// everything else from key presses, by the key's standard name.
#pragma once

#include <SDL.h>

#include "frontends/common/dos_keys.h"

namespace velquint {

// What the window itself does with a key press instead of passing it on.
enum class WindowKeyAction { kNone, kToggleFullscreen, kScreenshot };

// Alt+Enter toggles fullscreen; PrintScreen takes a screenshot (DOS gives no character for it).
WindowKeyAction WindowActionOf(SDL_Keycode key, Uint16 modifiers);

// The bytes of a key press that gives no text input.
DosKey DosKeyOf(SDL_Keycode key, Uint16 modifiers);

}  // namespace velquint
