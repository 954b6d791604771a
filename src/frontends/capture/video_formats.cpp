#include "frontends/capture/video_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace velquint {
namespace {

// H.264 in the colours players expect of HD video, as the planes are made; AAC beside it.
constexpr std::array<std::string_view, 2> kX264{"-c:v", "libx264"};
constexpr std::array<std::string_view, 4> kAac{"-c:a", "aac", "-b:a", "192k"};
// H.264's lossless RGB (4:4:4, qp 0) keeps the pixels exactly; FLAC the samples.
constexpr std::array<std::string_view, 6> kX264Rgb{"-c:v",         "libx264rgb", "-preset",
                                                   kDefaultPreset, "-qp",        "0"};
constexpr std::array<std::string_view, 2> kFlac{"-c:a", "flac"};
// What archives keep (the Library of Congress among them): FFV1 version 3, every frame a key
// frame, each slice with its CRC, so that a damaged file says where; the range coder with the
// large context model for the smaller file.
constexpr std::array<std::string_view, 12> kFfv1{
    "-c:v", "ffv1", "-level", "3", "-g", "1", "-slicecrc", "1", "-coder", "1", "-context", "1"};
// The index at the front, so that a player can start before the whole file has come.
constexpr std::array<std::string_view, 2> kFastStart{"-movflags", "+faststart"};

constexpr ContainerStart kMp4Start{4, "ftyp"};
constexpr ContainerStart kMatroskaStart{0, "\x1A\x45\xDF\xA3"};

// H.264 and AAC, in the container that `muxer` writes.
constexpr VideoFormat H264(std::string_view extension, std::string_view container,
                           std::string_view muxer, ContainerStart start,
                           std::span<const std::string_view> taggingOptions) {
  return {.extension = extension,
          .container = container,
          .muxer = muxer,
          .start = start,
          .lossless = false,
          .encoding = "H.264 and AAC",
          .pixels = VideoPixels::kYuv420,
          .videoCodec = kX264,
          .x264Quality = true,
          .audioCodec = kAac,
          .taggingOptions = taggingOptions};
}

constexpr std::array<VideoFormat, 4> kVideoFormats{{
    H264(".mp4", "MP4", "mp4", kMp4Start, kFastStart),
    H264(".mkv", "Matroska", "matroska", kMatroskaStart, {}),
    {.extension = ".mkv",
     .container = "Matroska",
     .muxer = "matroska",
     .start = kMatroskaStart,
     .lossless = true,
     .encoding = "H.264 RGB 4:4:4 at qp 0 and FLAC",
     .pixels = VideoPixels::kRgb,
     .videoCodec = kX264Rgb,
     .x264Quality = false,
     .audioCodec = kFlac,
     .taggingOptions = {}},
    {.extension = ".mkv",
     .container = "Matroska",
     .muxer = "matroska",
     .start = kMatroskaStart,
     .lossless = true,
     .archive = true,
     .encoding = "FFV1 version 3 with slice checksums and FLAC",
     .pixels = VideoPixels::kRgb,
     .videoCodec = kFfv1,
     .x264Quality = false,
     .audioCodec = kFlac,
     .taggingOptions = {}},
}};

bool HasExtension(const VideoFormat& format, const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return std::equal(extension.begin(), extension.end(), format.extension.begin(),
                    format.extension.end(), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

// Which rows a text lists: all, or the ones --lossless or --archive chooses.
enum class Rows { kAll, kLossless, kArchive };
Rows LosslessRows(bool archive) {
  return archive ? Rows::kArchive : Rows::kLossless;
}

// The rows' texts that `text` makes, each once, as "a, b or c".
template <typename Text>
std::string Listed(Rows rows, Text text) {
  std::vector<std::string> items;
  for (const VideoFormat& format : kVideoFormats) {
    if (rows != Rows::kAll && (!format.lossless || format.archive != (rows == Rows::kArchive))) {
      continue;
    }
    std::string item = text(format);
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  }
  std::string listed;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) listed += i + 1 == items.size() ? " or " : ", ";
    listed += items[i];
  }
  return listed;
}

std::string Extension(const VideoFormat& format) {
  return std::string(format.extension);
}
std::string FileName(const VideoFormat& format) {
  return std::string("FILE").append(format.extension);
}
std::string Container(const VideoFormat& format) {
  return std::string(format.container);
}

}  // namespace

bool IsX264Preset(std::string_view name) {
  constexpr std::array<std::string_view, 10> kX264Presets = {
      "ultrafast", "superfast", "veryfast", "faster",   "fast",
      "medium",    "slow",      "slower",   "veryslow", "placebo"};
  return std::find(kX264Presets.begin(), kX264Presets.end(), name) != kX264Presets.end();
}

std::string_view FfmpegPixelFormat(VideoPixels pixels) {
  return pixels == VideoPixels::kRgb ? "bgr0" : "yuv420p";
}

std::span<const VideoFormat> VideoFormats() {
  return kVideoFormats;
}

ContainerStart StartOfMuxer(std::string_view muxer) {
  for (const VideoFormat& format : kVideoFormats) {
    if (format.muxer == muxer) return format.start;
  }
  return {};
}

const VideoFormat* FindVideoFormat(const std::filesystem::path& path, bool lossless, bool archive) {
  for (const VideoFormat& format : kVideoFormats) {
    if (format.lossless == lossless && format.archive == archive && HasExtension(format, path)) {
      return &format;
    }
  }
  return nullptr;
}

bool IsVideoName(const std::filesystem::path& path) {
  return std::any_of(kVideoFormats.begin(), kVideoFormats.end(),
                     [&](const VideoFormat& format) { return HasExtension(format, path); });
}

std::string VideoNamesHelp() {
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
  return std::string("(").append(Listed(Rows::kAll, Extension)).append(")");
}

std::string LosslessHelp(bool archive) {
  return std::string(archive ? "an archive's master: " : "a lossless video: ") +
         Listed(LosslessRows(archive), [](const VideoFormat& format) {
           return std::string(format.encoding) + " in " + Container(format) + " (" +
                  Extension(format) + ")";
         });
}

std::string LosslessNameRefusal(bool archive) {
  const Rows rows = LosslessRows(archive);
  return std::string(archive ? "--archive" : "--lossless") + " writes " + Listed(rows, Container) +
         ": name the video " + Listed(rows, FileName);
}

std::string VideoNameRefusal() {
  return std::string("the video is ")
      .append(Listed(Rows::kAll, Container))
      .append(", named ")
      .append(Listed(Rows::kAll, FileName));
}

}  // namespace velquint
