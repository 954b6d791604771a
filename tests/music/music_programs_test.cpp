// The music through the programs themselves: the capture's WAV and video, and the real
// velquint with SDL's disk audio driver, with no audio device at all and with no sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "music/s3m_format.h"
#include "support/process.h"
#include "support/s3m_fixture.h"

namespace velquint {
namespace {

using testing::Le32;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunIn;
using testing::ScratchFolder;

const std::string kCapture = VELQUINT_CAPTURE_EXE;
const std::string kVelquint = VELQUINT_WINDOW_EXE;
constexpr std::uint64_t kRateHz = 45454;
constexpr char kReport[] = " 'Rain Over Velquint' loaded ... (was saved with ST3.20)\n";

// The virtual time of the trace's exit line, last but for the music's loudness, in milliseconds.
double ExitTimeMs(const std::string& trace) {
  std::smatch m;
  EXPECT_TRUE(
      std::regex_search(trace, m, std::regex(R"(([0-9.]+) exit 0\n([0-9.]+ loudness [^\n]*\n)?$)")))
      << trace;
  return m.empty() ? 0 : std::stod(m[1]);
}

TEST(CaptureMusic, WavHoldsTheMixFromPlaybackToStopMusic) {
  ScratchFolder folder;
  const ProcessResult run =
      RunIn(folder.path(), kCapture + " --out out --frames none --trace --wav --key-at 16000");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, std::string(kReport).size()), kReport);
  const std::string wav = ReadFile(folder.path() / "out" / "music.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(wav, 24), kRateHz);
  EXPECT_EQ(Le32(wav, 22) & 0xFFFF, 2u) << "stereo";
  EXPECT_EQ(Le32(wav, 34) & 0xFFFF, 8u) << "8-bit";
  EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
  // Playback starts before the first wait, at 0, and stops with the exit.
  const double ms = ExitTimeMs(ReadFile(folder.path() / "out" / "trace.txt"));
  const auto ticks = static_cast<std::uint64_t>(std::llround(ms * 3000));  // 1/3,000,000 s
  const std::uint64_t frames = ticks * kRateHz / 3'000'000;
  EXPECT_EQ((wav.size() - 44) / 2, frames);
  std::size_t loud = 0;
  for (std::size_t i = 44; i < wav.size(); ++i) loud += static_cast<std::uint8_t>(wav[i]) != 0x80;
  EXPECT_GT(loud, (wav.size() - 44) / 2) << "mostly silence";
}

// The song loops for as long as the demo runs: 120 s of the capture, past the song's end at
// 108 s, still sound in their last 10 s.
TEST(CaptureMusic, TheSongNeverEndsByItself) {
  ScratchFolder folder;
  const ProcessResult run =
      RunIn(folder.path(), kCapture + " --out out --frames none --wav --stop-at 120000");
  ASSERT_EQ(run.exitCode, 124) << run.err;
  const std::string wav = ReadFile(folder.path() / "out" / "music.wav");
  const std::size_t frames = (wav.size() - 44) / 2;
  ASSERT_GE(frames, 120 * kRateHz);
  const std::size_t from = 44 + 2 * (frames - 10 * kRateHz);
  double sum = 0;
  for (std::size_t i = from; i < wav.size(); ++i) {
    const double v = static_cast<std::uint8_t>(wav[i]) - 128.0;
    sum += v * v;
  }
  EXPECT_GT(std::sqrt(sum / static_cast<double>(wav.size() - from)), 6.0) << "silent at the end";
}

TEST(CaptureMusic, WithoutTheSongTheCaptureFailsLikeTheDemo) {
  ScratchFolder folder(ScratchFolder::Song::kNone);
  // A copy of the program, away from the song the build put next to it.
  const std::filesystem::path alone = folder.path() / "bin" / "velquint-capture";
  std::filesystem::create_directories(alone.parent_path());
  std::filesystem::copy_file(kCapture, alone);
  const ProcessResult run =
      RunIn(folder.path(), alone.string() + " --out out --frames none --trace");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "The File VELQUINT.DAT Should've Been Here...\n"
            "Or Maybe You Just Don't Have Enough EMS Memory...\n");
  EXPECT_EQ(ReadFile(folder.path() / "out" / "trace.txt").find("mode 13"), std::string::npos);
}

