#include "frontends/capture/video_encoder_common.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "frontends/common/platform.h"
#include "frontends/common/stop_signals.h"

namespace velquint {
namespace {

// Packets each of ffmpeg's input threads may hold: a few frames (of megabytes each), and the
// music in small packets.
constexpr char kVideoQueue[] = "64";
constexpr char kAudioQueue[] = "1024";
// A levelled video's first pass: the sound as mixed, in a container that takes FLAC whatever
// the video's is.
constexpr std::array<std::string_view, 2> kLevelledSound{"-c:a", "flac"};
constexpr std::string_view kLevelledMuxer = "matroska";

// A path as ffmpeg must take it: always a file, whatever it looks like ("-x.mp4" is no option,
// "pipe:1.mp4" or "http:x.mp4" no protocol).
std::string FileUrl(const std::string& path) {
  return "file:" + path;
}

}  // namespace

std::vector<std::string> FfmpegArguments(const VideoSettings& s, const std::string& output) {
  const VideoFormat& format = *s.format;
  const std::string size = std::to_string(s.size.width) + "x" + std::to_string(s.size.height);
  const std::string aspect =
      "setsar=" + std::to_string(s.sampleAspectWidth) + "/" + std::to_string(s.sampleAspectHeight);
  std::vector<std::string> a = {
      "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-nostats", "-xerror", "-y",
      // The frames, already at their size and in their colours.
      "-f", "rawvideo", "-pix_fmt", std::string(FfmpegPixelFormat(format.pixels)), "-video_size",
      size, "-framerate", std::to_string(s.fps), "-thread_queue_size", kVideoQueue, "-probesize",
      "32", "-analyzeduration", "0", "-i", "pipe:0"};
  const auto add = [&](std::initializer_list<std::string> more) {
    a.insert(a.end(), more.begin(), more.end());
  };
  if (format.HasAudio()) {
    // The music, exactly as mixed.
    add({"-f", s.audio.sixteenBit ? "s16le" : "u8", "-ar", std::to_string(s.audio.rateHz), "-ac",
         std::to_string(s.audio.channels), "-thread_queue_size", kAudioQueue, "-probesize", "32",
         "-analyzeduration", "0", "-i", "pipe:" + std::to_string(kAudioDescriptor)});
  }
  add({"-map", "0:v:0"});
  if (format.HasAudio()) add({"-map", "1:a:0"});
  add({"-vf", aspect});
  a.insert(a.end(), format.videoCodec.begin(), format.videoCodec.end());
  if (format.x264Quality) add({"-preset", s.preset, "-crf", std::to_string(s.crf)});
  if (format.pixels == VideoPixels::kYuv420) {
    // As the planes were made: BT.709, limited range.
    add({"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
    add({"-color_range", "tv"});
  }
  if (s.levelled) {
    // Kept exactly until the tagging pass turns it.
    a.insert(a.end(), kLevelledSound.begin(), kLevelledSound.end());
    add({"-f", std::string(FirstPassMuxer(s)), FileUrl(output)});
    return a;
  }
  a.insert(a.end(), format.audioCodec.begin(), format.audioCodec.end());
  // The file is written again with its tags and chapters: its index goes to the front then.
  add({"-f", std::string(FirstPassMuxer(s)), FileUrl(output)});
  return a;
}

std::string_view FirstPassMuxer(const VideoSettings& s) {
  return s.levelled ? kLevelledMuxer : s.format->muxer;
}

std::vector<std::string> TaggingArguments(const VideoSettings& s, const std::string& input,
                                          const std::string& output) {
  std::vector<std::string> a = {"ffmpeg",   "-hide_banner", "-loglevel", "error",
                                "-nostats", "-y",           "-i",        FileUrl(input),
                                "-f",       "ffmetadata",   "-i",        "pipe:0"};
  a.insert(a.end(), {"-map", "0", "-map_metadata", "1", "-map_chapters", "1"});
  if (s.levelled) {
    // The pictures copied; the sound turned once, then encoded as the format's.
    char volume[48];
    std::snprintf(volume, sizeof volume, "volume=%.2fdB", s.gainDb);
    a.insert(a.end(), {"-c:v", "copy", "-af", volume});
    a.insert(a.end(), s.format->audioCodec.begin(), s.format->audioCodec.end());
  } else {
    a.insert(a.end(), {"-c", "copy"});
  }
  a.insert(a.end(), s.format->taggingOptions.begin(), s.format->taggingOptions.end());
  a.insert(a.end(), {"-f", std::string(s.format->muxer), FileUrl(output)});
  return a;
}

namespace {

// A value in ffmpeg's metadata text: its special characters escaped.
std::string MetadataValue(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    // The title "A=B;" becomes "A\=B\;". An escaped line break stays in the value instead of
    // ending it.
    if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace

std::string MetadataText(const std::vector<VideoTag>& tags,
                         const std::vector<VideoChapter>& chapters, std::int64_t endMs) {
  std::string text = ";FFMETADATA1\n";
  // The tags must come before the first [CHAPTER]: keys after a section's header belong to that
  // section.
  for (const VideoTag& tag : tags) text += tag.key + '=' + MetadataValue(tag.value) + '\n';
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    // A chapter lasts until the next one starts, the last until endMs. With starts 0, 5000, 5000
    // and endMs 9000 the first is 0 to 5000, the second is empty and left out, and the third is
    // 5000 to 9000.
    const std::int64_t end = i + 1 < chapters.size() ? chapters[i + 1].startMs : endMs;
    if (end <= chapters[i].startMs) continue;
    text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(chapters[i].startMs) +
            "\nEND=" + std::to_string(end) + "\ntitle=" + MetadataValue(chapters[i].title) + '\n';
  }
  return text;
}

int SpawnFfmpeg(const std::string& program, const std::vector<std::string>& arguments, int input,
                int audio, int messages, ChildProcess& ffmpeg) {
  std::vector<ChildDescriptor> descriptors = {{0, input}, {1, -1}, {2, messages}};
  if (audio >= 0) descriptors.push_back({kAudioDescriptor, audio});
  return ffmpeg.Start({.program = PathFromUtf8(program),
                       .arguments = arguments,
                       .environment = {},
                       .descriptors = descriptors});
}

int FfmpegWaitMs(int usualMs) {
  if (ReceivedStopSignal() == 0) return usualMs;
  return std::min(usualMs, static_cast<int>(std::chrono::milliseconds(kFfmpegStopGrace).count()));
}

std::optional<int> AwaitFfmpeg(ChildProcess& ffmpeg) {
  // How often the wait looks for a stop signal.
  constexpr auto kSignalStep = std::chrono::milliseconds(50);
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStuckMs);
  bool signalled = false;
  for (;;) {
    if (!signalled && ReceivedStopSignal() != 0) {
      signalled = true;
      deadline = std::min(deadline, Clock::now() + kFfmpegStopGrace);
    }
    if (const auto code = ffmpeg.Wait(std::min(deadline, Clock::now() + kSignalStep))) {
      return *code;
    }
    if (Clock::now() >= deadline) {
      ffmpeg.StopOrKill(Clock::now() + kFfmpegStopGrace);
      return std::nullopt;
    }
  }
}

bool MakePartial(const std::filesystem::path& video, std::filesystem::path& path, int& fd) {
  fd = MakeLockedFile(video.string() + kPartialMark, path);
  return fd >= 0;
}

bool IsLeftByEndedRun(const std::filesystem::path& path) {
  // A live run holds its file's lock.
  return IsLockFree(path);
}

}  // namespace velquint
