#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture_checks.h"
#include "pc/vga.h"
#include "support/process.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::kCapture;
using testing::Lines;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunIn;
using testing::ScratchFolder;

// Counts the lines that hold the word, not its occurrences: a line with it twice adds one. Callers
// pass the word with a space on each side, so that it matches the whole kind field of a trace
// line.
int CountLines(const std::vector<std::string>& lines, const std::string& word) {
  int n = 0;
  for (const auto& l : lines) n += l.find(word) != std::string::npos;
  return n;
}

// The arguments go into a shell command as they stand, so shell quoting rules apply to them. The
// complaint need only be a part of the first line on standard error.
struct BadCommandLine {
  const char* args;
  const char* complaint;
};

class CaptureUsageTest : public ::testing::TestWithParam<BadCommandLine> {};

// A complaint comes first and the usage line right after it, with nothing on standard output, so a
// script that reads the output never mistakes an error for a result.
TEST_P(CaptureUsageTest, RefusesWithOneLineAndUsageAndWritesNothing) {
  ScratchFolder folder;
  // An ordinary file for the '--out plain-file/out' row, whose folder cannot be made because its
  // parent is not a folder.
  std::ofstream(folder.path() / "plain-file") << "x";
  const ProcessResult r = RunIn(folder.path(), kCapture + " " + GetParam().args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  const auto lines = Lines(r.err);
  // The two lines are indexed below, so a shorter answer has to end the test here.
  ASSERT_GE(lines.size(), 2u) << r.err;
  EXPECT_NE(lines[0].find(GetParam().complaint), std::string::npos) << lines[0];
  // Searching backwards from position 0 can match only at the start, which makes this a test of
  // the prefix.
  EXPECT_EQ(lines[1].rfind("usage: velquint-capture --out DIR", 0), 0u) << lines[1];
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureUsageTest,
    ::testing::Values(
        BadCommandLine{"", "--out DIR is required"},
        BadCommandLine{"--out out --bogus", "unknown option '--bogus'"},
        BadCommandLine{"--out out --seed 12x", "bad value '12x' for --seed"},
        BadCommandLine{"--out out --seed -1", "bad value '-1' for --seed"},
        BadCommandLine{"--out out --key-after-passes 0", "--key-after-passes"},
        BadCommandLine{"--out out --key-at 1.5", "--key-at"},
        BadCommandLine{"--out out --key-at -5", "bad value '-5' for --key-at"},
        BadCommandLine{"--out out --stop-at -1", "bad value '-1' for --stop-at"},
        BadCommandLine{"--out out --trace=yes", "--trace takes no value"},
        BadCommandLine{"--out out extra", "unexpected argument 'extra'"},
        BadCommandLine{"--out out --stop-at", "--stop-at needs a value"},
        BadCommandLine{"--out out --frames gif", "bad value 'gif' for --frames"},
        BadCommandLine{"--out out --frames-on vsync", "--frames-on"},
        BadCommandLine{"--out out --every 0", "--every"},
        BadCommandLine{"--out out --key-at 5 --key-after-passes 5", "together"},
        BadCommandLine{"--out plain-file/out", "cannot write to 'plain-file/out': Not a directory"},
        // A key the stop comes before would never be pressed.
        BadCommandLine{"--out out --key-at 120000 --stop-at 120000",
                       "--key-at 120000 is not before --stop-at 120000"},
        // A video of every refresh, whatever the frame files are.
        BadCommandLine{"--out out --video v.mp4 --every 2", "--video takes every frame"},
        BadCommandLine{"--out out --video v.mp4 --frames-on wait",
                       "--video takes the frames of the refresh"},
        BadCommandLine{"--out out --fps 60 --frames-on wait", "--fps sets the frames"},
        BadCommandLine{"--out out --fps 0", "bad value '0' for --fps"},
        BadCommandLine{"--out out --video v.mp4 --lossless", "name the video FILE.mkv"},
        BadCommandLine{"--out out --video v.mp4 --archive",
                       "--archive writes Matroska: name the video FILE.mkv"},
        BadCommandLine{"--out out --archive", "--archive is for --video"},
        BadCommandLine{"--out out --loudness -14", "--loudness is for --video"},
        // A still is one picture, with no folder.
        BadCommandLine{"--still 100", "--still MS FILE.png: name the picture's file"},
        BadCommandLine{"--still 100 a.png --blend", "it cannot be used with --blend"},
        // A blend is of the refreshes, in colours.
        BadCommandLine{"--out out --blend --frames raw", "raw frames (palette indexes)"},
        BadCommandLine{"--out out --blend --frames-on wait", "--blend mixes the refreshes"},
        BadCommandLine{"--still 100 a.png --out out", "it cannot be used with --out"},
        BadCommandLine{"--still 100 a.png --video v.mp4", "it cannot be used with --video"},
        BadCommandLine{"--still 100 a.png --trace", "it cannot be used with --trace"},
        BadCommandLine{"--still 100 a.png --stop-at 100", "--still 100 is not before --stop-at"},
        BadCommandLine{"--out out a.png", "'a.png' (a file is named only with --still)"},
        BadCommandLine{"--still 100 a.png b.png", "b.png"},
        BadCommandLine{"--out out --video v.mp4 --loudness 3", "bad value '3' for --loudness"},
        BadCommandLine{"--out out --video v.mp4 --loudness -71", "bad value '-71' for --loudness"},
        BadCommandLine{"--out out --video v.mp4 --loudness -14dB",
                       "bad value '-14dB' for --loudness"},
        BadCommandLine{"--out out --video v.mkv --archive --lossless",
                       "--archive is lossless already"},
        BadCommandLine{"--out out --video v.mkv --archive --crf 0",
                       "--crf sets the H.264 encoder of the lossy video: it cannot be used with "
                       "--archive"},
        BadCommandLine{"--out out --size 960x720", "--size is for --video"},
        BadCommandLine{"--out out --video v.mp4 --size 961x720", "bad value '961x720' for --size"},
        BadCommandLine{"--out out --video v.mp4 --size 960x721", "bad value '960x721' for --size"},
        BadCommandLine{"--out out --video v.mp4 --size 960x8", "bad value '960x8' for --size"},
        // Past the largest side; H.264's encoder takes none past 16384, ffmpeg no 16384x16384.
        BadCommandLine{"--out out --video v.mp4 --size 8194x720",
                       "bad value '8194x720' for --size"},
        BadCommandLine{"--out out --video v.mkv --archive --size 16x16384",
                       "bad value '16x16384' for --size"},
        BadCommandLine{"--out out --video v.mp4 --size native2", "--size"},
        // The H.264 encoder's settings, for the lossy video only.
        BadCommandLine{"--out out --crf 20", "--crf is for --video"},
        BadCommandLine{"--out out --preset fast", "--preset is for --video"},
        BadCommandLine{"--out out --video v.mkv --lossless --crf 10",
                       "--crf sets the H.264 encoder of the lossy video"},
        BadCommandLine{"--out out --video v.mkv --lossless --preset fast",
                       "--preset sets the H.264 encoder of the lossy video"},
        BadCommandLine{"--out out --video v.mp4 --crf 52", "bad value '52' for --crf"},
        BadCommandLine{"--out out --video v.mp4 --crf -1", "bad value '-1' for --crf"},
        BadCommandLine{"--out out --video v.mp4 --preset quick", "bad value 'quick' for --preset"},
        BadCommandLine{"--out out --hold 1.5", "bad value '1.5' for --hold"},
        BadCommandLine{"--out out --hold -5", "bad value '-5' for --hold"},
        // The self-check records nothing: it goes alone.
        BadCommandLine{"--self-check --out out", "--self-check takes no other option"},
        BadCommandLine{"--out out --self-check", "--self-check takes no other option"},
        // Past 4 GB a WAV header cannot say how long it is.
        BadCommandLine{"--out out --wav --stop-at 50000000", "4 GB a WAV file can hold"}));

// The self-check as a packager runs it: alone, in any folder, its verdict on standard output.
TEST(Capture, SelfCheckPassesForThisBuildAndWritesNothing) {
  ScratchFolder folder;
  const ProcessResult r = RunIn(folder.path(), kCapture + " --self-check");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("self-check passed"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
      << "only the song";
}

TEST(Capture, HelpListsEveryOptionOnStandardOutput) {
  ScratchFolder folder;
  const ProcessResult help = RunIn(folder.path(), kCapture + " --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  const auto lines = Lines(help.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "usage: velquint-capture --out DIR [OPTION]... | --still MS FILE.png [OPTION]...");
  for (const char* option : {"--out DIR", "--seed N", "--stop-at MS", "--frames png|raw|none",
                             "--trace ", "--video FILE", "--help ", "--version "}) {
    EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  const ProcessResult version = RunIn(folder.path(), kCapture + " --version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(
      std::regex_match(version.out, std::regex("velquint-capture [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

// The help and the version are the whole result: lost to a full disk, they are a failure.
TEST(Capture, HelpAndVersionIntoAFullStandardOutputFail) {
  ScratchFolder folder;
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    // On Linux every write to /dev/full fails for want of space. Text this short may sit in a
    // buffer until the program flushes it, so the failure can appear as late as that flush.
    const ProcessResult r = RunIn(folder.path(), kCapture + " " + option + " > /dev/full");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, "velquint-capture: cannot write standard output: No space left on device\n");
  }
}

TEST(Capture, TraceListsEveryTimePointAndStdoutIsTheDemosOwn) {
  ScratchFolder folder;
  const ProcessResult r = RunIn(
      folder.path(), kCapture + " --out out --seed 3 --key-after-passes 4 --frames none --trace");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto out = Lines(r.out);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[out.size() - 3],
            "Coded By Dorvalin For KaLiDoRe 95 - The First Ever Ostrani Party!");
  EXPECT_EQ(r.err, "");

  // The music's loudness ends it, after the exit.
  const auto lines = Lines(ReadFile(folder.path() / "out" / "trace.txt"));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::regex_match(lines.back(),
                               std::regex(R"(20926\.667 loudness -\d+\.\d LUFS, range \d+\.\d LU, )"
                                          R"(true peak -\d+\.\d dBTP)")))
      << lines.back();
  const auto trace = testing::TraceEvents(folder.path() / "out" / "trace.txt");
  const std::regex line(R"(\d+\.\d{3} (wait \d+|pass \d+|mode (13|03)|exit \d+))");
  for (const auto& l : trace) EXPECT_TRUE(std::regex_match(l, line)) << l;
  EXPECT_EQ(trace.front(), "0.000 mode 13");
  EXPECT_EQ(trace[1], "0.000 wait 20");
  const std::vector<std::string> passes = {"16740.000 pass 1", "16746.667 pass 2",
                                           "16753.333 pass 3", "16760.000 pass 4"};
  const auto firstPass = std::find(trace.begin(), trace.end(), passes[0]);
  ASSERT_NE(firstPass, trace.end());
  EXPECT_TRUE(std::equal(passes.begin(), passes.end(), firstPass));
  EXPECT_EQ(*(firstPass + 4), "16766.667 wait 25");
  EXPECT_NE(std::find(trace.begin(), trace.end(), "18366.667 mode 03"), trace.end());
  EXPECT_EQ(trace.back(), "20926.667 exit 0");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "frames"));
}

// --still MS FILE.png writes the picture shown at MS, as the frame at that time shows it, with the
// shape of its pixels, and makes no folder; a run that ends first writes nothing.
TEST(Capture, AStillIsThePictureShownAtItsTimeAndNothingElse) {
  struct Case {
    int ms;
    const char* args;
    int width, height;
    std::pair<std::uint32_t, std::uint32_t> aspect;
  };
  const Case cases[] = {
      {0, "", 320, 200, {6, 5}},
      {6000, "", 320, 200, {6, 5}},                   // a title card
      {20000, "", 320, 200, {6, 5}},                  // the rain
      {20000, "--key-at 17000", 720, 400, {27, 20}},  // the credits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    ScratchFolder folder;
    const std::string common = " --quiet --seed 8 " + std::string(c.args);
    ProcessResult r =
        RunIn(folder.path(), kCapture + " --still " + std::to_string(c.ms) + " still.png" + common);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      made.insert(entry.path().filename().string());
    }
    EXPECT_EQ(made, (std::set<std::string>{"still.png", "velquint.dat"}));
    EXPECT_EQ(testing::PngPixelsPerUnit(folder.path() / "still.png"), c.aspect);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (folder.path() / "still.png").c_str()), 0);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> still(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, still.data(), 0, nullptr), 0);
    EXPECT_EQ(static_cast<int>(image.width), c.width);
    EXPECT_EQ(static_cast<int>(image.height), c.height);
    png_image_free(&image);
    if (c.width != 320) continue;
    // The same run's frame at that time: frame k of 70 a second is at k/70 s.
    r = RunIn(folder.path(), kCapture + " --out out --frames raw --stop-at " +
                                 std::to_string(c.ms + 100) + common);
    ASSERT_EQ(r.exitCode, 124) << r.err;
    char name[32];
    std::snprintf(name, sizeof name, "%06d.raw", c.ms * 70 / 1000);
    const std::string raw = ReadFile(folder.path() / "out" / "frames" / name);
    ASSERT_EQ(raw.size(), 1u + 768 + 64000);
    for (std::size_t i = 0; i < 64000; ++i) {
      const auto index = static_cast<std::uint8_t>(raw[1 + 768 + i]);
      for (std::size_t channel = 0; channel < 3; ++channel) {
        const auto dac = static_cast<std::uint8_t>(raw[1 + index * 3 + channel]);
        ASSERT_EQ(still[i * 3 + channel], DacChannelTo8Bit(dac)) << "pixel " << i;
      }
    }
  }
  // A run that ends before the still's time writes none.
  ScratchFolder folder;
  const ProcessResult r =
      RunIn(folder.path(), kCapture + " --still 60000 late.png --quiet --key-at 3000");
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.err.find("the run ended before 60000 ms: no picture written to late.png"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(folder.path() / "late.png"));
}