// The first velquint.dat found is the song, whatever it is: one in the current folder that is no
// song ends the search with the demo's lines and the reason, and the song next to the program
// is not played instead.
TEST(CaptureMusic, ASongInTheCurrentFolderThatIsNoFileIsReportedNotPassedOver) {
  struct Case {
    const char* make;  // a shell command in the folder
    const char* why;
  };
  const Case cases[] = {
      {"mkdir velquint.dat", "is a folder"},
      {"mkfifo VELQUINT.DAT", "is a FIFO, not a file"},
      {"ln -s /dev/zero velquint.dat", "is a device, not a file"},
      {"ln -s gone.dat velquint.dat", "is a link to nothing"},
      {"ln -s velquint.dat velquint.dat", "is a link that loops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make);
    ScratchFolder folder(ScratchFolder::Song::kNone);
    ASSERT_EQ(RunIn(folder.path(), c.make).exitCode, 0);
    // The program next to the song the build made.
    const ProcessResult run =
        RunIn(folder.path(), kCapture + " --out out --frames none --trace --stop-at 1000");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "The File VELQUINT.DAT Should've Been Here...\n"
              "Or Maybe You Just Don't Have Enough EMS Memory...\n");
    const std::string name = std::string(c.make).substr(std::string(c.make).rfind(' ') + 1);
    EXPECT_EQ(run.err, "velquint-capture: ./" + name + ": " + c.why + "\n");
  }
}

// A song is read as far as its header addresses, whatever the file's size, and a song too big
// for the memory there is is refused with the demo's lines, not an abort. The files are sparse.
TEST(CaptureMusic, SongFilesCostWhatTheirHeadersAddressUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  constexpr std::uintmax_t kGiB = std::uintmax_t{1} << 30;
  const std::string notHere =
      "The File VELQUINT.DAT Should've Been Here...\n"
      "Or Maybe You Just Don't Have Enough EMS Memory...\n";
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string expectedOut;
  };
  const std::vector<Case> cases = {
      {"1 GiB of zeros",
       [&](const auto& song) {
         testing::WriteFile(song, {});
         std::filesystem::resize_file(song, kGiB);
       },
       notHere},
      {"the song with 1 GiB after it",
       [&](const auto& song) {
         std::filesystem::resize_file(song, std::filesystem::file_size(song) + kGiB);
       },
       kReport},
      {"a sample of 400 MB",
       [&](const auto& song) {
         const S3mSong big = testing::FixtureSong();
         std::vector<std::uint8_t> bytes = WriteS3m(big);
         const std::size_t h = ReadLe16(&bytes[kS3mHeaderBytes + big.orders.size()]) * 16;
         const std::uint32_t samples = 200'000'000;
         for (int i = 0; i < 4; ++i)
           bytes[h + kS3mLengthOffset + i] = static_cast<std::uint8_t>(samples >> (8 * i));
         bytes[h + kS3mSampleFlagsOffset] |= kS3mSixteenBitFlag;
         testing::WriteFile(song, bytes);
         std::filesystem::resize_file(song, bytes.size() + 2 * std::uintmax_t{samples});
       },
       notHere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    c.make(folder.path() / "velquint.dat");
    const ProcessResult run = RunIn(
        folder.path(), "ulimit -v 300000 && " + kCapture + " --out out --frames none --key-at 100");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, c.expectedOut.size()), c.expectedOut);
  }
}

TEST(CaptureMusic, VideoHoldsFramesAndSound) {
  if (std::system("command -v ffprobe > /dev/null") != 0) GTEST_SKIP() << "no ffprobe";
  ScratchFolder folder;
  const ProcessResult run =
      RunIn(folder.path(), kCapture + " --out out --video demo.mp4 --stop-at 4000");
  ASSERT_EQ(run.exitCode, 124) << run.err;
  const ProcessResult probe =
      RunIn(folder.path(),
            "ffprobe -v error -show_entries stream=codec_type -show_entries format=duration "
            "-of default=nw=1 demo.mp4");
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  EXPECT_NE(probe.out.find("codec_type=video"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("codec_type=audio"), std::string::npos) << probe.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(probe.out, m, std::regex(R"(duration=([0-9.]+))")));
  EXPECT_NEAR(std::stod(m[1]), 4.0, 0.2);
}

