// The table of video formats: each name and --lossless finds its own row, and ffmpeg is told to
// write that row's file; a new format is a row there and a case here.
#include "frontends/capture/video_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontends/capture/video_encoder_common.h"

namespace velquint {
namespace {

bool Has(const std::vector<std::string>& arguments, const std::vector<std::string>& run) {
  return std::search(arguments.begin(), arguments.end(), run.begin(), run.end()) != arguments.end();
}

TEST(VideoFormats, EachNameFindsItsFormatAndFfmpegIsToldToWriteIt) {
  struct Case {
    const char* name;
    bool lossless;
    bool archive;
    const char* muxer;
    std::vector<std::string> videoCodec;  // up to its first option
    const char* pixelFormat;
    std::vector<std::string> audioCodec;  // empty: no sound
    bool x264Quality;                     // --crf and --preset reach the encoder
    std::vector<std::string> tagging;     // what the tagging pass adds
  };
  // clang-format off
  const Case cases[] = {
      {"v.mp4", false, false, "mp4",      {"-c:v", "libx264"},    "yuv420p", {"-c:a", "aac", "-b:a", "192k"},
       true,  {"-movflags", "+faststart"}},
      {"V.MP4", false, false, "mp4",      {"-c:v", "libx264"},    "yuv420p", {"-c:a", "aac", "-b:a", "192k"},
       true,  {"-movflags", "+faststart"}},
      {"v.mkv", false, false, "matroska", {"-c:v", "libx264"},    "yuv420p", {"-c:a", "aac", "-b:a", "192k"},
       true,  {}},
      {"v.Mkv", true,  false, "matroska", {"-c:v", "libx264rgb", "-preset", "ultrafast", "-qp", "0"},
       "bgr0", {"-c:a", "flac"}, false, {}},
      // The archive's master: FFV1 version 3, each frame whole, each slice with its CRC.
      {"v.mkv", true,  true,  "matroska", {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slicecrc", "1"},
       "bgr0", {"-c:a", "flac"}, false, {}},
  };
  // clang-format on
  std::vector<const VideoFormat*> found;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.lossless ? " lossless" : "") +
                 (c.archive ? " archive" : ""));
    const VideoFormat* format = FindVideoFormat(c.name, c.lossless, c.archive);
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(IsVideoName(c.name));
    found.push_back(format);
    VideoSettings settings;
    settings.path = c.name;
    settings.format = format;
    settings.crf = 23;
    settings.preset = "slow";
    settings.audio = {22050, 1, false};
    const auto a = FfmpegArguments(settings, "out");
    EXPECT_TRUE(Has(a, {"-pix_fmt", c.pixelFormat}));
    EXPECT_TRUE(Has(a, c.videoCodec));
    EXPECT_EQ(Has(a, {"-preset", "slow", "-crf", "23"}), c.x264Quality);
    // 4:2:0 planes are made in BT.709's limited range, and the file says so.
    EXPECT_EQ(Has(a, {"-color_range", "tv"}), std::string(c.pixelFormat) == "yuv420p");
    EXPECT_EQ(Has(a, {"-i", "pipe:3"}), !c.audioCodec.empty());
    EXPECT_EQ(Has(a, {"-map", "1:a:0"}), !c.audioCodec.empty());
    EXPECT_TRUE(c.audioCodec.empty() || Has(a, c.audioCodec));
    EXPECT_TRUE(Has(a, {"-f", c.muxer, "file:out"}));
    // The streams copied, then what the format adds, then the file.
    std::vector<std::string> tagging = {"-c", "copy"};
    tagging.insert(tagging.end(), c.tagging.begin(), c.tagging.end());
    tagging.insert(tagging.end(), {"-f", c.muxer, "file:out"});
    EXPECT_TRUE(Has(TaggingArguments(settings, "in", "out"), tagging));
  }
  // Every row of the table is some case's.
  for (const VideoFormat& format : VideoFormats()) {
    EXPECT_NE(std::find(found.begin(), found.end(), &format), found.end()) << format.extension;
  }
}

// A levelled video's sound waits as FLAC in Matroska for its one gain, whatever the format; the
// tagging pass copies the pictures and encodes the sound, turned, as the format does.
TEST(VideoFormats, ALevelledVideosSoundIsTurnedInTheTaggingPass) {
  for (const VideoFormat& format : VideoFormats()) {
    SCOPED_TRACE(format.encoding);
    VideoSettings settings;
    settings.format = &format;
    settings.audio = {45454, 2, false};
    settings.levelled = true;
    settings.gainDb = -2.5;
    const auto first = FfmpegArguments(settings, "out");
    EXPECT_TRUE(Has(first, {"-c:a", "flac", "-f", "matroska", "file:out"}));
    const auto tagging = TaggingArguments(settings, "in", "out");
    std::vector<std::string> turned = {"-c:v", "copy", "-af", "volume=-2.50dB"};
    turned.insert(turned.end(), format.audioCodec.begin(), format.audioCodec.end());
    EXPECT_TRUE(Has(tagging, turned));
    EXPECT_TRUE(Has(tagging, {"-f", std::string(format.muxer), "file:out"}));
    settings.levelled = false;
    EXPECT_TRUE(Has(TaggingArguments(settings, "in", "out"), {"-c", "copy"}));
  }
}

TEST(VideoFormats, OtherNamesAndALossyOnlyFormatAreRefused) {
  struct Case {
    const char* name;
    bool lossless;
    bool videoName;  // some format has the extension
  };
  const Case cases[] = {
      {"v.avi", false, false},   {"v", false, false},   {"mp4", false, false},
      {"v.mp4.x", false, false}, {"v.mp4", true, true},
  };
  EXPECT_EQ(FindVideoFormat("v.mp4", true, true), nullptr) << "no MP4 master";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindVideoFormat(c.name, c.lossless), nullptr);
    EXPECT_EQ(IsVideoName(c.name), c.videoName);
  }
}

}  // namespace
}  // namespace velquint
