// The capture's video: sizes, frame rates, the sample aspect, colours, a lossless file that holds
// the window's picture exactly, and a failing ffmpeg that leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "capture/capture_checks.h"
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
// scales them, to the bit.
TEST(CaptureVideo, TheLosslessFileHoldsTheWindowsPictureExactly) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
  ScratchFolder folder;
  const PictureSize size{320, 240};
  ProcessResult r =
      RunIn(folder.path(), kCapture +
                               " --out out --quiet --seed 1 --stop-at 1500 "
                               "--frames raw --video v.mkv --lossless --size 320x240");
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
  SharpScaler scaler({kScreenWidth, kScreenHeight}, size);
  std::vector<std::uint32_t> rgb(kScreenBytes);
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(size.width * size.height));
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
    scaler.Scale(rgb, expected);
    lit += std::any_of(expected.begin(), expected.end(), [](std::uint32_t p) { return p != 0; });
    // B, G, R of each pixel; the fourth byte is padding, whatever the decoder puts there.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const char* got = decoded.data() + k * frameBytes + i * 4;
      const std::uint32_t pixel = static_cast<std::uint8_t>(got[2]) << 16 |
                                  static_cast<std::uint8_t>(got[1]) << 8 |
                                  static_cast<std::uint8_t>(got[0]);
      ASSERT_EQ(pixel, expected[i]) << "frame " << k << ", pixel " << i;
    }
  }
  EXPECT_GT(lit, 10) << "the first card fades in within 1.5 s";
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