// The reason names the file that was found, whatever its spelling, so that it can be mended.
TEST(CaptureMusic, ARefusedSongIsNamedAsFound) {
  ScratchFolder folder(ScratchFolder::Song::kNone);
  testing::WriteFile(folder.path() / "VELQUINT.DAT", std::vector<std::uint8_t>(200, 0));
  const ProcessResult run =
      RunIn(folder.path(), kCapture + " --out out --frames none --key-at 100");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("The File VELQUINT.DAT Should've Been Here..."), std::string::npos);
  EXPECT_NE(run.err.find("/VELQUINT.DAT: not an S3M module"), std::string::npos) << run.err;
}

TEST(CaptureMusic, VideoWithoutFfmpegIsAClearError) {
  ScratchFolder folder;
  const ProcessResult run =
      RunIn(folder.path(), "PATH=/nonexistent " + kCapture + " --out out --video demo.mp4");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("--video needs ffmpeg"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(VelquintSound, DiskDriverWritesAudibleSound) {
  ScratchFolder folder;
  // The demo runs until it is stopped; three seconds of the real clock are plenty.
  const ProcessResult run =
      RunIn(folder.path(),
            "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw SDL_VIDEODRIVER=offscreen "
            "timeout -s KILL 3 " +
                kVelquint);
  EXPECT_EQ(run.out.substr(0, std::string(kReport).size()), kReport);
  EXPECT_NE(run.out.find(" Sound output open"), std::string::npos) << run.out;
  const std::string sound = ReadFile(folder.path() / "sound.raw");
  ASSERT_GT(sound.size(), kRateHz) << "less than half a second of sound";
  std::size_t loud = 0;
  for (char c : sound) loud += static_cast<std::uint8_t>(c) != 0x80;
  EXPECT_GT(loud, sound.size() / 2);
}

// The port's PC always has its card: where the host has no sound output the card plays into
// nothing and the demo goes on, silently, saying so once among its lines and once on standard
// error.
TEST(VelquintSound, WithoutAnAudioDeviceTheDemoPlaysSilently) {
  ScratchFolder folder;
  // Still running when stopped: the demo went on past the sound card's detection.
  const ProcessResult run =
      RunIn(folder.path(),
            "SDL_AUDIODRIVER=alsa AUDIODEV=velquint-no-such-device SDL_VIDEODRIVER=offscreen "
            "timeout -s KILL 3 " +
                kVelquint + " < /dev/null");
  EXPECT_EQ(run.exitCode, 128 + 9) << run.err;
  ASSERT_EQ(run.out.substr(0, std::string(kReport).size()), kReport);
  const std::string probe = run.out.substr(std::string(kReport).size());
  EXPECT_TRUE(std::regex_match(probe, std::regex("( [^\n]*\n)+ No sound output here: the card "
                                                 "plays to nothing ...\n( [^\n]*\n)+")))
      << probe;
  EXPECT_NE(probe.find("alsa"), std::string::npos) << "the probe names its driver";
  EXPECT_EQ(probe.find("SoundBlaster"), std::string::npos) << probe;
  EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
  EXPECT_TRUE(std::regex_search(run.err, std::regex("no sound output \\(.*\\); playing "
                                                    "silently\n")))
      << run.err;
}

// The 1995 ending stays: on a PC without a card both programs end after the demo's own line
// (without a display a person sees, which would show it until a key).
TEST(VelquintSound, WithoutASoundCardBothProgramsEndAsIn1995) {
  for (const std::string& program :
       {kVelquint + " --no-sound-card", kCapture + " --out out --no-sound-card"}) {
    SCOPED_TRACE(program);
    ScratchFolder folder;
    const ProcessResult run =
        RunIn(folder.path(),
              "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen timeout -s "
              "KILL 20 " +
                  program);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string(kReport) +
                           " No sound card in this machine (--no-sound-card) ...\n"
                           " SoundBlaster not found sorry ... \n");
  }
}

}  // namespace
}  // namespace velquint
