// Window keys into the DOS key table the front ends share (frontends/common/dos_keys.h):
// printable characters come from SDL's text input, so the desktop's keyboard layout holds;
// everything else from key presses, by the key's standard name.
#pragma once

#include <SDL.h>

#include "frontends/common/dos_keys.h"

namespace velquint {

// What the window itself does with a key press instead of passing it on: kNone passes it on as
// the demo's key; kNoKey is a key that is no one's (Shift, Ctrl, Alt or a lock key alone, as a PC
// gives no character for them, and the first half of Alt+Enter or Ctrl+F5).
enum class WindowKeyAction { kNone, kNoKey, kToggleFullscreen, kScreenshot, kPause, kHelp };

// F11 and Alt+Enter toggle fullscreen; PrintScreen and Ctrl+F5 (which most desktops leave to
// the window, as DOSBox users know) take a screenshot; Pause holds the program, as on a PC; F1
// shows the window's keys. DOS gives no character for PrintScreen or Pause; F11, Ctrl+F5 and F1
// are never the demo's keys (any key ends its rain, so F1 is taken from it, as help is).
WindowKeyAction WindowActionOf(SDL_Keycode key, Uint16 modifiers);

// Shift, Ctrl, Alt, the Windows keys and the lock keys.
bool IsModifierKey(SDL_Keycode key);

// The bytes of a key press that gives no text input.
DosKey DosKeyOf(SDL_Keycode key, Uint16 modifiers);

}  // namespace velquint
