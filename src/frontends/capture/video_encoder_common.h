// The video's parts below the encoder that are the same on every system: the settings, what
// ffmpeg is told (the encoding pass's command line, the frames on standard input and the music on
// descriptor 3; the tagging pass's and the metadata text it reads), its start and the temporary
// files; and the system's half, which feeds ffmpeg's pipes (video_encoder_posix.cpp with poll,
// video_encoder_windows.cpp with a thread per pipe).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/capture/video_formats.h"
#include "frontends/common/child_process.h"
#include "frontends/common/picture_geometry.h"
#include "music/audio_output.h"

namespace velquint {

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
  // The finished video replaces a file of its name (--force); else it never does, even one made
  // during the run.
  bool replace = false;
};

// ffmpeg reads the music from this descriptor, the frames from its standard input.
inline constexpr int kAudioDescriptor = 3;
// ffmpeg takes a frame in milliseconds; this long without taking anything means it is stuck.
inline constexpr int kStuckMs = 60000;
// ffmpeg has this long to take the frame or end after a stop signal, or to end once asked to;
// then it is killed.
inline constexpr auto kFfmpegStopGrace = std::chrono::seconds(1);
// How long a wait for ffmpeg that usually takes `usualMs` takes now: after a stop signal, no
// longer than kFfmpegStopGrace.
int FfmpegWaitMs(int usualMs);
// Waits for `ffmpeg` to end: its exit code (-1 when a signal ended it), or nothing when it was
// killed, as it is when kStuckMs pass (a hung or stopped ffmpeg) or kFfmpegStopGrace after a
// stop signal.
std::optional<int> AwaitFfmpeg(ChildProcess& ffmpeg);
// The temporary files' names: the video's, then this and kUniqueNameChars of a unique part.
inline constexpr char kPartialMark[] = ".partial-";

std::vector<std::string> FfmpegArguments(const VideoSettings& s, const std::string& output);
// The container the encoding pass writes: the format's, or for a levelled video Matroska.
std::string_view FirstPassMuxer(const VideoSettings& s);
// The second pass: the streams copied, the tags and chapters from ffmpeg's metadata text read on
// standard input.
std::vector<std::string> TaggingArguments(const VideoSettings& s, const std::string& input,
                                          const std::string& output);
std::string MetadataText(const std::vector<VideoTag>& tags,
                         const std::vector<VideoChapter>& chapters, std::int64_t endMs);

// Starts ffmpeg with `input` as its standard input, `audio` (or none) on descriptor 3 and
// `messages` as its standard error, in a process group of its own: Ctrl+C reaches the capture,
// which then finishes the video with ffmpeg.
int SpawnFfmpeg(const std::string& program, const std::vector<std::string>& arguments, int input,
                int audio, int messages, ChildProcess& ffmpeg);

// What a feed's step came to: done; ffmpeg failed (and said so, copied to standard error);
// ffmpeg took nothing for kStuckMs; or a stop signal came and ffmpeg then took nothing for
// kFfmpegStopGrace.
enum class FeedResult { kFed, kFailed, kStuck, kStopped };

// The system's half of the video: ffmpeg's pipes made and fed as ffmpeg takes them, and what it
// says copied to standard error. The music never waits behind a frame ffmpeg has not taken.
class FfmpegFeed {
 public:
  virtual ~FfmpegFeed() = default;

  // The pipes made and `program` started on them as `ffmpeg`; 0, or the errno value of why not
  // with `pipes` telling whether the pipes could not be made.
  virtual int Start(const std::string& program, const std::vector<std::string>& arguments,
                    const VideoSettings& settings, ChildProcess& ffmpeg, bool& pipes) = 0;
  // One frame's bytes.
  virtual FeedResult WriteFrame(std::span<const std::uint8_t> bytes) = 0;
  // Samples, kept until ffmpeg takes them (also those mixed before the start).
  virtual void WriteAudio(std::span<const std::uint8_t> bytes) = 0;
  // Both streams to their ends and closed, so that ffmpeg finishes the file.
  virtual FeedResult Finish() = 0;
  // Once `ffmpeg` has ended (or been stopped): its last words copied, the pipes closed.
  virtual void Close() = 0;
  // Stops `ffmpeg` at once, as the system's pipes must see it go.
  virtual void Abandon(ChildProcess& ffmpeg) = 0;
};

// This system's feed.
std::unique_ptr<FfmpegFeed> MakeFfmpegFeed();

// A new temporary file next to `video`, locked for as long as its descriptor is open; its name
// can be replaced or removed while it is. errno says why not.
bool MakePartial(const std::filesystem::path& video, std::filesystem::path& path, int& fd);
// Whether no live run holds the temporary file at `path` (a link is never one).
bool IsLeftByEndedRun(const std::filesystem::path& path);

}  // namespace velquint
