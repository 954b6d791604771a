#include "frontends/capture/video_encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "frontends/common/platform.h"

namespace velquint {
namespace {

// ffmpeg reads the music from this descriptor, the frames from its standard input.
constexpr int kAudioDescriptor = 3;
// Descriptors at or above this are clear of 0..3 when they are moved into place.
constexpr int kFirstHighDescriptor = 10;
constexpr int kPipeBytes = 1 << 20;
// ffmpeg takes a frame in milliseconds; this long without taking anything means it is stuck.
constexpr int kStuckMs = 60000;
// Packets each of ffmpeg's input threads may hold: a few frames (of megabytes each), and the
// music in small packets.
constexpr char kVideoQueue[] = "64";
constexpr char kAudioQueue[] = "1024";
// The temporary files' names: the video's, then this and six characters of mkostemp's.
constexpr char kPartialMark[] = ".partial-";
constexpr std::size_t kPartialUniqueChars = 6;
// ffmpeg has taken this many frames: it reads on its own threads now.
constexpr std::uint64_t kFlowingFrames = 2;

std::string Reason(int error) {
  return std::strerror(error);
}

// A pipe whose ends are both close-on-exec and clear of the descriptors ffmpeg is given.
bool HighPipe(int& readEnd, int& writeEnd) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd = fcntl(ends[0], F_DUPFD_CLOEXEC, kFirstHighDescriptor);
  writeEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, kFirstHighDescriptor);
  close(ends[0]);
  close(ends[1]);
  if (readEnd < 0 || writeEnd < 0) return false;
  fcntl(writeEnd, F_SETPIPE_SZ, kPipeBytes);  // a larger buffer if the system allows it
  return fcntl(writeEnd, F_SETFL, O_NONBLOCK) == 0;
}

// A path as ffmpeg must take it: always a file, whatever it looks like ("-x.mp4" is no option,
// "pipe:1.mp4" or "http:x.mp4" no protocol).
std::string FileUrl(const std::string& path) {
  return "file:" + path;
}

std::vector<std::string> FfmpegArguments(const VideoSettings& s, const std::string& output) {
  const std::string size = std::to_string(s.size.width) + "x" + std::to_string(s.size.height);
  const std::string aspect =
      "setsar=" + std::to_string(s.sampleAspectWidth) + "/" + std::to_string(s.sampleAspectHeight);
  std::vector<std::string> a = {
      "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-nostats", "-xerror", "-y",
      // The frames, already at their size and in their colours.
      "-f", "rawvideo", "-pix_fmt", s.pixelFormat, "-video_size", size, "-framerate",
      std::to_string(s.fps), "-thread_queue_size", kVideoQueue, "-probesize", "32",
      "-analyzeduration", "0", "-i", "pipe:0",
      // The music, exactly as mixed.
      "-f", s.audio.sixteenBit ? "s16le" : "u8", "-ar", std::to_string(s.audio.rateHz), "-ac",
      std::to_string(s.audio.channels), "-thread_queue_size", kAudioQueue, "-probesize", "32",
      "-analyzeduration", "0", "-i", "pipe:" + std::to_string(kAudioDescriptor), "-map", "0:v:0",
      "-map", "1:a:0"};
  const auto add = [&](std::initializer_list<std::string> more) {
    a.insert(a.end(), more.begin(), more.end());
  };
  if (s.lossless) {
    // H.264's lossless RGB (4:4:4, qp 0) keeps the pixels exactly; FLAC the samples.
    add({"-vf", aspect, "-c:v", "libx264rgb", "-preset", "ultrafast", "-qp", "0", "-c:a", "flac"});
  } else {
    // H.264 in the colours players expect of HD video: BT.709, limited range, 4:2:0, as the
    // planes were made.
    add({"-vf", aspect, "-c:v", "libx264", "-preset", s.preset, "-crf", std::to_string(s.crf)});
    add({"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
    add({"-color_range", "tv", "-c:a", "aac", "-b:a", "192k"});
  }
  // The file is written again with its tags and chapters: its index goes to the front then.
  add({"-f", IsMatroskaName(s.path) ? "matroska" : "mp4", FileUrl(output)});
  return a;
}

// The second pass: the streams copied, the tags and chapters from ffmpeg's metadata text read on
// standard input.
std::vector<std::string> TaggingArguments(const VideoSettings& s, const std::string& input,
                                          const std::string& output) {
  std::vector<std::string> a = {"ffmpeg",   "-hide_banner", "-loglevel", "error",
                                "-nostats", "-y",           "-i",        FileUrl(input),
                                "-f",       "ffmetadata",   "-i",        "pipe:0"};
  a.insert(a.end(), {"-map", "0", "-map_metadata", "1", "-map_chapters", "1", "-c", "copy"});
  if (IsMatroskaName(s.path)) {
    a.insert(a.end(), {"-f", "matroska"});
  } else {
    a.insert(a.end(), {"-movflags", "+faststart", "-f", "mp4"});
  }
  a.push_back(FileUrl(output));
  return a;
}

// A value in ffmpeg's metadata text: its special characters escaped.
std::string MetadataValue(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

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

// A temporary file next to `video`, made as any new file would be (readable by all unless the
// umask says otherwise) and locked for as long as its descriptor is open.
bool MakePartial(const std::filesystem::path& video, std::filesystem::path& path, int& fd) {
  std::string name = video.string() + kPartialMark + std::string(kPartialUniqueChars, 'X');
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  flock(fd, LOCK_EX | LOCK_NB);
  path = name;
  return true;
}

// Starts ffmpeg with `input` as its standard input, `audio` (or none) on descriptor 3 and
// `messages` as its standard error, in a process group of its own: Ctrl+C reaches the capture,
// which then finishes the video with ffmpeg.
int SpawnFfmpeg(const std::string& program, const std::vector<std::string>& arguments, int input,
                int audio, int messages, ChildProcess& ffmpeg) {
  std::vector<ChildDescriptor> descriptors = {
      {STDIN_FILENO, input}, {STDOUT_FILENO, -1}, {STDERR_FILENO, messages}};
  if (audio >= 0) descriptors.push_back({kAudioDescriptor, audio});
  return ffmpeg.Start(
      {.program = program, .arguments = arguments, .environment = {}, .descriptors = descriptors});
}

}  // namespace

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
    // A live run holds its file's lock.
    const int fd = open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    if (free) left.push_back(video.parent_path() / name);
  }
  std::sort(left.begin(), left.end());
  return left;
}

