#include "frontends/sdl/key_mapping.h"

namespace velquint {
namespace {

struct ExtendedKey {
  SDL_Keycode key;
  std::uint8_t scanCode;
};

constexpr std::array<ExtendedKey, 22> kExtendedKeys = {{
    {SDLK_F1, 0x3B},     {SDLK_F2, 0x3C},     {SDLK_F3, 0x3D},     {SDLK_F4, 0x3E},
    {SDLK_F5, 0x3F},     {SDLK_F6, 0x40},     {SDLK_F7, 0x41},     {SDLK_F8, 0x42},
    {SDLK_F9, 0x43},     {SDLK_F10, 0x44},    {SDLK_F11, 0x85},    {SDLK_F12, 0x86},
    {SDLK_HOME, 0x47},   {SDLK_UP, 0x48},     {SDLK_PAGEUP, 0x49}, {SDLK_LEFT, 0x4B},
    {SDLK_RIGHT, 0x4D},  {SDLK_END, 0x4F},    {SDLK_DOWN, 0x50},   {SDLK_PAGEDOWN, 0x51},
    {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53},
}};

struct ControlKey {
  SDL_Keycode key;
  std::uint8_t byte;
};

constexpr std::array<ControlKey, 5> kControlKeys = {{
    {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13},
    {SDLK_ESCAPE, 27},
    {SDLK_BACKSPACE, 8},
    {SDLK_TAB, 9},
}};

constexpr DosKey Byte(std::uint8_t byte) {
  return {{byte, 0}, 1};
}
constexpr DosKey Extended(std::uint8_t scanCode) {
  return {{0, scanCode}, 2};
}

}  // namespace

WindowKeyAction WindowActionOf(SDL_Keycode key, Uint16 modifiers) {
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0) {
    return WindowKeyAction::kToggleFullscreen;
  }
  if (key == SDLK_PRINTSCREEN) return WindowKeyAction::kScreenshot;
  return WindowKeyAction::kNone;
}

DosKey DosKeyOf(SDL_Keycode key, Uint16 modifiers) {
  for (const ExtendedKey& extended : kExtendedKeys) {
    if (extended.key == key) return Extended(extended.scanCode);
  }
  for (const ControlKey& control : kControlKeys) {
    if (control.key == key) return Byte(control.byte);
  }
  // Ctrl+letter gives no text input: it is the control code 1..26.
  if ((modifiers & KMOD_CTRL) != 0 && key >= SDLK_a && key <= SDLK_z) {
    return Byte(static_cast<std::uint8_t>(key - SDLK_a + 1));
  }
  return {};
}

void PushDosKey(Keyboard& keyboard, DosKey key) {
  for (int i = 0; i < key.count; ++i) PushKeyByte(keyboard, key.bytes[static_cast<std::size_t>(i)]);
}

void PushTextInput(Keyboard& keyboard, std::string_view utf8) {
  for (const char c : utf8) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x20 && byte <= 0x7E) PushKeyByte(keyboard, byte);
  }
}

}  // namespace velquint
