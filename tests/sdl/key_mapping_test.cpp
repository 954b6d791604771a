/*
 * Checks two separate answers about an SDL key press: the bytes DOS would give for it, and the
 * action the window itself takes on it. The first test sends each key through DosKeyOf and
 * PushDosKey into a Keyboard and compares what DrainKeyBytes takes out again; the second asks
 * WindowActionOf. Both run over tables of key code and modifier state. The two functions answer
 * independently: F1 and F11 have DOS bytes in one table and a window action in the other.
 */
#include "frontends/sdl/key_mapping.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/key_bytes.h"

namespace velquint {
namespace {

TEST(KeyMapping, KeysGiveTheBytesDosGives) {
  struct Case {
    const char* name;
    SDL_Keycode key;
    Uint16 modifiers;
    // What the keyboard should hold after the press: one byte for Enter, Esc and the like, 0 and
    // then a second byte for function and cursor keys, nothing for modifiers, locks and plain
    // letters. Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+C is 3 and
    // Ctrl+Shift+Z is 26, Shift making no difference.
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, {13}},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, {13}},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, {27}},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, {8}},
      {"Tab", SDLK_TAB, KMOD_NONE, {9}},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, {1}},
      {"Ctrl+C", SDLK_c, KMOD_RCTRL, {3}},
      {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, {26}},
      {"F1", SDLK_F1, KMOD_NONE, {0, 0x3B}},
      {"F10", SDLK_F10, KMOD_NONE, {0, 0x44}},
      {"F11", SDLK_F11, KMOD_NONE, {0, 0x85}},
      {"F12", SDLK_F12, KMOD_NONE, {0, 0x86}},
      {"Home", SDLK_HOME, KMOD_NONE, {0, 0x47}},
      {"Up", SDLK_UP, KMOD_NONE, {0, 0x48}},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, {0, 0x49}},
      {"Left", SDLK_LEFT, KMOD_NONE, {0, 0x4B}},
      {"Right", SDLK_RIGHT, KMOD_NONE, {0, 0x4D}},
      {"End", SDLK_END, KMOD_NONE, {0, 0x4F}},
      {"Down", SDLK_DOWN, KMOD_NONE, {0, 0x50}},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, {0, 0x51}},
      {"Ins", SDLK_INSERT, KMOD_NONE, {0, 0x52}},
      {"Del", SDLK_DELETE, KMOD_NONE, {0, 0x53}},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, {}},
      {"Ctrl alone", SDLK_RCTRL, KMOD_RCTRL, {}},
      {"Alt alone", SDLK_LALT, KMOD_LALT, {}},
      {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, {}},
      {"Num Lock", SDLK_NUMLOCKCLEAR, KMOD_NONE, {}},
      {"Scroll Lock", SDLK_SCROLLLOCK, KMOD_NONE, {}},
      {"a letter: its text comes as text input", SDLK_a, KMOD_NONE, {}},
      {"Ctrl+digit: nothing", SDLK_1, KMOD_LCTRL, {}},
  };
  for (const Case& c : cases) {
    // A new keyboard for each row keeps bytes left by one key from being counted for the next.
    Keyboard keyboard;
    PushDosKey(keyboard, DosKeyOf(c.key, c.modifiers));
    EXPECT_EQ(DrainKeyBytes(keyboard), c.bytes) << c.name;
  }
}

TEST(KeyMapping, TheWindowsOwnKeysAreNoKeysForTheDemo) {
  struct Case {
    const char* name;
    SDL_Keycode key;
    Uint16 modifiers;
    // kNone and kNoKey are different answers: kNone is for a real key the window leaves alone,
    // such as F5 or Alt+A, while kNoKey is for a modifier or lock pressed by itself. A combination
    // arrives as several presses, so the Ctrl of Ctrl+F5 must give kNoKey before F5 gives
    // kScreenshot.
    WindowKeyAction action;
  };
  const Case cases[] = {
      {"Alt+Enter", SDLK_RETURN, KMOD_LALT, WindowKeyAction::kToggleFullscreen},
      {"AltGr+Enter", SDLK_RETURN, KMOD_RALT, WindowKeyAction::kToggleFullscreen},
      {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_LALT, WindowKeyAction::kToggleFullscreen},
      {"PrintScreen", SDLK_PRINTSCREEN, KMOD_NONE, WindowKeyAction::kScreenshot},
      {"Shift+PrintScreen", SDLK_PRINTSCREEN, KMOD_LSHIFT, WindowKeyAction::kScreenshot},
      {"F11", SDLK_F11, KMOD_NONE, WindowKeyAction::kToggleFullscreen},
      {"Shift+F11", SDLK_F11, KMOD_LSHIFT, WindowKeyAction::kToggleFullscreen},
      {"Ctrl+F5", SDLK_F5, KMOD_LCTRL, WindowKeyAction::kScreenshot},
      {"right Ctrl+F5", SDLK_F5, KMOD_RCTRL, WindowKeyAction::kScreenshot},
      {"F5 alone is the demo's", SDLK_F5, KMOD_NONE, WindowKeyAction::kNone},
      {"Pause", SDLK_PAUSE, KMOD_NONE, WindowKeyAction::kPause},
      {"Enter", SDLK_RETURN, KMOD_NONE, WindowKeyAction::kNone},
      {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, WindowKeyAction::kNone},
      {"Alt+A", SDLK_a, KMOD_LALT, WindowKeyAction::kNone},
      {"F1 shows the window's keys", SDLK_F1, KMOD_NONE, WindowKeyAction::kHelp},
      {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, WindowKeyAction::kNoKey},
      {"right Shift alone", SDLK_RSHIFT, KMOD_RSHIFT, WindowKeyAction::kNoKey},
      {"Ctrl, the first of Ctrl+F5", SDLK_LCTRL, KMOD_LCTRL, WindowKeyAction::kNoKey},
      {"Alt, the first of Alt+Enter", SDLK_LALT, KMOD_LALT, WindowKeyAction::kNoKey},
      {"AltGr", SDLK_RALT, KMOD_RALT, WindowKeyAction::kNoKey},
      {"the Windows key", SDLK_LGUI, KMOD_LGUI, WindowKeyAction::kNoKey},
      {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, WindowKeyAction::kNoKey},
      {"Num Lock", SDLK_NUMLOCKCLEAR, KMOD_NONE, WindowKeyAction::kNoKey},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowActionOf(c.key, c.modifiers), c.action) << c.name;
  // And DOS gives no character for these.
  EXPECT_EQ(DosKeyOf(SDLK_PRINTSCREEN, KMOD_NONE).count, 0);
  EXPECT_EQ(DosKeyOf(SDLK_PAUSE, KMOD_NONE).count, 0);
}

}  // namespace
}  // namespace velquint
