// The capture's video: ffmpeg started without a shell, the frames piped to it as raw pictures
// and the music as raw samples on a second pipe, written into a temporary file next to the
// video; once it is finished, the tags and the chapters are added in a second file (the streams
// copied), which alone takes the video's name. A temporary file is locked while its run lives.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/capture/capture_files.h"
#include "frontends/capture/video_formats.h"
#include "frontends/common/child_process.h"
#include "frontends/common/sharp_scaler.h"
#include "music/audio_output.h"

namespace velquint {

class PipeFeed;
class MessageCopy;

// A part of the run, from its start to the next one's (the last to the video's end).
struct VideoChapter {
  std::string title;
  std::int64_t startMs = 0;
};

struct VideoTag {
  std::string key;  // ffmpeg's name: title, artist, comment, date
  std::string value;
};

struct VideoSettings {
  std::filesystem::path path;
  PictureSize size;
  const VideoFormat* format = nullptr;
  int sampleAspectWidth = 1;  // the shape of a pixel: 5:6 for 320x200 shown at 4:3
  int sampleAspectHeight = 1;
  std::uint32_t fps = 70;
  int crf = kDefaultCrf;
  std::string preset = kDefaultPreset;
  AudioFormat audio;
  std::vector<VideoTag> tags;
  // The sound is turned by one gain, known only at the end: the first pass keeps it losslessly
  // (FLAC in Matroska), and the tagging pass encodes it, turned by `gainDb`, as the format's.
  bool levelled = false;
  double gainDb = 0;
};

// ffmpeg as found on the PATH; empty when it is not there.
std::filesystem::path FfmpegProgram();
// Where this system's user gets ffmpeg.
std::string_view WhereToGetFfmpeg();

// The temporary files that runs which did not finish left next to `video`; a live run's are not
// among them.
std::vector<std::filesystem::path> LeftoverVideoFiles(const std::filesystem::path& video);

class VideoEncoder {
 public:
  // At the start, frames ffmpeg has not taken wait in memory: up to this many bytes of them,
  // and at any size the frames of half a second (ffmpeg first reads a tenth of a second of the
  // music).
  static constexpr std::size_t kMostHeldBytes = std::size_t{256} << 20;

  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  bool Start(const VideoSettings& settings, WriteFailure& failure);
  bool started() const { return ffmpeg_.running(); }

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
  // The settings kept, ffmpeg found and the first temporary file made; false with the failure
  // noted.
  bool StartFiles(const VideoSettings& settings, WriteFailure& failure, std::string& program);
  bool Wait();
  // Once ffmpeg has finished the streams: the tags and chapters added, and the video named.
  bool TagAndName(const std::vector<VideoChapter>& chapters, std::int64_t endMs);
  // The finished streams with the tags and chapters, into a second temporary file.
  bool AddTagsAndChapters(const std::vector<VideoChapter>& chapters, std::int64_t endMs);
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
  ChildProcess ffmpeg_;
#if defined(_WIN32)
  // No wait for several pipes at once here: a thread writes each pipe, another copies what
  // ffmpeg says (video_encoder_windows.cpp).
  std::unique_ptr<PipeFeed> video_;
  std::unique_ptr<PipeFeed> audio_;
  std::unique_ptr<MessageCopy> messages_;
  std::vector<std::uint8_t> audioPending_;  // the music mixed before the start
#else
  enum class Until { kNothingWritable, kFewHeld, kFrameSent, kAllSent };
  // The held frames, then `frame`, and the music, to both pipes as they take them, until `until`.
  bool Pump(std::span<const std::uint8_t> frame, Until until);
  // The video's bytes that go next: the first held frame's rest, else `frame` past `frameSent`.
  std::span<const std::uint8_t> NextVideo(std::span<const std::uint8_t> frame,
                                          std::size_t frameSent) const;
  // One write of each pipe that poll found ready; false when ffmpeg is gone.
  bool WriteVideo(std::span<const std::uint8_t> video, std::size_t& frameSent);
  bool WriteMusic();
  // What ffmpeg has taken of the music is dropped now and then, not at every write.
  void DropSentMusic();
  // Copies what ffmpeg said to standard error; true when it said anything.
  bool ForwardMessages();

  int videoFd_ = -1;
  int audioFd_ = -1;
  int messagesFd_ = -1;  // ffmpeg's standard error
  std::vector<std::uint8_t> audioPending_;
  std::size_t audioSent_ = 0;
  // Until ffmpeg reads on threads of its own, the frames it has not taken yet.
  bool flowing_ = false;
  std::deque<std::vector<std::uint8_t> > held_;
  std::size_t heldSent_ = 0;
  std::size_t mostHeld_ = 0;
  std::uint64_t videoWritten_ = 0;
#endif
};

}  // namespace velquint
