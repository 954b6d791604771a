// The project's own song as the build writes it: valid S3M as the player and an independent
// reader (openmpt123) see it, within the limits of what libxmp 4.5.0 plays right, audible,
// not clipping, and looping back to its first order.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <regex>

#include "music/s3m_check.h"
#include "music/s3m_writer.h"
#include "music/xmp_player.h"
#include "pc/pc.h"
#include "support/process.h"
#include "support/s3m_fixture.h"

namespace velquint {
namespace {

using testing::ReadFile;

// Each call reads the built song afresh and copies its chars into unsigned bytes, so header values
// of 0x80 and above, such as 0xB0, compare as positive numbers, and a test may hand its copy to a
// function that keeps or changes it.
std::vector<std::uint8_t> Song() {
  const std::string text = ReadFile(std::filesystem::path(VELQUINT_BINARY_DIR) / "velquint.dat");
  return {text.begin(), text.end()};
}

TEST(Song, HeaderIsWhatScreamTracker320Wrote) {
  const auto song = Song();
  // This has to be an ASSERT: the lines below index fixed header offsets, and a shorter file would
  // be read past its end.
  ASSERT_GE(song.size(), kS3mHeaderBytes);
  EXPECT_EQ(CheckS3mStructure(song), "");
  EXPECT_EQ(S3mTitle(song), "Rain Over Velquint");
  EXPECT_EQ(ReadLe16(&song[kS3mTrackerVersionOffset]), 0x1320);
  EXPECT_EQ(ReadLe16(&song[kS3mSampleFormatOffset]), 2) << "unsigned samples";
  EXPECT_EQ(song[0x30], 64) << "global volume";
  // The top bit selects stereo and the low seven bits hold the volume: 0xB0 is 0x80 + 0x30, so
  // stereo at 48.
  EXPECT_EQ(song[0x33], 0xB0) << "master volume, stereo";
  EXPECT_EQ(song[0x34], 16) << "ultraclick";
  EXPECT_EQ(song[kS3mPanTableFlagOffset], kS3mPanTableFollows);
  int channels = 0;
  for (std::size_t c = 0; c < 32; ++c) {
    const std::uint8_t setting = song[kS3mChannelSettingsOffset + c];
    // 0xFF marks an unused slot. Settings 0 to 15 are sample channels; AdLib channels start at 16
    // and disabled ones have the top bit set, so the single bound below rules out both.
    if (setting == 0xFF) continue;
    EXPECT_LT(setting, 16) << "channel " << c << " is disabled or AdLib";
    ++channels;
  }
  EXPECT_GE(channels, 6);
  EXPECT_LE(channels, 8);
}

TEST(Song, OrderListIsEvenHasAMarkerAndEndsWithTheEndMark) {
  const auto song = Song();
  // The order list follows the fixed header directly, one byte per order, and its length decides
  // where the pointer tables after it begin.
  const std::size_t orders = ReadLe16(&song[kS3mOrderCountOffset]);
  EXPECT_EQ(orders % 2, 0u);
  EXPECT_LE(orders, 254u);
  const std::vector<std::uint8_t> list(song.begin() + kS3mHeaderBytes,
                                       song.begin() + kS3mHeaderBytes + orders);
  EXPECT_EQ(list.back(), kS3mOrderEnd);
  EXPECT_NE(std::find(list.begin(), list.end(), kS3mOrderMarker), list.end());
}

TEST(Song, SamplesAreUsedSynthesisedAndPatternsAvoidWhatLibxmpPlaysWrongly) {
  const auto song = Song();
  const std::size_t orders = ReadLe16(&song[kS3mOrderCountOffset]);
  const std::size_t instruments = ReadLe16(&song[kS3mInstrumentCountOffset]);
  const std::size_t patterns = ReadLe16(&song[kS3mPatternCountOffset]);
  ASSERT_GE(instruments, 4u);  // drums, bass, a pad, a lead
  for (std::size_t i = 0; i < instruments; ++i) {
    // The instrument pointers are 16-bit words right after the orders, counted in 16-byte
    // paragraphs. A stored 0x0020 therefore means byte 512 of the file.
    const std::size_t at = ReadLe16(&song[kS3mHeaderBytes + orders + 2 * i]) * 16u;
    SCOPED_TRACE(i);
    EXPECT_EQ(song[at], 1) << "a sample, not AdLib";
    EXPECT_EQ(ReadLe16(&song[at + 0x28]), 1) << "Int:Gp";
    // Bit 1 is stereo and bit 2 is 16-bit. Bit 0, the loop flag, is left out of the mask because
    // looped samples are fine.
    EXPECT_EQ(song[at + 0x1F] & 6, 0) << "mono 8-bit";
  }
  for (std::size_t p = 0; p < patterns; ++p) {
    const std::size_t at =
        ReadLe16(&song[kS3mHeaderBytes + orders + 2 * instruments + 2 * p]) * 16u;
    // A pattern opens with its packed length, which is taken here to count the two length bytes
    // themselves. The entries thus start at at + 2 and stop at at + length.
    const std::size_t end = at + ReadLe16(&song[at]);
    for (std::size_t i = at + 2; i < end;) {
      const std::uint8_t what = song[i++];
      // A zero byte closes a row and carries no data, so the walk goes straight on to the next
      // entry.
      if (what == 0) continue;
      // The parts of an entry come in a fixed order: two bytes for note and instrument, one for
      // volume, two for command and info. An entry with all three takes six bytes with its flag
      // byte. Skipping a wrong number here would make later data bytes read as flags.
      if (what & kS3mEntryHasNote) i += 2;
      if (what & kS3mEntryHasVolume) ++i;
      if (what & kS3mEntryHasCommand) {
        const std::uint8_t command = song[i];
        const std::uint8_t info = song[i + 1];
        i += 2;
        // The S command keeps its sub-command in the high nibble of the info byte and the argument
        // in the low one: 0xB2 is sub-command 0xB with argument 2.
        if (command != S3mCommand('S')) continue;
        SCOPED_TRACE(p);
        EXPECT_NE(info >> 4, 0xB) << "pattern loop";
        EXPECT_NE(info >> 4, 0xE) << "pattern delay";
        // Sub-commands 3 and 4 choose the vibrato and tremolo waveforms. The low two bits pick the
        // shape, so masking with 3 catches both 3 and 7.
        if ((info >> 4) == 3 || (info >> 4) == 4) {
          EXPECT_NE(info & 3, 3) << "random waveform";
        }
      }
    }
  }
}

struct Render {
  // Interleaved stereo, one unsigned byte per sample, so two bytes make a frame and 90908 bytes
  // make a second.
  std::vector<std::uint8_t> untilLoop;
  // Position and row stay at -1 when no loop was seen, which fails a comparison with order 0, row
  // 0.
  int loopPosition = -1;
  int loopRow = -1;
  bool clipped = false;
};

// Plays the song with libxmp as the demo mixes it, up to the first loop.
Render RenderUntilLoop(std::vector<std::uint8_t> song) {
  Render render;
  xmp_context context = xmp_create_context();
  EXPECT_EQ(xmp_load_module_from_memory(context, song.data(), static_cast<long>(song.size())), 0);
  EXPECT_EQ(xmp_start_player(context, 45454, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED), 0);
  xmp_frame_info info{};
  // The size limit is 300 seconds of sound, so a song that never loops still ends the test. A
  // nonzero result from xmp_play_frame ends it too.
  while (render.untilLoop.size() < 45454u * 2 * 300 && xmp_play_frame(context) == 0) {
    xmp_get_frame_info(context, &info);
    // The loop count is looked at before the buffer is appended. The frame that already belongs to
    // the second pass is thus left out, and the length is that of exactly one pass.
    if (info.loop_count > 0) {
      render.loopPosition = info.pos;
      render.loopRow = info.row;
      break;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(info.buffer);
    render.untilLoop.insert(render.untilLoop.end(), bytes, bytes + info.buffer_size);
  }
  // The teardown mirrors the setup in reverse: player, then module, then context.
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return render;
}

TEST(Song, PlaysAMinuteAndAHalfOrMoreAudiblyWithoutClippingThenLoopsToItsFirstOrder) {
  const Render render = RenderUntilLoop(Song());
  const double seconds = static_cast<double>(render.untilLoop.size()) / (2 * 45454.0);
  EXPECT_GE(seconds, 90.0);
  EXPECT_LE(seconds, 120.0);
  EXPECT_EQ(render.loopPosition, 0);
  EXPECT_EQ(render.loopRow, 0);
  // Every five seconds has sound, and nothing reaches the ends of the 8-bit range. After the
  // build-up (24 s) the level moves: the middle has a softer stretch (a break) of its own.
  const std::size_t window = 5 * 2 * 45454;
  double loudestAfterBuildUp = 0;
  // Starting from 0 and 1e9 lets the first window measured replace both values.
  double softestAfterBuildUp = 1e9;
  // Whole windows only: a tail shorter than five seconds is not measured, since a fading or
  // partial end would distort its level.
  for (std::size_t at = 0; at + window <= render.untilLoop.size(); at += window) {
    double sum = 0;
    for (std::size_t i = at; i < at + window; ++i) {
      // Unsigned 8-bit silence sits at 128, so that is subtracted before squaring. Without it a
      // silent window would show an RMS of 128.
      const double v = render.untilLoop[i] - 128.0;
      sum += v * v;
    }
    SCOPED_TRACE(at / (2 * 45454));
    const double rms = std::sqrt(sum / window);
    EXPECT_GT(rms, 6.0);
    EXPECT_LT(rms, 48.0);
    // Windows start at multiples of five seconds, so the one at 25 s is the first to lie wholly
    // after the build-up.
    if (at >= 25 * 2 * 45454) {
      loudestAfterBuildUp = std::max(loudestAfterBuildUp, rms);
      softestAfterBuildUp = std::min(softestAfterBuildUp, rms);
    }
  }
  // The ratio is taken in decibels: 2 dB means the loudest window has about 1.26 times the RMS of
  // the softest.
  EXPECT_GT(20 * std::log10(loudestAfterBuildUp / softestAfterBuildUp), 2.0) << "one level";
  EXPECT_EQ(std::count(render.untilLoop.begin(), render.untilLoop.end(), 0), 0);
  EXPECT_EQ(std::count(render.untilLoop.begin(), render.untilLoop.end(), 255), 0);
}

// The second time round sounds exactly as the first: nothing rings on over the loop point, and
// nothing the song sets on its way stays set into the next loop.
TEST(Song, SecondLoopMixedOfflineEqualsTheFirstSampleForSample) {
  // The length of a pass comes from the direct libxmp render, in frames. It marks where the second
  // pass starts in the player's output, so a player mixing at another rate would put the cut in
  // the wrong place.
  const std::size_t loopFrames = RenderUntilLoop(Song()).untilLoop.size() / 2;
  ASSERT_GT(loopFrames, 0u);
  Pc pc;
  testing::FakeOutput output;
  XmpPlayer player(output);
  player.InitPlayer(pc);
  std::string why;
  ASSERT_TRUE(player.LoadSongData(Song(), why)) << why;
  ASSERT_TRUE(player.PrepareBuffers(pc));
  ASSERT_TRUE(player.DetectSoundCard(pc, 1));
  player.SetSongEnd(true);
  // Looping is switched on before playback starts, so the second Pull runs on into another pass.
  player.SetLoopSong(true);
  bool stereo = true;
  bool sixteenBit = false;
  ASSERT_TRUE(player.StartPlayback(stereo, sixteenBit, false));
  const std::vector<std::uint8_t> first = output.Pull(loopFrames);
  const std::vector<std::uint8_t> second = output.Pull(loopFrames);
  // If the passes are equal, mismatch returns first.end(). Otherwise the byte offset becomes a
  // time: byte 909080 is frame 454540, which is 10 s.
  const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
  EXPECT_TRUE(differ.first == first.end())
      << "the loops part at " << (differ.first - first.begin()) / 2 / 45454.0 << " s";
}

TEST(Song, AnIndependentPlayerReadsItAsAScreamTrackerModule) {
  ASSERT_EQ(std::system("command -v openmpt123 > /dev/null"), 0)
      << "openmpt123 is missing: scripts/setup.sh installs it";
  testing::ScratchFolder folder;
  const auto info = testing::RunIn(folder.path(), "openmpt123 --info velquint.dat");
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("Type.......: s3m"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Title......: Rain Over Velquint"), std::string::npos);
  EXPECT_NE(info.out.find("Channels...: 8"), std::string::npos);
  EXPECT_NE(info.out.find("Subsongs...: 1"), std::string::npos);
  std::smatch duration;
  ASSERT_TRUE(std::regex_search(info.out, duration, std::regex(R"(Duration...: (\d+):(\d+))")));
  // The two captures are minutes and seconds, so a duration of 01:35 becomes 95. The bounds are
  // the same as for the libxmp render, which ties both players to one length.
  const int seconds = std::stoi(duration[1]) * 60 + std::stoi(duration[2]);
  EXPECT_GE(seconds, 90);
  EXPECT_LE(seconds, 120);
  // It renders, and not to silence.
  const auto render = testing::RunIn(
      folder.path(),
      "openmpt123 --render --output-type wav --samplerate 45454 --force velquint.dat");
  ASSERT_EQ(render.exitCode, 0) << render.err;
  EXPECT_GT(std::filesystem::file_size(folder.path() / "velquint.dat.wav"), 45454u * 60);
}

}  // namespace
}  // namespace velquint
