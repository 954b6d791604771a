// The capture's video: sizes, frame rates, the sample aspect, colours, a lossless file that holds
// the window's picture exactly with its frames' checksums beside it, whole-number scales that
// repeat each pixel, the sound turned to a loudness, and a failing ffmpeg that leaves no file
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "capture/capture_checks.h"
#include "frontends/capture/loudness.h"
#include "frontends/capture/video_pictures.h"
#include "frontends/common/sharp_scaler.h"
#include "pc/vga.h"
#include "support/process.h"
#include "support/scratch_folder.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::ExpectConsistentCapture;
using testing::HaveFfmpeg;
using testing::kCapture;
using testing::Lines;
using testing::ProcessResult;
using testing::ReadFile;
using testing::RunIn;
using testing::ScratchFolder;

// ffprobe's key=value lines for the video's first video and audio streams.
std::string Probe(const fs::path& folder, const std::string& file) {
  const ProcessResult probe =
      RunIn(folder,
            "ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,"
            "sample_aspect_ratio,nb_frames,pix_fmt,color_space,r_frame_rate,duration -of "
            "default=nw=1 " +
                file);
  EXPECT_EQ(probe.exitCode, 0) << probe.err;
  return probe.out;
}

std::string Field(const std::string& probe, const std::string& key) {
  std::smatch m;
  return std::regex_search(probe, m, std::regex("(^|\n)" + key + "=([^\n]*)")) ? m[2].str() : "";
}

TEST(CaptureVideo, SizesRatesAndShapesAreTheOnesAskedFor) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    std::string args;
    std::string width, height, aspect, frames, rate;
  };
  // clang-format off
  const Case cases[] = {
      {"",                   "960",  "720",  "1:1", "140", "70/1"},
      {"--size 1440x1080",   "1440", "1080", "1:1", "140", "70/1"},
      {"--size native",      "320",  "200",  "5:6", "140", "70/1"},  // 320x200 shown at 4:3
      {"--size 1920x1080",   "1920", "1080", "1:1", "140", "70/1"},  // 4:3 between black bars
      {"--fps 60",           "960",  "720",  "1:1", "120", "60/1"},
      {"--frames raw",       "960",  "720",  "1:1", "140", "70/1"},  // and the frame files too
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchFolder folder;
    const ProcessResult r = RunIn(
        folder.path(), kCapture + " --out out --quiet --stop-at 2000 --video v.mp4 " + c.args);
    ASSERT_EQ(r.exitCode, 124) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string probe = Probe(folder.path(), "v.mp4");
    EXPECT_EQ(Field(probe, "codec_name"), "h264");
    EXPECT_EQ(Field(probe, "width"), c.width);
    EXPECT_EQ(Field(probe, "height"), c.height);
    EXPECT_EQ(Field(probe, "sample_aspect_ratio"), c.aspect);
    EXPECT_EQ(Field(probe, "nb_frames"), c.frames);
    EXPECT_EQ(Field(probe, "r_frame_rate"), c.rate);
    EXPECT_EQ(Field(probe, "pix_fmt"), "yuv420p");
    EXPECT_EQ(Field(probe, "color_space"), "bt709");
    EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
    const std::size_t files = ExpectConsistentCapture(folder.path() / "out", 124);
    EXPECT_EQ(files, c.args == "--frames raw" ? 140u : 0u) << "PNGs only when asked for";
  }
}

