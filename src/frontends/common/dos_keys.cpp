/*
 * Turns key names and typed text into DOS input bytes and queues them through PushKeyByte. Named
 * keys and Ctrl with a letter go through DosKeyOfName and PushDosKey, printable text through
 * PushTextInput.
 */
#include "frontends/common/dos_keys.h"

namespace velquint {
namespace {

struct NamedKey {
  std::string_view name;
  DosKey key;
};

constexpr DosKey Byte(std::uint8_t byte) {
  return {{byte, 0}, 1};
}
constexpr DosKey Extended(std::uint8_t scanCode) {
  return {{0, scanCode}, 2};
}

// Names are compared exactly, case included.
constexpr std::array<NamedKey, 26> kNamedKeys = {{
    {"Enter", Byte(13)},        {"Escape", Byte(27)},          {"Backspace", Byte(8)},
    {"Tab", Byte(9)},           {"F1", Extended(0x3B)},        {"F2", Extended(0x3C)},
    {"F3", Extended(0x3D)},     {"F4", Extended(0x3E)},        {"F5", Extended(0x3F)},
    {"F6", Extended(0x40)},     {"F7", Extended(0x41)},        {"F8", Extended(0x42)},
    {"F9", Extended(0x43)},     {"F10", Extended(0x44)},       {"F11", Extended(0x85)},
    {"F12", Extended(0x86)},    {"Home", Extended(0x47)},      {"ArrowUp", Extended(0x48)},
    {"PageUp", Extended(0x49)}, {"ArrowLeft", Extended(0x4B)}, {"ArrowRight", Extended(0x4D)},
    {"End", Extended(0x4F)},    {"ArrowDown", Extended(0x50)}, {"PageDown", Extended(0x51)},
    {"Insert", Extended(0x52)}, {"Delete", Extended(0x53)},
}};

}  // namespace

DosKey DosKeyOfName(std::string_view keyName, bool ctrl) {
  // The table comes first and ignores `ctrl`, so Ctrl+Enter gives 13 as Enter does.
  for (const NamedKey& named : kNamedKeys) {
    if (named.name == keyName) return named.key;
  }
  // Ctrl+letter gives no text: it is the control code 1..26.
  if (ctrl && keyName.size() == 1) {
    const char c = keyName[0];
    // 'c' - 'a' + 1 is 3, and 'C' gives the same below.
    if (c >= 'a' && c <= 'z') return Byte(static_cast<std::uint8_t>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return Byte(static_cast<std::uint8_t>(c - 'A' + 1));
  }
  return {};
}

void PushDosKey(Keyboard& keyboard, DosKey key) {
  // The order matters: F1 must arrive as 0, then 0x3B. A key with count 0 queues nothing.
  for (int i = 0; i < key.count; ++i) PushKeyByte(keyboard, key.bytes[static_cast<std::size_t>(i)]);
}

void PushTextInput(Keyboard& keyboard, std::string_view utf8) {
  for (const char c : utf8) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Every byte of a multi-byte UTF-8 character is 0x80 or more, so such a character is dropped
    // whole; control characters go too.
    if (byte >= 0x20 && byte <= 0x7E) PushKeyByte(keyboard, byte);
  }
}

}  // namespace velquint
