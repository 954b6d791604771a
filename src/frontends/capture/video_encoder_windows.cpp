// The video on Windows: not made yet. ffmpeg reads the music from a descriptor of its own beside
// the frames, which Windows hands a child only through the C library's own way of passing them;
// until that is built, --video is refused here with the reason.
#include "frontends/capture/video_encoder.h"

namespace velquint {

// No run here makes a video, so none leaves its temporary files.
std::vector<std::filesystem::path> LeftoverVideoFiles(const std::filesystem::path&) {
  return {};
}

VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Start(const VideoSettings& settings, WriteFailure& failure) {
  failure.Note("cannot make " + settings.path.string() +
               ": this Windows build makes no videos yet (the frames and --wav give what "
               "ffmpeg needs)");
  return false;
}

bool VideoEncoder::WriteFrame(std::span<const std::uint8_t>) {
  return false;
}

bool VideoEncoder::WriteAudio(std::span<const std::uint8_t>) {
  return true;
}

bool VideoEncoder::Finish(const std::vector<VideoChapter>&, std::int64_t) {
  return false;
}

void VideoEncoder::Abandon() {}

}  // namespace velquint
