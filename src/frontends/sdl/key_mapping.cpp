/*
 * Sorts SDL key presses into actions of the window and keys for the demo. WindowActionOf decides
 * whether the window takes a press, and DosKeyOf turns a key into DOS bytes by looking up its name
 * in the shared table. Keys with neither a name here nor a letter give an empty DosKey.
 */
#include "frontends/sdl/key_mapping.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velquint {
namespace {

struct KeyName {
  SDL_Keycode key;
  std::string_view name;
};

constexpr std::array<KeyName, 27> kKeyNames = {{
    {SDLK_RETURN, "Enter"},
    {SDLK_KP_ENTER, "Enter"},
    {SDLK_ESCAPE, "Escape"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_TAB, "Tab"},
    {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},
    {SDLK_F3, "F3"},
    {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},
    {SDLK_F7, "F7"},
    {SDLK_F8, "F8"},
    {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},
    {SDLK_F11, "F11"},
    {SDLK_F12, "F12"},
    {SDLK_HOME, "Home"},
    {SDLK_UP, "ArrowUp"},
    {SDLK_PAGEUP, "PageUp"},
    {SDLK_LEFT, "ArrowLeft"},
    {SDLK_RIGHT, "ArrowRight"},
    {SDLK_END, "End"},
    {SDLK_DOWN, "ArrowDown"},
    {SDLK_PAGEDOWN, "PageDown"},
    {SDLK_INSERT, "Insert"},
    {SDLK_DELETE, "Delete"},
}};

}  // namespace

WindowKeyAction WindowActionOf(SDL_Keycode key, Uint16 modifiers) {
  // Either Alt key matches, as KMOD_ALT masks both. Enter without Alt falls through to kNone and
  // stays the demo's key.
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0) {
    return WindowKeyAction::kToggleFullscreen;
  }
  if (key == SDLK_F11) return WindowKeyAction::kToggleFullscreen;
  if (key == SDLK_PRINTSCREEN || (key == SDLK_F5 && (modifiers & KMOD_CTRL) != 0)) {
    return WindowKeyAction::kScreenshot;
  }
  if (key == SDLK_PAUSE) return WindowKeyAction::kPause;
  if (key == SDLK_F1) return WindowKeyAction::kHelp;
  // Tested after the window's own keys; without it a lone Shift would return kNone and be passed
  // on as a key press.
  if (IsModifierKey(key)) return WindowKeyAction::kNoKey;
  return WindowKeyAction::kNone;
}

bool IsModifierKey(SDL_Keycode key) {
  constexpr std::array<SDL_Keycode, 12> kModifiers = {
      SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL,    SDLK_RCTRL,        SDLK_LALT,       SDLK_RALT,
      SDLK_LGUI,   SDLK_RGUI,   SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK, SDLK_MODE};
  return std::find(kModifiers.begin(), kModifiers.end(), key) != kModifiers.end();
}

DosKey DosKeyOf(SDL_Keycode key, Uint16 modifiers) {
  for (const KeyName& named : kKeyNames) {
    // Modifiers are not passed for named keys, so Ctrl+Home gives the same bytes as Home.
    if (named.key == key) return DosKeyOfName(named.name, false);
  }
  if (key >= SDLK_a && key <= SDLK_z) {
    // SDL's letter keycodes are consecutive, so SDLK_c, two past SDLK_a, becomes 'c'. The letter
    // is lower case even with Shift held; only Ctrl changes the lookup.
    const char letter = static_cast<char>('a' + (key - SDLK_a));
    return DosKeyOfName(std::string_view(&letter, 1), (modifiers & KMOD_CTRL) != 0);
  }
  return {};
}

}  // namespace velquint
