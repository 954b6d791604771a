// The capture's video: ffmpeg started without a shell, the frames piped to it as raw pictures
// and the music as raw samples on a second pipe, written into a temporary file next to the
// video; once it is finished, the tags and the chapters are added in a second file (the streams
// copied), which alone takes the video's name. A temporary file is locked while its run lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frontends/capture/capture_files.h"
#include "frontends/capture/video_encoder_common.h"
#include "frontends/common/child_process.h"

namespace velquint {

// ffmpeg as found (FindProgram: on Windows beside the capture first); empty when it is not there.
std::filesystem::path FfmpegProgram();
// Why --video is refused without ffmpeg: where it was looked for, and where this system's user
// gets it.
std::string_view NoFfmpegRefusal();

// The temporary files that runs which did not finish left next to `video`; a live run's are not
// among them.
std::vector<std::filesystem::path> LeftoverVideoFiles(const std::filesystem::path& video);

class VideoEncoder {
 public:
  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  bool Start(const VideoSettings& settings, WriteFailure& failure);
  bool started() const { return ffmpeg_.running(); }
  // Given up: after a failure, or a stop signal ffmpeg did not finish the video by.
  bool abandoned() const { return abandoned_; }

  // One picture of size.width x size.height in the pixel format.
  bool WriteFrame(std::span<const std::uint8_t> bytes);
  // Samples in the settings' audio format; kept until ffmpeg takes them, never blocking it.
  bool WriteAudio(std::span<const std::uint8_t> bytes);

  // Ends both streams, waits for ffmpeg, adds the tags and `chapters` (the last ends at `endMs`)
  // and gives the file its name; false (with the failure noted) when ffmpeg did not finish it,
  // and then no file is left under any name.
  bool Finish(const std::vector<VideoChapter>& chapters, std::int64_t endMs);
  // Before Finish, for a levelled video: the gain its sound is turned by.
  void SetSoundGain(double db) { settings_.gainDb = db; }
  // After a failure elsewhere: stops ffmpeg and removes what it wrote.
  void Abandon();

 private:
  bool Fail(const std::string& message);
  bool Broken();
  // A feed's step that did not come to kFed, noted as its failure.
  bool Failed(FeedResult result);
  // The settings kept, ffmpeg found and the first temporary file made; false with the failure
  // noted.
  bool StartFiles(const VideoSettings& settings, WriteFailure& failure, std::string& program);
  // Whether ffmpeg, ended with `code` (AwaitFfmpeg's), made its file; when not, the video is
  // abandoned, and the failure noted unless a stop signal ended the run.
  bool Ended(std::optional<int> code);
  // After a stop signal ffmpeg did not finish the video by: said, and abandoned.
  bool Stopped();
  // Once ffmpeg has finished the streams: the tags and chapters added, and the video named.
  bool TagAndName(const std::vector<VideoChapter>& chapters, std::int64_t endMs);
  // The finished streams with the tags and chapters, into a second temporary file.
  // The tagging pass's exit code, as AwaitFfmpeg gives it.
  std::optional<int> AddTagsAndChapters(const std::vector<VideoChapter>& chapters,
                                        std::int64_t endMs);
  void RemovePartials();

  VideoSettings settings_;
  WriteFailure* failure_ = nullptr;
  // The temporary files, each with its descriptor holding the lock: the encoded streams, then the
  // file with the tags and chapters.
  struct Partial {
    std::filesystem::path path;
    int fd = -1;
  };
  Partial encoded_;
  Partial tagged_;
  bool abandoned_ = false;
  // Whether the file begins as a file of `muxer`'s container does; when not, the failure is
  // noted.
  bool HoldsVideo(const Partial& partial, std::string_view muxer);
  ChildProcess ffmpeg_;
  std::unique_ptr<FfmpegFeed> feed_;
};

}  // namespace velquint