// --hold records the window's linger: the last screen for MS more after the demo's own exit, in
// the frames and the trace, the cursor blinking on; a run the capture stopped is not held.
TEST(Capture, HoldKeepsTheLastScreenAfterTheDemosExit) {
  struct Case {
    const char* args;
    int code;
    std::size_t frames;     // the frame files
    const char* lastTrace;  // the trace's last line
  };
  // clang-format off
  const Case cases[] = {
      {"--key-at 17000",                      0,   1482,      "21160.000 exit 0"},
      {"--key-at 17000 --hold 1000",          0,   1482 + 70, "22160.000 hold 1000"},
      // At 50 frames a second the exit and the hold's end fall on frames: the hold has none of
      // its end's.
      {"--key-at 17000 --fps 50 --hold 1000", 0,   1108,      "22160.000 hold 1000"},
      {"--stop-at 3000 --hold 1000",          124, 210,       "3000.000 exit 124"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchFolder folder;
    const fs::path out = folder.path() / "out";
    const ProcessResult r =
        RunIn(folder.path(), kCapture + " --out out --quiet --trace --frames png " + c.args);
    EXPECT_EQ(r.exitCode, c.code) << r.err;
    EXPECT_EQ(testing::ExpectConsistentCapture(out, c.code), c.frames);
    EXPECT_EQ(testing::TraceEvents(out / "trace.txt").back(), c.lastTrace);
    if (std::string(c.args).find("--key-at 17000 --hold") == std::string::npos) continue;
    // The held frames: the text screen, up to the hold's end, the cursor on and off.
    const auto list = Lines(ReadFile(out / "frames.txt"));
    EXPECT_EQ(list.back(), "1551 22157.143 03");
    std::set<std::string> pictures;
    for (std::size_t k = 1482; k < c.frames; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "%06zu.png", k);
      pictures.insert(ReadFile(out / "frames" / name));
    }
    EXPECT_EQ(pictures.size(), 2u) << "the cursor blinks";
  }
  // A stop signal ends the hold at the next frame, the files finished, the trace saying how long
  // it held and that the run ended by the signal.
  ScratchFolder folder;
  const ProcessResult r = RunIn(
      folder.path(), kCapture +
                         " --out out --quiet --trace --frames raw --key-at 17000 --hold 600000 "
                         "> /dev/null & pid=$!; until grep -q '^1600 ' out/frames.txt 2> "
                         "/dev/null; do sleep 0.05; done; kill -TERM $pid; wait $pid");
  EXPECT_EQ(r.exitCode, 143) << r.err;
  const auto trace = testing::TraceEvents(folder.path() / "out" / "trace.txt");
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[trace.size() - 2], "21160.000 exit 143");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(trace.back(), m, std::regex(R"(([0-9.]+) hold (\d+))")))
      << trace.back();
  EXPECT_LT(std::stoi(m[2]), 600000);
  const std::size_t frames = testing::ExpectConsistentCapture(folder.path() / "out", 143);
  EXPECT_NEAR(std::stod(m[1]), 1000.0 * static_cast<double>(frames) / 70, 1.0)
      << "the hold ends where the frames do";
}

