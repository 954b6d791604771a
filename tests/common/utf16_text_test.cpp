#include "frontends/common/utf16_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velquint {
namespace {

TEST(Utf16Text, LettersOfEveryLengthBecomeUtf16AndFaultsTheReplacement) {
  struct Case {
    std::string bytes;
    std::u16string text;
    std::string left;
  };
  const Case cases[] = {
      {"plain", u"plain", ""},
      {"\xc5\x82\xc3\xb3"
       "d\xc5\xba",
       u"\u0142\u00f3d\u017a", ""},                       // łódź
      {"\xd0\x9f\xd0\xb0", u"\u041f\u0430", ""},          // Па
      {"\xe6\x97\xa5\xe6\x9c\xac", u"\u65e5\u672c", ""},  // 日本
      {"\xf0\x9f\x98\x80", u"\xd83d\xde00", ""},          // an emoji: a pair
      {"a\xe6\x97", u"a", "\xe6\x97"},                    // cut short: kept
      {"a\xf0\x9f\x98", u"a", "\xf0\x9f\x98"},
      {"\xe6\x97x", u"\ufffd\ufffdx", ""},                    // cut short inside
      {"\x80z", u"\ufffdz", ""},                              // no lead byte
      {"\xc0\xaf", u"\ufffd\ufffd", ""},                      // overlong
      {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd", ""},            // a surrogate
      {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd", ""},  // past U+10FFFF
      {"\xff", u"\ufffd", ""},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    EXPECT_EQ(TakeUtf16(bytes), c.text) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(bytes, c.left) << ::testing::PrintToString(c.bytes);
  }
}

// A letter split between two writes comes out whole with the second.
TEST(Utf16Text, ALetterSplitBetweenWritesComesOutWhole) {
  std::string bytes = "\xe6";
  EXPECT_EQ(TakeUtf16(bytes), u"");
  bytes += "\x97\xa5!";
  EXPECT_EQ(TakeUtf16(bytes), u"\u65e5!");
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace velquint
