// The video files a capture can make, one row each: the name it is known by, what ffmpeg is told
// to write it with, and what the pictures and the music must be for it. The option checks, the
// help, the folder's checks and ffmpeg's command lines all read this table, so that a new format
// is one row.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace velquint {

// x264's default speed and quality: the fastest preset, so that a whole run is made in a tenth
// of its time (the sharp pictures keep their PSNR; the file is about three times the size
// veryfast makes, 1.5 Mbit/s at 960x720), at a quality where the pixels look untouched.
inline constexpr char kDefaultPreset[] = "ultrafast";
inline constexpr int kDefaultCrf = 18;
inline constexpr int kMostCrf = 51;
// x264's presets, fastest first.
bool IsX264Preset(std::string_view name);

// The bytes of a frame the capture gives ffmpeg: the planes of 4:2:0 video in BT.709 colours
// (limited range), or a 0xRRGGBB word a pixel.
enum class VideoPixels { kYuv420, kRgb };

// ffmpeg's name of the pixel format.
std::string_view FfmpegPixelFormat(VideoPixels pixels);

// How every file of a container begins: these bytes at this offset (MP4's first box is "ftyp",
// Matroska's first element EBML's).
struct ContainerStart {
  std::size_t at = 0;
  std::string_view bytes;
};

struct VideoFormat {
  std::string_view extension;  // the file's name ends so, in any case: ".mp4"
  std::string_view container;  // what the messages call it: "MP4"
  std::string_view muxer;      // ffmpeg's -f
  ContainerStart start;        // what a file ffmpeg made must begin with
  bool lossless = false;       // the one --lossless chooses for this extension, or the lossy one
  // The archive's master --archive chooses (lossless too): a file anyone can check, with the
  // frames' checksums beside it.
  bool archive = false;
  std::string_view encoding;  // for the help: "H.264 RGB 4:4:4 at qp 0 and FLAC"
  VideoPixels pixels = VideoPixels::kYuv420;
  // The encoder and its options; with x264's quality, --preset and --crf follow them.
  std::span<const std::string_view> videoCodec;
  bool x264Quality = false;
  // The music's encoder and its options; none: a video without sound.
  std::span<const std::string_view> audioCodec;
  // What the tagging pass adds when it writes the file again.
  std::span<const std::string_view> taggingOptions;

  bool HasAudio() const { return !audioCodec.empty(); }
};

// Every format, in the order the help names them.
std::span<const VideoFormat> VideoFormats();
// How a file ffmpeg's `muxer` writes begins (a muxer of the table's).
ContainerStart StartOfMuxer(std::string_view muxer);

// The format of a video named `path`: the row of its extension that is lossless and the archive's
// as asked, or null.
const VideoFormat* FindVideoFormat(const std::filesystem::path& path, bool lossless,
                                   bool archive = false);
// Whether some format has the extension of `path`.
bool IsVideoName(const std::filesystem::path& path);

// The texts made from the table: "(.mp4 or .mkv)" for --video's help, what --lossless and
// --archive write for their help, why a lossless or an archive's video's name is refused, and why
// any other name is.
std::string VideoNamesHelp();
std::string LosslessHelp(bool archive);
std::string LosslessNameRefusal(bool archive);
std::string VideoNameRefusal();

}  // namespace velquint
