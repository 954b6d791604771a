#include "frontends/capture/video_encoder_common.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "frontends/common/platform.h"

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
    add({"-f", std::string(kLevelledMuxer), FileUrl(output)});
    return a;
  }
  a.insert(a.end(), format.audioCodec.begin(), format.audioCodec.end());
  // The file is written again with its tags and chapters: its index goes to the front then.
  add({"-f", std::string(format.muxer), FileUrl(output)});
  return a;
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
    if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace

std::string MetadataText(const std::vector<VideoTag>& tags,
                         const std::vector<VideoChapter>& chapters, std::int64_t endMs) {
  std::string text = ";FFMETADATA1\n";
  for (const VideoTag& tag : tags) text += tag.key + '=' + MetadataValue(tag.value) + '\n';
  for (std::size_t i = 0; i < chapters.size(); ++i) {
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
  return ffmpeg.Start(
      {.program = program, .arguments = arguments, .environment = {}, .descriptors = descriptors});
}

std::filesystem::path FfmpegProgram() {
  return ProgramOnPath("ffmpeg");
}

std::vector<std::filesystem::path> LeftoverVideoFiles(const std::filesystem::path& video) {
  const std::string prefix = video.filename().string() + kPartialMark;
  std::filesystem::path folder = video.parent_path();
  if (folder.empty()) folder = ".";
  std::vector<std::filesystem::path> left;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || name.size() != prefix.size() + kPartialUniqueChars) continue;
    std::error_code typeError;
    if (!std::filesystem::is_regular_file(it->symlink_status(typeError))) continue;
    if (IsLeftByEndedRun(it->path())) left.push_back(video.parent_path() / name);
  }
  std::sort(left.begin(), left.end());
  return left;
}

bool VideoEncoder::Fail(const std::string& message) {
  failure_->Note(message);
  Abandon();
  return false;
}

bool VideoEncoder::Broken() {
  return Fail("cannot write " + settings_.path.string() + ": ffmpeg failed, as it says above");
}

bool VideoEncoder::StartFiles(const VideoSettings& settings, WriteFailure& failure,
                              std::string& program) {
  settings_ = settings;
  failure_ = &failure;
  program = FfmpegProgram().string();
  if (program.empty()) {
    failure.Note("cannot make " + settings.path.string() + ": ffmpeg is not on the PATH");
    return false;
  }
  // A name of its own next to the video; ffmpeg overwrites the empty file.
  if (!MakePartial(settings.path, encoded_.path, encoded_.fd)) {
    failure.NoteErrno(settings.path.string() + kPartialMark + "XXXXXX", errno);
    return false;
  }
  return true;
}

bool VideoEncoder::Wait() {
  if (!started()) return false;
  const bool finished = ffmpeg_.Wait() == 0;
  return finished;
}

bool VideoEncoder::TagAndName(const std::vector<VideoChapter>& chapters, std::int64_t endMs) {
  if (!MakePartial(settings_.path, tagged_.path, tagged_.fd)) {
    failure_->NoteErrno(settings_.path.string() + kPartialMark + "XXXXXX", errno);
    Abandon();
    return false;
  }
  if (!AddTagsAndChapters(chapters, endMs)) return Broken();
  std::error_code ec;
  std::filesystem::rename(tagged_.path, settings_.path, ec);
  if (ec) {
    failure_->NoteErrno(settings_.path, ec.value());
    RemovePartials();
    return false;
  }
  tagged_.path.clear();
  RemovePartials();
  return true;
}

bool VideoEncoder::AddTagsAndChapters(const std::vector<VideoChapter>& chapters,
                                      std::int64_t endMs) {
  const std::string program = FfmpegProgram().string();
  if (program.empty()) return false;
  // The text is small: it fits in the pipe before ffmpeg starts reading.
  const std::string text = MetadataText(settings_.tags, chapters, endMs);
  int readEnd = -1;
  int writeEnd = -1;
  if (!MakePipe(readEnd, writeEnd)) return false;
  const bool written = write(writeEnd, text.data(), static_cast<unsigned>(text.size())) ==
                       static_cast<int>(text.size());
  CloseDescriptor(writeEnd);
  ChildProcess tagging;
  const int spawned =
      written
          ? SpawnFfmpeg(program,
                        TaggingArguments(settings_, encoded_.path.string(), tagged_.path.string()),
                        readEnd, -1, 2, tagging)
          : EIO;
  CloseDescriptor(readEnd);
  return spawned == 0 && tagging.Wait() == 0;
}

void VideoEncoder::RemovePartials() {
  for (Partial* partial : {&encoded_, &tagged_}) {
    std::error_code ec;
    if (!partial->path.empty()) std::filesystem::remove(partial->path, ec);
    partial->path.clear();
    if (partial->fd >= 0) CloseDescriptor(partial->fd);
    partial->fd = -1;
  }
}

}  // namespace velquint
