/*
 * Checks that each text gives its known MD5 digest both in one call and fed to an Md5 object in
 * pieces, so the way the input is split must not change the result.
 */
#include "frontends/capture/md5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velquint {
namespace {

// A view, not a copy: the text must outlive its use, as a temporary does within the call it is
// passed to.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// RFC 1321's test suite, and lengths around the block's and the padding's edges.
TEST(Md5, GivesTheDigestsOfTheRfcsTestSuite) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Md5Hex(Bytes(c.text)), c.digest) << '"' << c.text << '"';
    // The same bytes given a few at a time.
    Md5 md5;
    // Seven does not divide the 64-byte block, so the 80-character text's piece at 63 straddles
    // the edge; the empty text reaches Finish with nothing added.
    for (std::size_t at = 0; at < c.text.size(); at += 7) {
      md5.Add(Bytes(c.text.substr(at, 7)));
    }
    EXPECT_EQ(md5.Finish(), c.digest) << '"' << c.text << "\" in pieces";
  }
}

}  // namespace
}  // namespace velquint