// --stop-at ends the run at that very time whatever the frames follow; with a scripted key and no
// --stop-at the run ends by the key, however late it comes.
TEST(Capture, TheStopEndsTheRunAtItsTimeAndAScriptedRunAtItsKey) {
  struct Case {
    const char* args;
    int code;
    const char* lastTrace;
  };
  // clang-format off
  const Case cases[] = {
      {"--stop-at 5000 --frames none",                    124, "5000.000 exit 124"},
      {"--stop-at 5000 --frames raw",                     124, "5000.000 exit 124"},
      {"--stop-at 5000 --frames raw --frames-on wait",    124, "5000.000 exit 124"},
      {"--key-at 130000 --frames none",                   0,   "134160.000 exit 0"},
      {"--key-at 130000 --stop-at 130001 --frames none",  0,   "130001.000 exit 124"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchFolder folder;
    const ProcessResult r = RunIn(folder.path(), kCapture + " --out out --trace " + c.args);
    const bool stopped = std::string(c.lastTrace).ends_with("124");
    EXPECT_EQ(r.exitCode, stopped ? 124 : c.code);
    const auto trace = testing::TraceEvents(folder.path() / "out" / "trace.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), c.lastTrace);
    const auto frames = Lines(ReadFile(folder.path() / "out" / "frames.txt"));
    for (const auto& f : frames) {
      EXPECT_LT(std::stod(f.substr(f.find(' ') + 1)), 5000.0) << "a frame at or after the stop";
    }
  }
}

TEST(Capture, TheWavHeaderDescribesTheDemosFormat) {
  ScratchFolder folder;
  const ProcessResult r =
      RunIn(folder.path(), kCapture + " --out out --frames none --wav --stop-at 1000");
  ASSERT_EQ(r.exitCode, 124) << r.err;
  const std::string wav = ReadFile(folder.path() / "out" / "music.wav");
  // One second of sound: 45,454 samples of two one-byte channels are 90,908 bytes, after a 44-byte
  // header. The reads below use fixed offsets into that header, so a wrong size ends the test.
  ASSERT_EQ(wav.size(), 44u + 45454 * 2);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(testing::Le32(wav, 16), 16u) << "PCM's format block";
  EXPECT_EQ(testing::Le16(wav, 20), 1u) << "PCM";
  EXPECT_EQ(testing::Le16(wav, 22), 2u) << "stereo";
  EXPECT_EQ(testing::Le32(wav, 24), 45454u) << "the rate";
  EXPECT_EQ(testing::Le32(wav, 28), 45454u * 2) << "the byte rate";
  EXPECT_EQ(testing::Le16(wav, 32), 2u) << "the block align";
  EXPECT_EQ(testing::Le16(wav, 34), 8u) << "8-bit";
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(testing::Le32(wav, 40), 45454u * 2);
  // The RIFF length leaves out its own four bytes and the four of the tag before it: 90,952 - 8 =
  // 90,944.
  EXPECT_EQ(testing::Le32(wav, 4), wav.size() - 8);
}

// On a terminal the progress line is rewritten in place on standard error, and is cleared before
// each of the demo's lines, so that no line of the demo shares the terminal's line with it.
TEST(Capture, ProgressIsOnStandardErrorInPlaceAndNeverInTheDemosLines) {
  if (std::system("command -v script > /dev/null") != 0) GTEST_SKIP() << "no script(1)";
  ScratchFolder folder;
  // script(1) gives the capture a terminal for both outputs and keeps what it showed.
  const ProcessResult r =
      RunIn(folder.path(), "script -qfec '" + kCapture +
                               " --out out --frames png --key-at 25000' typescript > /dev/null");
  // The -e option makes script(1) return the capture's exit code in place of its own.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string shown = ReadFile(folder.path() / "typescript");
  EXPECT_NE(shown.find("\rvelquint-capture: "), std::string::npos) << "no progress line";
  EXPECT_TRUE(std::regex_search(
      shown,
      std::regex(
          R"(velquint-capture: [0-9.]+ s \([0-9]+% of the way to the key at 25\.0 s\), [0-9]+ frames)")))
      << shown.substr(0, 400);
  // The run goes on past its key, through the fades and the credits: the last line says so.
  EXPECT_NE(shown.find(" (the key pressed at 25.0 s), "), std::string::npos) << shown;
  // The leading space of the last title belongs to the text looked for: the position found must be
  // the start of the demo's line, or the check of what stands before it would see that space.
  for (const char* line : {"Coded By Dorvalin", "GREAT Music By", " 'Rain Over Velquint'"}) {
    const auto at = shown.find(line);
    // The position is used as an index below, so a line that is not found must end the test.
    ASSERT_NE(at, std::string::npos) << line;
    // At the start of a line of its own: after a line break, or after the progress was cleared.
    const bool own =
        at == 0 || shown[at - 1] == '\n' || (at >= 4 && shown.compare(at - 4, 4, "\r\033[K") == 0);
    EXPECT_TRUE(own) << line << " follows: " << shown.substr(at > 40 ? at - 40 : 0, 40);
  }
  // --quiet: none of it.
  const ProcessResult quiet = RunIn(
      folder.path(), "script -qfec '" + kCapture +
                         " --out out2 --frames none --key-at 25000 --quiet' quiet > /dev/null");
  // This run has a terminal as well, so its silence comes from --quiet and not from a missing
  // terminal.
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(ReadFile(folder.path() / "quiet").find("velquint-capture: "), std::string::npos);
}

TEST(Capture, KeyAtPressesAKeySeenByTheFirstKeyCheckAfterIt) {
  ScratchFolder folder;
  // Pass 489 ends at 16,740 + 489/150 s = 20,000 ms.
  const ProcessResult r =
      RunIn(folder.path(), kCapture + " --out out --key-at 20000 --frames none --trace");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto trace = Lines(ReadFile(folder.path() / "out" / "trace.txt"));
  // The key falls exactly on the end of pass 489 and the check at that moment has to see it; if it
  // were seen one check later there would be 490 passes.
  EXPECT_EQ(CountLines(trace, " pass "), 489);
}

TEST(Capture, FramesOnWaitGiveOneFramePerWaitOrPassAndEveryKeepsEveryNth) {
  ScratchFolder folder;
  ProcessResult r = RunIn(folder.path(), kCapture +
                                             " --out all --key-after-passes 10 --frames raw"
                                             " --frames-on wait --trace");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto trace = Lines(ReadFile(folder.path() / "all" / "trace.txt"));
  // Only waits and passes make a frame; the mode and exit lines of the trace do not count.
  const int timePoints = CountLines(trace, " wait ") + CountLines(trace, " pass ");
  const auto frames = Lines(ReadFile(folder.path() / "all" / "frames.txt"));
  EXPECT_EQ(static_cast<int>(frames.size()), timePoints);
  EXPECT_EQ(frames.front(), "0 0.000 13");

  r = RunIn(folder.path(),
            kCapture + " --out some --key-after-passes 10 --frames raw --frames-on wait --every 3");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto some = Lines(ReadFile(folder.path() / "some" / "frames.txt"));
  // Rounds up, because frame 0 is always kept: ten time points keep 0, 3, 6 and 9, and (10 + 2) /
  // 3 is 4.
  EXPECT_EQ(static_cast<int>(some.size()), (timePoints + 2) / 3);
  ASSERT_GE(some.size(), 2u);
  // Kept frames are the 0th, 3rd, 6th... of all: the same times.
  EXPECT_EQ(some[1].substr(some[1].find(' ')), frames[3].substr(frames[3].find(' ')));
}

// A raw file is one mode byte, 768 bytes of palette (256 colours of three channels) and the memory
// on show: 320 * 200 = 64,000 bytes in mode 13, 80 * 25 cells of two bytes = 4,000 in mode 03.
TEST(Capture, RawFramesHoldModeDacAndTheShownMemory) {
  ScratchFolder folder;
  const ProcessResult r =
      RunIn(folder.path(), kCapture + " --out out --key-after-passes 1 --frames raw");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto frames = Lines(ReadFile(folder.path() / "out" / "frames.txt"));
  ASSERT_FALSE(frames.empty());
  char name[16];
  const std::string first = ReadFile(folder.path() / "out" / "frames" / "000000.raw");
  ASSERT_EQ(first.size(), 1u + 768 + 64000);
  EXPECT_EQ(first[0], 0x13);
  // Starts at 1 to step over the mode byte. The VGA's palette channels have six bits, hence 63;
  // without the cast a byte of 128 or more could read as negative and pass.
  for (int i = 1; i <= 768; ++i) EXPECT_LE(static_cast<unsigned char>(first[i]), 63);
  std::snprintf(name, sizeof name, "%06zu.raw", frames.size() - 1);
  const std::string last = ReadFile(folder.path() / "out" / "frames" / name);
  ASSERT_EQ(last.size(), 1u + 768 + 4000);
  EXPECT_EQ(last[0], 0x03);
  // Text memory alternates a character and its attribute, here 07, light grey on black. The escape
  // \x07 ends at the 'o' because that is no hexadecimal digit; a letter from a to f there would be
  // taken into the number.
  EXPECT_EQ(last.substr(1 + 768, 4), std::string("C\x07o\x07", 4));  // the first credit line
  EXPECT_NE(frames.back().find(" 03"), std::string::npos);
}

// No --frames is given, so this also holds the default to PNG files. In 1000 ms there are frames 0
// to 69, the last at 69 * 1000/70 = 985.714; the next would fall on the stop.
TEST(Capture, RefreshFramesComeEvery70thOfASecondAsPngs) {
  ScratchFolder folder;
  const ProcessResult r = RunIn(folder.path(), kCapture + " --out out --stop-at 1000");
  ASSERT_EQ(r.exitCode, 124);
  const auto frames = Lines(ReadFile(folder.path() / "out" / "frames.txt"));
  ASSERT_EQ(frames.size(), 70u);
  EXPECT_EQ(frames[0], "0 0.000 13");
  EXPECT_EQ(frames[1], "1 14.286 13");
  EXPECT_EQ(frames[69], "69 985.714 13");
  const std::string png = ReadFile(folder.path() / "out" / "frames" / "000069.png");
  ASSERT_GT(png.size(), 24u);
  // Byte 0 of a PNG's signature is 0x89, so the letters start at byte 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // IHDR: width and height, big-endian, at bytes 16..23.
  auto word = [&](int at) {
    // Each byte is made unsigned before it is shifted or joined: the height 200 is 0xC8, which a
    // signed char holds as -56, and its sign bits would spoil the whole word.
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // The files keep the mode's own 320x200 pixels, without the stretch to 4:3.
  EXPECT_EQ(word(16), 320);
  EXPECT_EQ(word(20), 200);
}

}  // namespace
}  // namespace velquint