// The lossless file's pictures, decoded, are the capture's own raw frames scaled as the window
// scales them, to the bit: 4:3 as large as fits, centred between black bars.
TEST(CaptureVideo, TheLosslessFileHoldsTheWindowsPictureExactly) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    PictureSize size;
    PictureRect picture;
  };
  const Case cases[] = {
      {{320, 240}, {0, 0, 320, 240}},
      {{480, 240}, {80, 0, 320, 240}},   // bars left and right
      {{320, 480}, {0, 120, 320, 240}},  // bars above and below
  };
  for (const Case& c : cases) {
    const PictureSize size = c.size;
    const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(sizeText);
    ScratchFolder folder;
    ProcessResult r = RunIn(folder.path(), kCapture +
                                               " --out out --quiet --seed 1 --stop-at 1500 "
                                               "--frames raw --video v.mkv --lossless --size " +
                                               sizeText);
    ASSERT_EQ(r.exitCode, 124) << r.err;
    const std::string probe = Probe(folder.path(), "v.mkv");
    EXPECT_EQ(Field(probe, "codec_name"), "h264");
    EXPECT_EQ(Field(probe, "pix_fmt"), "gbrp") << "RGB, 4:4:4";
    EXPECT_NE(probe.find("codec_name=flac"), std::string::npos) << probe;
    r = RunIn(folder.path(), "ffmpeg -v error -i v.mkv -f rawvideo -pix_fmt bgr0 decoded.raw");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string decoded = ReadFile(folder.path() / "decoded.raw");
    const std::size_t frameBytes = static_cast<std::size_t>(size.width * size.height) * 4;
    const std::size_t frames = ExpectConsistentCapture(folder.path() / "out", 124);
    ASSERT_EQ(frames, 105u);
    ASSERT_EQ(decoded.size(), frames * frameBytes);
    const PictureSize pictureSize{c.picture.width, c.picture.height};
    SharpScaler scaler({kScreenWidth, kScreenHeight}, pictureSize);
    std::vector<std::uint32_t> rgb(kScreenBytes);
    std::vector<std::uint32_t> scaled(
        static_cast<std::size_t>(pictureSize.width * pictureSize.height));
    int lit = 0;
    for (std::size_t k = 0; k < frames; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "%06zu.raw", k);
      const std::string raw = ReadFile(folder.path() / "out" / "frames" / name);
      ASSERT_EQ(raw.size(), 1u + kPaletteBytes + kScreenBytes);
      const auto* dac = reinterpret_cast<const std::uint8_t*>(raw.data() + 1);
      for (std::size_t i = 0; i < kScreenBytes; ++i) {
        const auto index = static_cast<std::uint8_t>(raw[1 + kPaletteBytes + i]);
        rgb[i] = static_cast<std::uint32_t>(DacChannelTo8Bit(dac[index * 3])) << 16 |
                 static_cast<std::uint32_t>(DacChannelTo8Bit(dac[index * 3 + 1])) << 8 |
                 DacChannelTo8Bit(dac[index * 3 + 2]);
      }
      scaler.Scale(rgb, scaled);
      lit += std::any_of(scaled.begin(), scaled.end(), [](std::uint32_t p) { return p != 0; });
      // B, G, R of each pixel; the fourth byte is padding, whatever the decoder puts there.
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          const char* got =
              decoded.data() + k * frameBytes + static_cast<std::size_t>(y * size.width + x) * 4;
          const std::uint32_t pixel = static_cast<std::uint8_t>(got[2]) << 16 |
                                      static_cast<std::uint8_t>(got[1]) << 8 |
                                      static_cast<std::uint8_t>(got[0]);
          const int px = x - c.picture.x;
          const int py = y - c.picture.y;
          const bool inside = px >= 0 && py >= 0 && px < c.picture.width && py < c.picture.height;
          const std::uint32_t expected =
              inside ? scaled[static_cast<std::size_t>(py * c.picture.width + px)] : 0;
          ASSERT_EQ(pixel, expected) << "frame " << k << ", pixel " << x << ',' << y;
        }
      }
    }
    EXPECT_GT(lit, 10) << "the first card fades in within 1.5 s";
  }
}

