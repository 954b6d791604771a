/*
 * Follows a key from the front end to the bytes a DOS program reads: a key name with its Ctrl
 * state, or a piece of typed text, goes into a fresh keyboard, whose bytes are then drained and
 * compared with a table. The two routes are tested apart because a plain letter gives nothing by
 * name and arrives as text, which keeps it from being entered twice.
 */
#include "frontends/common/dos_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_bytes.h"

namespace velquint {
namespace {

TEST(DosKeys, NamedKeysAndCtrlLettersGiveTheBytesDosGives) {
  struct Case {
    const char* name;
    bool ctrl;
    // Empty when the key puts nothing in the buffer. A key without a character gives 0 and then
    // its scan code, and Ctrl with a letter gives the letter's place in the alphabet: c gives 3.
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {"Enter", false, {13}},
      {"Escape", false, {27}},
      {"Backspace", false, {8}},
      {"Tab", false, {9}},
      {"F1", false, {0, 0x3B}},
      {"F10", false, {0, 0x44}},
      {"F11", false, {0, 0x85}},
      {"F12", false, {0, 0x86}},
      {"Home", false, {0, 0x47}},
      {"ArrowUp", false, {0, 0x48}},
      {"PageUp", false, {0, 0x49}},
      {"ArrowLeft", false, {0, 0x4B}},
      {"ArrowRight", false, {0, 0x4D}},
      {"End", false, {0, 0x4F}},
      {"ArrowDown", false, {0, 0x50}},
      {"PageDown", false, {0, 0x51}},
      {"Insert", false, {0, 0x52}},
      {"Delete", false, {0, 0x53}},
      {"Enter", true, {13}},
      {"a", true, {1}},
      {"c", true, {3}},
      {"Z", true, {26}},  // Ctrl+Shift+Z
      {"a", false, {}},   // its text comes as text input
      {"1", true, {}},
      {"Shift", false, {}},
      {"Control", true, {}},
      {"Alt", false, {}},
      {"CapsLock", false, {}},
      {"PrintScreen", false, {}},
      {"", true, {}},
      {"ab", true, {}},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    PushDosKey(keyboard, DosKeyOfName(c.name, c.ctrl));
    EXPECT_EQ(DrainKeyBytes(keyboard), c.bytes) << c.name << (c.ctrl ? " with Ctrl" : "");
  }
}

TEST(DosKeys, TextInputGivesPrintableAsciiOnly) {
  struct Case {
    std::string text;
    // Bytes outside space to ~ are dropped, so each byte of a multi-byte UTF-8 character goes and
    // its ASCII neighbours stay.
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {"a", {'a'}},
      {" ", {' '}},
      {"~", {'~'}},
      {"Hi!", {'H', 'i', '!'}},
      {"\xC3\xA9", {}},  // e acute
      {"a\xE2\x82\xAC"
       "b",
       {'a', 'b'}},  // the euro sign between
      {"\x7F", {}},
      {"\t", {}},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    PushTextInput(keyboard, c.text);
    EXPECT_EQ(DrainKeyBytes(keyboard), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace velquint