VideoEncoder::~VideoEncoder() {
  if (started()) Abandon();
}

bool VideoEncoder::Fail(const std::string& message) {
  failure_->Note(message);
  Abandon();
  return false;
}

bool VideoEncoder::Start(const VideoSettings& settings, WriteFailure& failure) {
  settings_ = settings;
  failure_ = &failure;
  const std::string program = ProgramOnPath("ffmpeg").string();
  if (program.empty()) {
    failure.Note("cannot make " + settings.path.string() + ": ffmpeg is not on the PATH");
    return false;
  }
  // A name of its own next to the video; ffmpeg overwrites the empty file.
  if (!MakePartial(settings.path, encoded_.path, encoded_.fd)) {
    failure.NoteErrno(settings.path.string() + kPartialMark + "XXXXXX", errno);
    return false;
  }

  int videoRead = -1;
  int audioRead = -1;
  int messagesWrite = -1;
  if (!HighPipe(videoRead, videoFd_) || !HighPipe(audioRead, audioFd_) ||
      !HighPipe(messagesFd_, messagesWrite)) {
    const int error = errno;
    for (const int fd : {videoRead, audioRead, messagesWrite}) {
      if (fd >= 0) close(fd);
    }
    return Fail("cannot start ffmpeg: " + Reason(error));
  }
  fcntl(messagesFd_, F_SETFL, O_NONBLOCK);
  const int spawned = SpawnFfmpeg(program, FfmpegArguments(settings, encoded_.path.string()),
                                  videoRead, audioRead, messagesWrite, ffmpeg_);
  close(videoRead);
  close(audioRead);
  close(messagesWrite);
  if (spawned != 0) return Fail("cannot start " + program + ": " + Reason(spawned));
  return true;
}

bool VideoEncoder::Pump(std::span<const std::uint8_t> frame, Until until) {
  std::size_t frameSent = 0;
  for (;;) {
    // The frames held at the start go first, in order.
    const std::uint8_t* video = nullptr;
    std::size_t videoLeft = 0;
    if (!held_.empty()) {
      video = held_.front().data() + heldSent_;
      videoLeft = held_.front().size() - heldSent_;
    } else {
      video = frame.data() + frameSent;
      videoLeft = frame.size() - frameSent;
    }
    const std::size_t audioLeft = audioPending_.size() - audioSent_;
    const bool done = (until == Until::kFewHeld && held_.size() <= mostHeld_ / 2) ||
                      (until == Until::kFrameSent && videoLeft == 0) ||
                      (until == Until::kAllSent && videoLeft == 0 && audioLeft == 0);
    if (done || (videoLeft == 0 && audioLeft == 0)) break;
    pollfd fds[3] = {{videoFd_, static_cast<short>(videoLeft > 0 ? POLLOUT : 0), 0},
                     {audioFd_, static_cast<short>(audioLeft > 0 ? POLLOUT : 0), 0},
                     {messagesFd_, POLLIN, 0}};
    const int ready = poll(fds, 3, until == Until::kNothingWritable ? 0 : kStuckMs);
    if (ready < 0 && errno == EINTR) continue;  // a stop signal: acted on after this frame
    if (ready == 0 && until == Until::kNothingWritable) break;
    if (ready <= 0) return Fail("ffmpeg stopped taking the frames of " + settings_.path.string());
    // With -loglevel error, anything ffmpeg says is a fault: it may then wait for more input
    // before it ends, so it is stopped at once.
    if (fds[2].revents != 0 && ForwardMessages()) return Broken();
    if (((fds[0].revents | fds[1].revents) & (POLLERR | POLLHUP)) != 0) return Broken();
    if ((fds[0].revents & POLLOUT) != 0) {
      const ssize_t n = write(videoFd_, video, videoLeft);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return Broken();
      const auto written = static_cast<std::size_t>(std::max<ssize_t>(n, 0));
      videoWritten_ += written;
      if (!held_.empty()) {
        heldSent_ += written;
        if (heldSent_ == held_.front().size()) {
          held_.pop_front();
          heldSent_ = 0;
        }
      } else {
        frameSent += written;
      }
    }
    if ((fds[1].revents & POLLOUT) != 0) {
      const ssize_t n = write(audioFd_, audioPending_.data() + audioSent_, audioLeft);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return Broken();
      audioSent_ += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    }
  }
  // What ffmpeg has taken is dropped now and then, not at every write.
  if (audioSent_ > kPipeBytes) {
    audioPending_.erase(audioPending_.begin(),
                        audioPending_.begin() + static_cast<std::ptrdiff_t>(audioSent_));
    audioSent_ = 0;
  }
  return true;
}

