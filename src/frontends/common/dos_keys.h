// Keys as the bytes DOS gives a program: ASCII, Enter 13, Esc 27, Backspace 8, Tab 9,
// Ctrl+letter 1..26, and extended keys as 0 then their scan code. The front ends name their
// keys with the standard key names browsers use ("Enter", "ArrowUp", "F1") and map into this one
// table; printable characters come as text, so the user's keyboard layout holds. Shift, Ctrl,
// Alt and the lock keys alone give nothing.
#pragma once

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

// The bytes of a named key, or of Ctrl with a letter ("a" or "A"); nothing for every other name
// (a printable character without Ctrl comes as text instead).
DosKey DosKeyOfName(std::string_view keyName, bool ctrl);

// Puts a key's bytes into the DOS input queue.
void PushDosKey(Keyboard& keyboard, DosKey key);

// Puts the printable ASCII characters of text input (UTF-8) into the queue; the rest would not
// match DOS's code page anyway.
void PushTextInput(Keyboard& keyboard, std::string_view utf8);

}  // namespace velquint