// Every lossless video has its frames' checksums beside it, in ffmpeg's framemd5 form: the
// file decoded by ffmpeg gives the same lines (only the program that wrote them differs).
TEST(CaptureVideo, ALosslessVideosChecksumsAreTheDecodedFramesOwn) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    std::string args;
    std::string codec, pixelFormat, aspect;
  };
  // clang-format off
  const Case cases[] = {
      {"--archive --size native",   "ffv1", "bgr0", "5:6"},
      {"--archive --size 480x360",  "ffv1", "bgr0", "1:1"},
      {"--lossless --size native",  "h264", "gbrp", "5:6"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchFolder folder;
    ProcessResult r = RunIn(folder.path(), kCapture +
                                               " --out out --quiet --seed 3 --stop-at 1500 "
                                               "--video v.mkv " +
                                               c.args);
    ASSERT_EQ(r.exitCode, 124) << r.err;
    const std::string probe = Probe(folder.path(), "v.mkv");
    EXPECT_EQ(Field(probe, "codec_name"), c.codec);
    EXPECT_EQ(Field(probe, "pix_fmt"), c.pixelFormat);
    EXPECT_EQ(Field(probe, "sample_aspect_ratio"), c.aspect);
    EXPECT_NE(probe.find("codec_name=flac"), std::string::npos) << probe;
    r = RunIn(folder.path(),
              "ffmpeg -v error -i v.mkv -map 0:v -pix_fmt bgr24 -f framemd5 "
              "decoded.framemd5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto withoutSoftware = [](const std::string& text) {
      std::vector<std::string> lines = Lines(text);
      std::erase_if(lines, [](const std::string& l) { return l.starts_with("#software: "); });
      return lines;
    };
    const std::string ours = ReadFile(folder.path() / "v.framemd5");
    EXPECT_NE(ours.find("#software: velquint-capture "), std::string::npos);
    const auto lines = withoutSoftware(ours);
    EXPECT_EQ(lines.size(), 9u + 105u) << "the header but #software, and a line a frame";
    EXPECT_EQ(lines, withoutSoftware(ReadFile(folder.path() / "decoded.framemd5")));
  }
  // A lossy video has none.
  ScratchFolder folder;
  const ProcessResult r =
      RunIn(folder.path(), kCapture + " --out out --quiet --stop-at 300 --video v.mkv");
  ASSERT_EQ(r.exitCode, 124) << r.err;
  EXPECT_FALSE(fs::exists(folder.path() / "v.framemd5"));
}

// At a whole-number scale of 4:3 (1600x1200 is 320x200 five times across and six down) each pixel
// is repeated, never smoothed: a decoded frame is the raw frame's pixels in 5x6 blocks.
TEST(CaptureVideo, AWholeNumberScaleRepeatsEachPixel) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  constexpr int kAcross = 5;
  constexpr int kDown = 6;
  constexpr int kWidth = kScreenWidth * kAcross;
  constexpr int kHeight = kScreenHeight * kDown;
  constexpr int kFrame = 100;  // the first card, fading in
  ScratchFolder folder;
  ProcessResult r =
      RunIn(folder.path(), kCapture +
                               " --out out --quiet --seed 1 --stop-at 1500 "
                               "--frames raw --video v.mkv --archive --size " +
                               std::to_string(kWidth) + "x" + std::to_string(kHeight));
  ASSERT_EQ(r.exitCode, 124) << r.err;
  r = RunIn(folder.path(), "ffmpeg -v error -i v.mkv -vf 'select=eq(n\\," + std::to_string(kFrame) +
                               ")' -frames:v 1 -f rawvideo -pix_fmt bgr24 decoded.raw");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string decoded = ReadFile(folder.path() / "decoded.raw");
  ASSERT_EQ(decoded.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
  char name[32];
  std::snprintf(name, sizeof name, "%06d.raw", kFrame);
  const std::string raw = ReadFile(folder.path() / "out" / "frames" / name);
  ASSERT_EQ(raw.size(), 1u + kPaletteBytes + kScreenBytes);
  const auto* dac = reinterpret_cast<const std::uint8_t*>(raw.data() + 1);
  int lit = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto index = static_cast<std::uint8_t>(
          raw[1 + kPaletteBytes +
              static_cast<std::size_t>((y / kDown) * kScreenWidth + x / kAcross)]);
      const char* got = decoded.data() + static_cast<std::size_t>(y * kWidth + x) * 3;
      for (int channel = 0; channel < 3; ++channel) {
        // B, G, R against the DAC's R, G, B.
        const std::uint8_t expected = DacChannelTo8Bit(dac[index * 3 + 2 - channel]);
        ASSERT_EQ(static_cast<std::uint8_t>(got[channel]), expected)
            << "pixel " << x << ',' << y << " channel " << channel;
        lit += expected != 0;
      }
    }
  }
  EXPECT_GT(lit, 0) << "a frame with a picture";
}

