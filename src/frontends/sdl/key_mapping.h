// Window keys as the bytes DOS gives a program: ASCII, Enter 13, Esc 27, Backspace 8, Tab 9,
// Ctrl+letter 1..26, and extended keys as 0 then their scan code. Printable characters come
// from SDL's text input, so the desktop's keyboard layout holds; everything else from key
// presses. Shift, Ctrl, Alt and the lock keys alone give nothing.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/keyboard.h"

namespace velquint {

struct DosKey {
  std::array<std::uint8_t, 2> bytes{};
  int count = 0;  // 0: no character at all
  friend bool operator==(const DosKey&, const DosKey&) = default;
};

// What the window itself does with a key press instead of passing it on.
enum class WindowKeyAction { kNone, kToggleFullscreen, kScreenshot };

// Alt+Enter toggles fullscreen; PrintScreen takes a screenshot (DOS gives no character for it).
WindowKeyAction WindowActionOf(SDL_Keycode key, Uint16 modifiers);

// The bytes of a key press that gives no text input.
DosKey DosKeyOf(SDL_Keycode key, Uint16 modifiers);

// Puts a key's bytes into the DOS input queue.
void PushDosKey(Keyboard& keyboard, DosKey key);

// Puts the printable ASCII characters of text input (UTF-8) into the queue; the rest would not
// match DOS's code page anyway.
void PushTextInput(Keyboard& keyboard, std::string_view utf8);

}  // namespace velquint
