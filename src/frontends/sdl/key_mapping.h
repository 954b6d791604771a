// Window keys into the DOS key table the front ends share (frontends/common/dos_keys.h):
// printable characters come from SDL's text input, so the desktop's keyboard layout holds;
// everything else from key presses, by the key's standard name.
#pragma once

#include <SDL.h>

#include "frontends/common/dos_keys.h"

namespace velquint {

// What the window itself does with a key press instead of passing it on.
enum class WindowKeyAction { kNone, kToggleFullscreen, kScreenshot, kPause };

// F11 and Alt+Enter toggle fullscreen; PrintScreen and Ctrl+F5 (which most desktops leave to
// the window, as DOSBox users know) take a screenshot; Pause holds the program, as on a PC.
// DOS gives no character for PrintScreen or Pause; F11 and Ctrl+F5 are never the demo's keys.
WindowKeyAction WindowActionOf(SDL_Keycode key, Uint16 modifiers);

// Shift, Ctrl, Alt, the Windows keys and the lock keys.
bool IsModifierKey(SDL_Keycode key);

// The bytes of a key press that gives no text input.
DosKey DosKeyOf(SDL_Keycode key, Uint16 modifiers);

}  // namespace velquint