// --loudness turns the video's sound by one gain to the loudness asked for, measured again on the
// decoded file, and never past -1 dBTP (the gain is then held lower, and said so); music.wav
// stays the mix as it was.
TEST(CaptureVideo, LoudnessTurnsTheVideosSoundByOneGain) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  const std::string run = " --out out --quiet --seed 5 --key-at 20000 --wav --trace ";
  ScratchFolder plain;
  ASSERT_EQ(RunIn(plain.path(), kCapture + run + "--frames none").exitCode, 0);
  const std::string mix = ReadFile(plain.path() / "out" / "music.wav");
  struct Case {
    std::string args;
    std::string file;
    bool held;
  };
  const Case cases[] = {
      {"--video v.mp4 --loudness -16", "v.mp4", false},
      {"--video v.mkv --archive --size native --loudness -23", "v.mkv", false},
      {"--video v.mp4 --loudness -5", "v.mp4", true},  // the song's peak allows about +1 dB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchFolder folder;
    ProcessResult r = RunIn(folder.path(), kCapture + run + c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(folder.path() / "out" / "music.wav"), mix) << "music.wav as mixed";
    EXPECT_EQ(r.err.find("not -5.0 LUFS: more would take its true peak past -1 dBTP") !=
                  std::string::npos,
              c.held)
        << r.err;
    // The trace says the loudness the sound was turned to.
    const std::string last = Lines(ReadFile(folder.path() / "out" / "trace.txt")).back();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(last, m, std::regex(R"(to (-[0-9.]+) LUFS( \(held)?)"))) << last;
    EXPECT_EQ(m[2].matched, c.held) << last;
    const double turnedTo = std::stod(m[1]);
    r = RunIn(folder.path(), "ffmpeg -v error -i " + c.file + " -map 0:a -f s16le -ac 2 sound.raw");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string sound = ReadFile(folder.path() / "sound.raw");
    LoudnessMeter meter({testing::Le32(mix, 24), 2, true});
    meter.Add(std::span(reinterpret_cast<const std::uint8_t*>(sound.data()), sound.size()));
    const LoudnessFigures figures = meter.Figures();
    ASSERT_TRUE(figures.integratedLufs && figures.truePeakDbtp);
    EXPECT_NEAR(*figures.integratedLufs, turnedTo, 0.3);
    if (!c.held) {
      EXPECT_NEAR(turnedTo, std::stod(c.args.substr(c.args.rfind(' ') + 1)), 0.05);
    }
    // AAC's own overshoot aside.
    EXPECT_LE(*figures.truePeakDbtp, kMostTruePeakDbtp + 0.5);
  }
}

// --blend at 60 a second: each frame's line in frames.txt and the trace names the refreshes it
// holds, its PNG is true colour with the shape of its pixels, and the lossless video's frames
// are those pictures, checksums and all.
TEST(CaptureVideo, BlendedFramesNameTheirRefreshesAndTheVideoHoldsThem) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ScratchFolder folder;
  ProcessResult r = RunIn(folder.path(), kCapture +
                                             " --out out --quiet --seed 2 --stop-at 1000 --fps 60 "
                                             "--blend --trace --frames png --video v.mkv "
                                             "--archive --size native");
  ASSERT_EQ(r.exitCode, 124) << r.err;
  EXPECT_EQ(ExpectConsistentCapture(folder.path() / "out", 124), 60u);
  const auto list = Lines(ReadFile(folder.path() / "out" / "frames.txt"));
  ASSERT_EQ(list.size(), 60u);
  EXPECT_EQ(list[0], "0 0.000 13 0+1");
  EXPECT_EQ(list[5], "5 83.333 13 5+6");  // refresh 6, which no frame of the moment shows
  EXPECT_EQ(list[6], "6 100.000 13 7+8");
  const std::string trace = ReadFile(folder.path() / "out" / "trace.txt");
  EXPECT_NE(trace.find("\n83.333 frame 5 refreshes 5+6\n"), std::string::npos);
  r = RunIn(folder.path(),
            "ffmpeg -v error -i v.mkv -map 0:v -pix_fmt bgr24 -f framemd5 "
            "decoded.framemd5");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto hashes = [](const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    std::erase_if(lines, [](const std::string& l) { return l.starts_with("#"); });
    return lines;
  };
  const auto ours = hashes(ReadFile(folder.path() / "v.framemd5"));
  EXPECT_EQ(ours.size(), 60u);
  EXPECT_EQ(ours, hashes(ReadFile(folder.path() / "decoded.framemd5")));
  // Held after the demo's exit, the blend goes on over the last screen: 60 frames a second more.
  ScratchFolder held;
  r = RunIn(held.path(), kCapture +
                             " --out out --quiet --key-at 17000 --fps 60 --blend --trace "
                             "--frames png --hold 1000");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::size_t frames = ExpectConsistentCapture(held.path() / "out", 0);
  // The demo ends at 21,160 ms: its frames and a second's more, give or take the one in progress.
  EXPECT_NEAR(static_cast<double>(frames), 22160.0 * 60 / 1000, 1.5);
  EXPECT_NE(ReadFile(held.path() / "out" / "trace.txt").find(" hold 1000\n"), std::string::npos);
}

