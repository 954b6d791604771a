// The structure check in front of libxmp, and the player's loading of damaged modules: a clean
// refusal or a clean load, never a crash (these run under the sanitizer build too).
#include "music/s3m_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "music/xmp_player.h"
#include "pc/pc.h"
#include "pc/random.h"
#include "support/s3m_fixture.h"

namespace velquint {
namespace {

using testing::FakeOutput;
using testing::FixtureSong;

std::vector<std::uint8_t> Fixture() {
  return WriteS3m(FixtureSong());
}

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Where the fixture keeps its tables: 4 orders, 1 instrument, 2 patterns.
constexpr std::size_t kOrders = kS3mHeaderBytes;
constexpr std::size_t kInstrumentPointer = kOrders + 4;
constexpr std::size_t kPatternPointers = kInstrumentPointer + 2;

std::size_t InstrumentAt(const std::vector<std::uint8_t>& b) {
  return ReadLe16(&b[kInstrumentPointer]) * 16u;
}
std::size_t PatternAt(const std::vector<std::uint8_t>& b, int i) {
  return ReadLe16(&b[kPatternPointers + 2 * i]) * 16u;
}

struct Damage {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> apply;
};

TEST(S3mCheck, RefusesEveryCountOrPointerOutsideTheFile) {
  const std::vector<Damage> damages = {
      {"no orders", [](auto& b) { Put16(b, kS3mOrderCountOffset, 0); }},
      {"more orders than the file holds", [](auto& b) { Put16(b, kS3mOrderCountOffset, 254); }},
      {"more instruments than there are pointers",
       [](auto& b) { Put16(b, kS3mInstrumentCountOffset, 200); }},
      {"too many patterns", [](auto& b) { Put16(b, kS3mPatternCountOffset, 300); }},
      {"only markers and end marks",
       [](auto& b) { b[kOrders] = kS3mOrderEnd, b[kOrders + 2] = kS3mOrderMarker; }},
      {"an order naming a missing pattern", [](auto& b) { b[kOrders + 2] = 7; }},
      {"an instrument pointer past the end", [](auto& b) { Put16(b, kInstrumentPointer, 0xFFFF); }},
      {"an instrument pointer of zero", [](auto& b) { Put16(b, kInstrumentPointer, 0); }},
      {"sample data past the end", [](auto& b) { b[InstrumentAt(b) + 0x0D] = 0x10; }},
      {"a sample longer than the file", [](auto& b) { Put16(b, InstrumentAt(b) + 0x10, 0xFFF0); }},
      {"a loop past the sample", [](auto& b) { Put16(b, InstrumentAt(b) + 0x18, 4000); }},
      {"an unknown instrument type", [](auto& b) { b[InstrumentAt(b)] = 9; }},
      {"a pattern pointer past the end", [](auto& b) { Put16(b, kPatternPointers, 0xFFF0); }},
      {"a pattern longer than the file", [](auto& b) { Put16(b, PatternAt(b, 1), 0xFFF0); }},
      {"a pattern with too few rows", [](auto& b) { Put16(b, PatternAt(b, 0), 40); }},
      {"an invalid note",
       [](auto& b) { b[PatternAt(b, 0) + 3] = 0x4C; }},  // first entry: what, note, ...
      {"a speed of zero", [](auto& b) { b[kS3mInitialSpeedOffset] = 0; }},
      {"a tempo below 32", [](auto& b) { b[kS3mInitialTempoOffset] = 10; }},
  };
  ASSERT_EQ(CheckS3mStructure(Fixture()), "");
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    auto bytes = Fixture();
    d.apply(bytes);
    EXPECT_NE(CheckS3mStructure(bytes), "");
  }
}

TEST(S3mCheck, EmptyPatternPointerAndAdLibHeadersAreFine) {
  auto bytes = Fixture();
  Put16(bytes, kPatternPointers + 2, 0);  // pattern 2 is empty
  EXPECT_EQ(CheckS3mStructure(bytes), "");
  bytes[InstrumentAt(bytes)] = 2;  // an AdLib melody instrument has no sample data
  EXPECT_EQ(CheckS3mStructure(bytes), "");
}

TEST(S3mHeader, TitleStopsAtTheFirstZeroAndVersionReadsItsDigits) {
  std::vector<std::uint8_t> header(kS3mHeaderBytes, 'A');
  EXPECT_EQ(S3mTitle(header), std::string(28, 'A'));
  header[5] = 0;
  EXPECT_EQ(S3mTitle(header), "AAAAA");
  header[0] = 0;
  EXPECT_EQ(S3mTitle(header), "");
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0x1300), 3.00);
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0x1303), 3.03);
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0x1320), 3.20);
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0x1B99), 11.99);
  EXPECT_DOUBLE_EQ(S3mTrackerVersion(0xF301), 3.01);  // bits 12..15 are the tracker's id
}

// Loads `bytes`; a good load must also play.
class Loader {
 public:
  Loader() : player_(output_) { player_.InitPlayer(pc_); }

  bool LoadAndPlay(const std::vector<std::uint8_t>& bytes) {
    std::string why;
    if (!player_.LoadSongData(bytes, why)) {
      EXPECT_FALSE(why.empty());
      return false;
    }
    EXPECT_TRUE(player_.PrepareBuffers(pc_));
    EXPECT_TRUE(player_.DetectSoundCard(pc_, 1));
    bool stereo = true;
    bool sixteenBit = false;
    EXPECT_TRUE(player_.StartPlayback(stereo, sixteenBit, false));
    output_.Pull(4000);
    player_.StopOutput();
    player_.FreeSong();
    return true;
  }

 private:
  Pc pc_;
  FakeOutput output_;
  XmpPlayer player_;
};

TEST(S3mLoad, EveryTruncationIsRefusedCleanly) {
  const auto good = Fixture();
  Loader loader;
  EXPECT_TRUE(loader.LoadAndPlay(good));
  for (std::size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(loader.LoadAndPlay({good.begin(), good.begin() + length}));
  }
}

TEST(S3mLoad, RandomDamageGivesACleanRefusalOrACleanLoad) {
  const auto good = Fixture();
  Loader loader;
  Random random;
  random.Seed(20241995);
  int loaded = 0;
  for (int round = 0; round < 3000; ++round) {
    auto bytes = good;
    const int changes = 1 + static_cast<int>(random.Below(6));
    for (int c = 0; c < changes; ++c) {
      // Mostly the header and tables, where the pointers are.
      const std::size_t span = random.Below(4) == 0 ? bytes.size() : 160;
      bytes[random.Below(static_cast<std::uint32_t>(span))] =
          static_cast<std::uint8_t>(random.Below(256));
    }
    if (loader.LoadAndPlay(bytes)) ++loaded;
  }
  // Both outcomes occur, so both paths ran.
  EXPECT_GT(loaded, 0);
  EXPECT_LT(loaded, 3000);
}

}  // namespace
}  // namespace velquint
