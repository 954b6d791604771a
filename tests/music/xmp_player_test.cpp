// The libxmp player's contract: formats, song end and looping, half-rate mixing, and the
// states StartPlayback needs.
#include "music/xmp_player.h"

#include <gtest/gtest.h>

#include <sstream>

#include "pc/pc.h"
#include "support/s3m_fixture.h"

namespace velquint {
namespace {

using testing::FakeOutput;
using testing::FixtureSong;
using testing::Loudness;

constexpr std::uint32_t kRateHz = 45454;

struct Player {
  Pc pc;
  FakeOutput output;
  XmpPlayer player{output};

  std::ostringstream console;

  explicit Player(const S3mSong& song = FixtureSong()) {
    pc.console.out = &console;
    player.InitPlayer(pc);
    std::string why;
    EXPECT_TRUE(player.LoadSongData(WriteS3m(song), why)) << why;
  }
  bool Start(bool loop, bool atFirstEndMark = true, bool sixteenBit = false, bool halfRate = false,
             bool stereo = true) {
    EXPECT_TRUE(player.PrepareBuffers(pc));
    EXPECT_TRUE(player.DetectSoundCard(pc, 1));
    std::uint16_t rate = kRateHz;
    player.SetOutputFormat(rate, stereo);
    player.SetSongEnd(atFirstEndMark);
    player.SetLoopSong(loop);
    return player.StartPlayback(stereo, sixteenBit, halfRate);
  }
  // Frames until the song has ended (a song that does not loop), in steps of 1/10 s.
  std::size_t FramesUntilEnd() {
    std::size_t frames = 0;
    while (!player.SongEnded() && frames < 600 * kRateHz) {
      output.Pull(kRateHz / 10);
      frames += kRateHz / 10;
    }
    return frames;
  }
};

// The fixture plays one pattern (order 0), skips the marker, plays order 1, then ends:
// 2 x 64 rows x 6 ticks x 2.5 / 125 s.
constexpr double kFixtureSeconds = 2 * 64 * 6 * 2.5 / 125;

TEST(XmpPlayer, MixesEightBitUnsignedStereoAtTheAskedRate) {
  Player p;
  ASSERT_TRUE(p.Start(false));
  EXPECT_EQ(p.output.format, (AudioFormat{kRateHz, 2, false}));
  const auto bytes = p.output.Pull(kRateHz);
  EXPECT_GT(Loudness(bytes), 10.0);
  // Unsigned: centred on 80h, and both sides of it.
  EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](auto b) { return b > 0x90; }));
  EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](auto b) { return b < 0x70; }));
  // The pans differ (3 and 12): the channels are not copies of each other.
  bool differ = false;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) differ |= bytes[i] != bytes[i + 1];
  EXPECT_TRUE(differ);
}

TEST(XmpPlayer, WithoutLoopingTheSongEndsInSilenceAtItsFirstEndMark) {
  Player p;
  ASSERT_TRUE(p.Start(false));
  const double seconds = static_cast<double>(p.FramesUntilEnd()) / kRateHz;
  EXPECT_NEAR(seconds, kFixtureSeconds, 0.15);
  const auto after = p.output.Pull(kRateHz);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](auto b) { return b == 0x80; }));
}

TEST(XmpPlayer, SongEndAtTheLastEntrySkipsEarlierEndMarks) {
  S3mSong song = FixtureSong();
  song.orders = {0, kS3mOrderEnd, 1, 0, kS3mOrderEnd, kS3mOrderEnd};
  struct Case {
    bool atFirstEndMark;
    double seconds;
  };
  for (const Case c : {Case{true, kFixtureSeconds / 2}, Case{false, 3 * kFixtureSeconds / 2}}) {
    SCOPED_TRACE(c.atFirstEndMark);
    Player p(song);
    ASSERT_TRUE(p.Start(false, c.atFirstEndMark));
    EXPECT_NEAR(static_cast<double>(p.FramesUntilEnd()) / kRateHz, c.seconds, 0.15);
  }
}

// Every initial speed and tempo is taken and played as libxmp plays it: tempo 31, once refused,
// plays slower than 32 by 32/31; below 20 libxmp plays 20; speed 0 plays as 6. A row lasts
// speed x 2.5 / tempo seconds, and the fixture plays 128 rows.
TEST(XmpPlayer, InitialSpeedAndTempoPlayAsLibxmpPlaysThem) {
  struct Case {
    std::uint8_t speed;
    std::uint8_t tempo;
    double seconds;
  };
  for (const Case c :
       {Case{1, 32, 128 * 2.5 / 32}, Case{1, 31, 128 * 2.5 / 31}, Case{1, 20, 128 * 2.5 / 20},
        Case{1, 19, 128 * 2.5 / 20}, Case{1, 0, 128 * 2.5 / 20}, Case{1, 255, 128 * 2.5 / 255},
        Case{0, 125, kFixtureSeconds}}) {
    SCOPED_TRACE(::testing::Message() << "speed " << int{c.speed} << ", tempo " << int{c.tempo});
    S3mSong song = FixtureSong();
    song.initialSpeed = c.speed;
    song.initialTempo = c.tempo;
    Player p(song);
    ASSERT_TRUE(p.Start(false));
    // The end is seen within the tenth of a second after it.
    EXPECT_NEAR(static_cast<double>(p.FramesUntilEnd()) / kRateHz, c.seconds + 0.05, 0.08);
  }
}