bool VideoEncoder::Broken() {
  return Fail("cannot write " + settings_.path.string() + ": ffmpeg failed, as it says above");
}

bool VideoEncoder::ForwardMessages() {
  char text[4096];
  bool said = false;
  for (;;) {
    const ssize_t n = read(messagesFd_, text, sizeof text);
    if (n <= 0) break;
    said = true;
    if (write(STDERR_FILENO, text, static_cast<std::size_t>(n)) < 0) break;
  }
  return said;
}

bool VideoEncoder::WriteFrame(std::span<const std::uint8_t> bytes) {
  if (!started()) return false;
  if (flowing_) return Pump(bytes, Until::kFrameSent);
  // ffmpeg first reads a little of each input in turn, the music after the first frame: until it
  // reads both on threads of its own, a frame waiting for it must not keep the music from it.
  mostHeld_ = std::max<std::size_t>(settings_.fps / 2 + 8,
                                    kMostHeldBytes / std::max<std::size_t>(bytes.size(), 1));
  held_.emplace_back(bytes.begin(), bytes.end());
  if (!Pump({}, held_.size() > mostHeld_ ? Until::kFewHeld : Until::kNothingWritable)) {
    return false;
  }
  int inPipe = 0;
  if (ioctl(videoFd_, FIONREAD, &inPipe) == 0 &&
      videoWritten_ >= static_cast<std::uint64_t>(inPipe) + kFlowingFrames * bytes.size()) {
    flowing_ = true;
  }
  return true;
}

bool VideoEncoder::WriteAudio(std::span<const std::uint8_t> bytes) {
  // Before the start (the music mixed ahead of the first frame) the samples wait here.
  audioPending_.insert(audioPending_.end(), bytes.begin(), bytes.end());
  return true;
}

bool VideoEncoder::Wait() {
  if (!started()) return false;
  const bool finished = ffmpeg_.Wait() == 0;
  return finished;
}

bool VideoEncoder::Finish(const std::vector<VideoChapter>& chapters, std::int64_t endMs) {
  if (!started()) return false;
  if (!Pump({}, Until::kAllSent)) return false;
  close(videoFd_);
  close(audioFd_);
  videoFd_ = audioFd_ = -1;
  // Its last words until it ends.
  pollfd messages{messagesFd_, POLLIN, 0};
  while (poll(&messages, 1, kStuckMs) > 0 || errno == EINTR) {
    char text[4096];
    const ssize_t n = read(messagesFd_, text, sizeof text);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    if (n > 0 && write(STDERR_FILENO, text, static_cast<std::size_t>(n)) < 0) break;
  }
  if (!Wait()) return Broken();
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
  const std::string program = ProgramOnPath("ffmpeg").string();
  if (program.empty()) return false;
  // The text is small: it fits in the pipe before ffmpeg starts reading.
  const std::string text = MetadataText(settings_.tags, chapters, endMs);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  const bool written =
      write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(ends[1]);
  ChildProcess tagging;
  const int spawned =
      written
          ? SpawnFfmpeg(program,
                        TaggingArguments(settings_, encoded_.path.string(), tagged_.path.string()),
                        ends[0], -1, STDERR_FILENO, tagging)
          : EIO;
  close(ends[0]);
  return spawned == 0 && tagging.Wait() == 0;
}

void VideoEncoder::RemovePartials() {
  for (Partial* partial : {&encoded_, &tagged_}) {
    std::error_code ec;
    if (!partial->path.empty()) std::filesystem::remove(partial->path, ec);
    partial->path.clear();
    if (partial->fd >= 0) close(partial->fd);
    partial->fd = -1;
  }
}

void VideoEncoder::Abandon() {
  for (int* fd : {&videoFd_, &audioFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (started()) {
    ffmpeg_.Stop();
    Wait();
  }
  if (messagesFd_ >= 0) {
    ForwardMessages();
    close(messagesFd_);
    messagesFd_ = -1;
  }
  RemovePartials();
}

}  // namespace velquint
