#include "frontends/common/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace velquint {
namespace {

struct Vector {
  std::string text;
  const char* digest;  // as sha256sum prints it
};

// FIPS 180-4's examples, and lengths at the padding's edges: 55 bytes leave room for the length
// in the last block, 56 do not, 64 fill a block.
TEST(Sha256, GivesTheKnownDigests) {
  const Vector vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& v : vectors) {
    Sha256 whole;
    whole.Add(v.text);
    EXPECT_EQ(whole.Finish(), v.digest) << v.text.size() << " bytes at once";
    // The same bytes added in pieces that straddle the blocks.
    Sha256 pieces;
    for (std::size_t at = 0; at < v.text.size(); at += 7) {
      pieces.Add(std::string_view(v.text).substr(at, 7));
    }
    EXPECT_EQ(pieces.Finish(), v.digest) << v.text.size() << " bytes 7 at a time";
  }
}

}  // namespace
}  // namespace velquint