TEST(XmpPlayer, LoopingGoesOnPastTheEndWithTheFirstOrder) {
  S3mSong song = FixtureSong();
  song.orders = {kS3mOrderMarker, 0, 1, kS3mOrderEnd};
  Player p(song);
  ASSERT_TRUE(p.Start(true));
  const std::size_t songFrames = static_cast<std::size_t>(kFixtureSeconds * kRateHz);
  const auto first = p.output.Pull(songFrames);
  const auto again = p.output.Pull(songFrames);
  EXPECT_FALSE(p.player.SongEnded());
  EXPECT_GT(Loudness(again, again.size() - kRateHz), 10.0) << "silent after the loop";
  // Pattern 0 (C-4 every 8 rows) comes back after the wrap, not pattern 1 (G-5 every 4 rows):
  // the sound just after the loop point is the sound of the start.
  const std::size_t window = kRateHz;  // one second, stereo bytes
  EXPECT_NEAR(Loudness(again, 0, window), Loudness(first, 0, window), 2.0);
}

TEST(XmpPlayer, HalfRateSendsEveryMixedFrameTwice) {
  Player p;
  ASSERT_TRUE(p.Start(true, true, false, true));
  const auto bytes = p.output.Pull(kRateHz / 2);
  ASSERT_GT(Loudness(bytes), 10.0);
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    ASSERT_EQ(bytes[i], bytes[i + 2]) << "at byte " << i;
    ASSERT_EQ(bytes[i + 1], bytes[i + 3]) << "at byte " << i;
  }
}

TEST(XmpPlayer, AskedFormatsReachTheOutput) {
  struct Case {
    bool stereo;
    bool sixteenBit;
    AudioFormat expected;
  };
  for (const Case c :
       {Case{true, true, {kRateHz, 2, true}}, Case{false, false, {kRateHz, 1, false}}}) {
    Player p;
    ASSERT_TRUE(p.Start(true, true, c.sixteenBit, false, c.stereo));
    EXPECT_EQ(p.output.format, c.expected);
    EXPECT_EQ(p.output.Pull(1000).size(), 1000 * c.expected.BytesPerFrame());
  }
}

TEST(XmpPlayer, RateIsLoweredToWhatLibxmpMixesAndWrittenBack) {
  Player p;
  struct Case {
    std::uint16_t asked;
    std::uint16_t used;
  };
  for (const Case c : {Case{45454, 45454}, Case{60000, 49170}, Case{2000, 8000}}) {
    std::uint16_t rate = c.asked;
    p.player.SetOutputFormat(rate, true);
    EXPECT_EQ(rate, c.used);
  }
}

TEST(XmpPlayer, StartPlaybackNeedsASongAndAnOutput) {
  Pc pc;
  FakeOutput output;
  XmpPlayer player(output);
  player.InitPlayer(pc);
  bool stereo = true;
  bool sixteenBit = false;
  ASSERT_TRUE(player.DetectSoundCard(pc, 1));
  EXPECT_FALSE(player.StartPlayback(stereo, sixteenBit, false)) << "no song";
  std::string why;
  ASSERT_TRUE(player.LoadSongData(WriteS3m(FixtureSong()), why));
  player.ReleaseOutput();
  EXPECT_FALSE(player.StartPlayback(stereo, sixteenBit, false)) << "no output";
  ASSERT_TRUE(player.DetectSoundCard(pc, 1));
  EXPECT_TRUE(player.StartPlayback(stereo, sixteenBit, false));
  EXPECT_TRUE(stereo);
  EXPECT_FALSE(sixteenBit);
}

TEST(XmpPlayer, StopOutputSilencesAndFreeSongTwiceIsHarmless) {
  Player p;
  ASSERT_TRUE(p.Start(true));
  p.player.StopOutput();
  EXPECT_FALSE(p.output.running);
  p.player.FreeSong();
  p.player.FreeSong();
  EXPECT_FALSE(p.player.Holdings().song);
  EXPECT_EQ(p.player.SongName(), "");
}

}  // namespace
}  // namespace velquint
