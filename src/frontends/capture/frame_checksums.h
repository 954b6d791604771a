// The frames' checksums beside a lossless video, in ffmpeg's framemd5 form: the MD5 of each
// frame's pixels as the capture gave them to ffmpeg, so that decoding the file to the same pixel
// format gives the same lines, and so does a run again with the same seed; only the #software
// line differs. RGB frames are summed as B, G, R without the padding byte of the words sent, which
// decoders fill as they please: ffmpeg -i FILE -map 0:v -pix_fmt bgr24 -f framemd5 -.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "frontends/capture/capture_files.h"
#include "frontends/capture/video_formats.h"
#include "frontends/common/picture_geometry.h"

namespace velquint {

// FILE.framemd5 for FILE.mkv.
std::filesystem::path FrameChecksumsPath(const std::filesystem::path& video);

class FrameChecksums {
 public:
  // Frames of `size` in `pixels` at `fps` a second, each pixel
  // `sampleAspectWidth`:`sampleAspectHeight`.
  FrameChecksums(PictureSize size, VideoPixels pixels, int sampleAspectWidth,
                 int sampleAspectHeight, std::uint32_t fps);

  // The next frame's bytes; their digest is worked out again only when `changed`.
  void Add(std::span<const std::uint8_t> bytes, bool changed);

  // The header and a line a frame, as ffmpeg writes them.
  std::string Text() const;
  // Text() into `path`; false with the failure noted, and then no file is left.
  bool Write(const std::filesystem::path& path, WriteFailure& failure) const;

 private:
  VideoPixels pixels_;
  std::vector<std::uint8_t> summed_;  // an RGB frame without its padding
  std::string header_;
  std::string lines_;
  std::string digest_;
  std::uint64_t frames_ = 0;
};

}  // namespace velquint