// Where the picture lies in a video of another shape: 4:3 as large as fits, centred, with its
// sides and corner even, as the half-size colour planes of 4:2:0 video need.
TEST(CaptureVideo, ThePictureAreaIsCentred4By3WithEvenSides) {
  struct Case {
    PictureSize size;
    PictureRect area;
  };
  const Case cases[] = {
      {{960, 720}, {0, 0, 960, 720}},       {{1920, 1080}, {240, 0, 1440, 1080}},
      {{1280, 720}, {160, 0, 960, 720}},    {{1000, 1000}, {0, 124, 1000, 750}},
      {{1924, 1080}, {242, 0, 1440, 1080}}, {{16, 16}, {0, 2, 16, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VideoPictures::PictureArea(c.size), c.area) << c.size.width << 'x' << c.size.height;
  }
}

// What an archive shows: the title, the makers and the year as tags, and chapters at the run's
// own times (the rain's first pass, the text mode of the credits), in both containers; --hold
// makes the video longer by its time.
TEST(CaptureVideo, TheVideoCarriesItsTagsAndTheRunsChapters) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  for (const char* video : {"v.mp4", "v.mkv"}) {
    SCOPED_TRACE(video);
    ScratchFolder folder;
    const ProcessResult r = RunIn(folder.path(), kCapture +
                                                     " --out out --quiet --trace --key-at 17000 "
                                                     "--hold 500 --video " +
                                                     video);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string trace = ReadFile(folder.path() / "out" / "trace.txt");
    EXPECT_NE(trace.find("16740.000 pass 1\n"), std::string::npos);
    EXPECT_NE(trace.find("18600.000 mode 03\n"), std::string::npos) << "the credits' start";
    const auto probe = [&](const std::string& entries) {
      const ProcessResult r = RunIn(folder.path(), "ffprobe -v error -show_entries " + entries +
                                                       " -of default=nw=1 " + video);
      EXPECT_EQ(r.exitCode, 0) << r.err;
      return r.out;
    };
    const std::string p = probe("format=duration:format_tags=title,artist,comment,date");
    // The tags in any case: Matroska's names are upper case.
    const auto tag = [&](const std::string& key) {
      std::smatch m;
      return std::regex_search(p, m, std::regex("TAG:" + key + "=([^\n]*)", std::regex::icase))
                 ? m[1].str()
                 : "";
    };
    EXPECT_EQ(tag("title"), "VELDAR QUINT");
    EXPECT_EQ(tag("artist"), "Dorvalin (code), Pelto & Sarvonek (music)");
    EXPECT_EQ(tag("date"), "1995");
    EXPECT_EQ(tag("comment"),
              "Coded By Dorvalin For KaLiDoRe 95 - The First Ever Ostrani Party! GREAT Music By "
              "Pelto & Sarvonek.");
    // The run's exit at 21.16 s, then half a second held: 1517 frames at 70 a second (and the
    // sound's last AAC frame, up to two of 1024 samples more).
    const double duration = std::atof(Field(p, "duration").c_str());
    constexpr double kAacFramesS = 2 * 1024.0 / 45454;
    EXPECT_NEAR(duration, 1517.0 / 70, kAacFramesS);
    const std::string chapterText = probe("chapter=start_time,end_time:chapter_tags=title");
    std::vector<std::string> chapters;
    std::smatch m;
    const std::regex chapter(R"(start_time=([0-9.]+)\nend_time=([0-9.]+)\nTAG:title=([^\n]*))");
    for (auto it = chapterText.cbegin(); std::regex_search(it, chapterText.cend(), m, chapter);
         it = m[0].second) {
      chapters.push_back(m[1].str() + " " + m[3].str());
      if (chapters.size() == 3) {
        EXPECT_NEAR(std::atof(m[2].str().c_str()), 1517.0 / 70, 0.001) << "the last ends with it";
      }
    }
    EXPECT_EQ(chapters, (std::vector<std::string>{"0.000000 Title cards", "16.740000 Rain",
                                                  "18.600000 Credits"}));
  }
}

