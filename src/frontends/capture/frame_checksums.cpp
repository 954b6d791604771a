/*
 * Builds the checksum list in memory, the header first and then a line for each frame added, and
 * writes it to disk in one go at the end. The last digest is kept between frames, so a picture
 * that stays on screen is hashed once however many frames show it.
 */
#include "frontends/capture/frame_checksums.h"

#include <cinttypes>
#include <cstdio>

#include "frontends/capture/md5.h"
#include "frontends/common/version.h"

namespace velquint {

std::filesystem::path FrameChecksumsPath(const std::filesystem::path& video) {
  std::filesystem::path path = video;
  // Only the last extension is replaced: a.b.mkv gives a.b.framemd5.
  return path.replace_extension(".framemd5");
}

FrameChecksums::FrameChecksums(PictureSize size, VideoPixels pixels, int sampleAspectWidth,
                               int sampleAspectHeight, std::uint32_t fps)
    : pixels_(pixels) {
  const auto line = [&](const std::string& text) { header_ += text + '\n'; };
  line("#format: frame checksums");
  line("#version: 2");
  line("#hash: MD5");
  line(std::string("#software: velquint-capture ") + kVelquintVersion);
  // One tick lasts one frame: at 70 frames a second, frame 140 stands at 2 s.
  line("#tb 0: 1/" + std::to_string(fps));
  line("#media_type 0: video");
  line("#codec_id 0: rawvideo");
  line("#dimensions 0: " + std::to_string(size.width) + "x" + std::to_string(size.height));
  line("#sar 0: " + std::to_string(sampleAspectWidth) + "/" + std::to_string(sampleAspectHeight));
  line("#stream#, dts,        pts, duration,     size, hash");
}

void FrameChecksums::Add(std::span<const std::uint8_t> bytes, bool changed) {
  std::span<const std::uint8_t> summed = bytes;
  if (pixels_ == VideoPixels::kRgb) {
    // Four bytes a pixel become three: a 320x200 frame of 256000 bytes is summed as 192000. An
    // unchanged frame must have the size of the one before, as its digest and copied bytes are
    // reused.
    summed_.resize(bytes.size() / 4 * 3);
    if (changed || digest_.empty()) {
      for (std::size_t in = 0, out = 0; in + 4 <= bytes.size(); in += 4, out += 3) {
        summed_[out] = bytes[in];
        summed_[out + 1] = bytes[in + 1];
        summed_[out + 2] = bytes[in + 2];
      }
    }
    summed = summed_;
  }
  // The first frame is hashed even when it is said to be unchanged, since there is no digest yet
  // to repeat.
  if (changed || digest_.empty()) digest_ = Md5Hex(summed);
  // Time in frames (the time base is one frame), each lasting one.
  char text[96];
  std::snprintf(text, sizeof text, "0, %10" PRIu64 ", %10" PRIu64 ", %8d, %8zu, ", frames_, frames_,
                1, summed.size());
  lines_ += text + digest_ + '\n';
  ++frames_;
}

std::string FrameChecksums::Text() const {
  return header_ + lines_;
}

bool FrameChecksums::Write(const std::filesystem::path& path, WriteFailure& failure) const {
  CheckedFile file;
  if (file.Open(path, failure) && file.Write(Text()) && file.Close()) return true;
  std::error_code ec;
  // The removal's own error is dropped, so the failure noted for the write is the one that stands.
  std::filesystem::remove(path, ec);
  return false;
}

}  // namespace velquint