// --crf and --preset reach x264, whose settings the stream carries.
TEST(CaptureVideo, CrfAndPresetSetTheEncoder) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  struct Case {
    const char* args;
    const char* crf;
    const char* cabac;  // off in ultrafast alone
  };
  const Case cases[] = {
      {"", "crf=18.0", "cabac=0"},
      {"--crf 30 --preset veryfast", "crf=30.0", "cabac=1"},
      {"--crf 51", "crf=51.0", "cabac=0"},  // the range's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ScratchFolder folder;
    const ProcessResult r =
        RunIn(folder.path(), kCapture + " --out out --quiet --stop-at 500 --video v.mp4 " + c.args);
    ASSERT_EQ(r.exitCode, 124) << r.err;
    const std::string file = ReadFile(folder.path() / "v.mp4");
    EXPECT_NE(file.find(c.crf), std::string::npos);
    EXPECT_NE(file.find(c.cabac), std::string::npos);
  }
}

// Whenever ffmpeg fails, the run's exit code is 3, not the demo's: ffmpeg failing at once, a few
// frames in, or only once it has read everything, after the demo has ended.
TEST(CaptureVideo, AFailingFfmpegIsAFailureAndLeavesNoFile) {
  // clang-format off
  const char* const fakes[] = {
      "",
      "head -c 20000000 > /dev/null\n",
      "cat <&3 > /dev/null & cat > /dev/null; wait\n",  // the frames, and the music on descriptor 3
  };
  // clang-format on
  for (const char* reads : fakes) {
    SCOPED_TRACE(reads);
    ScratchFolder folder;
    fs::create_directories(folder.path() / "bin");
    const fs::path fake = folder.path() / "bin" / "ffmpeg";
    std::ofstream(fake) << "#!/bin/sh\n"
                        << reads << "echo 'ffmpeg: cannot encode today' >&2\nexit 1\n";
    fs::permissions(fake, fs::perms::owner_all);
    const ProcessResult r =
        RunIn(folder.path(), "PATH=\"$PWD/bin:$PATH\" " + kCapture +
                                 " --out out --quiet --stop-at 5000 --video v.mp4");
    EXPECT_EQ(r.exitCode, 3);
    const auto lines = Lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], "ffmpeg: cannot encode today");
    EXPECT_EQ(lines[1], "velquint-capture: cannot write v.mp4: ffmpeg failed, as it says above");
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      EXPECT_EQ(entry.path().filename().string().find("v.mp4"), std::string::npos)
          << entry.path() << " is left";
    }
  }
}

TEST(CaptureVideo, PaletteColoursBecomeBt709LimitedRange) {
  struct Case {
    std::uint8_t r, g, b;
    VideoColour colour;
  };
  const Case cases[] = {
      {0, 0, 0, {16, 128, 128}},   {255, 255, 255, {235, 128, 128}},
      {255, 0, 0, {63, 102, 240}}, {0, 255, 0, {173, 42, 26}},
      {0, 0, 255, {32, 240, 118}}, {128, 128, 128, {126, 128, 128}},
  };
  for (const Case& c : cases) {
    const VideoColour got = Bt709Colour(c.r, c.g, c.b);
    EXPECT_EQ(got, c.colour) << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << " gave "
                             << int(got.y) << ',' << int(got.cb) << ',' << int(got.cr);
  }
}

}  // namespace
}  // namespace velquint
