// The video on Linux: both of ffmpeg's pipes fed as they take bytes, waited on together with poll.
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

#include "frontends/capture/video_encoder_common.h"
#include "frontends/common/platform.h"

namespace velquint {
namespace {

// Descriptors at or above this are clear of 0..3 when they are moved into place.
constexpr int kFirstHighDescriptor = 10;
constexpr int kPipeBytes = 1 << 20;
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

}  // namespace

// Made as any new file would be: readable by all unless the umask says otherwise.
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

bool IsLeftByEndedRun(const std::filesystem::path& path) {
  // A live run holds its file's lock.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

std::string_view WhereToGetFfmpeg() {
  return "Debian: apt-get install ffmpeg";
}

VideoEncoder::VideoEncoder() = default;

VideoEncoder::~VideoEncoder() {
  if (started()) Abandon();
}

bool VideoEncoder::Start(const VideoSettings& settings, WriteFailure& failure) {
  std::string program;
  if (!StartFiles(settings, failure, program)) return false;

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

std::span<const std::uint8_t> VideoEncoder::NextVideo(std::span<const std::uint8_t> frame,
                                                      std::size_t frameSent) const {
  if (!held_.empty()) return std::span(held_.front()).subspan(heldSent_);
  return frame.subspan(frameSent);
}

bool VideoEncoder::WriteVideo(std::span<const std::uint8_t> video, std::size_t& frameSent) {
  const ssize_t n = write(videoFd_, video.data(), video.size());
  if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  const auto written = static_cast<std::size_t>(std::max<ssize_t>(n, 0));
  videoWritten_ += written;
  if (held_.empty()) {
    frameSent += written;
    return true;
  }
  heldSent_ += written;
  if (heldSent_ == held_.front().size()) {
    held_.pop_front();
    heldSent_ = 0;
  }
  return true;
}

bool VideoEncoder::WriteMusic() {
  const ssize_t n =
      write(audioFd_, audioPending_.data() + audioSent_, audioPending_.size() - audioSent_);
  if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  audioSent_ += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
  return true;
}

void VideoEncoder::DropSentMusic() {
  if (audioSent_ <= kPipeBytes) return;
  audioPending_.erase(audioPending_.begin(),
                      audioPending_.begin() + static_cast<std::ptrdiff_t>(audioSent_));
  audioSent_ = 0;
}

bool VideoEncoder::Pump(std::span<const std::uint8_t> frame, Until until) {
  std::size_t frameSent = 0;
  for (;;) {
    // The frames held at the start go first, in order.
    const std::span<const std::uint8_t> video = NextVideo(frame, frameSent);
    const std::size_t audioLeft = audioPending_.size() - audioSent_;
    const bool done = (until == Until::kFewHeld && held_.size() <= mostHeld_ / 2) ||
                      (until == Until::kFrameSent && video.empty()) ||
                      (until == Until::kAllSent && video.empty() && audioLeft == 0);
    if (done || (video.empty() && audioLeft == 0)) break;
    pollfd fds[3] = {{videoFd_, static_cast<short>(video.empty() ? 0 : POLLOUT), 0},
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
    if ((fds[0].revents & POLLOUT) != 0 && !WriteVideo(video, frameSent)) return Broken();
    if ((fds[1].revents & POLLOUT) != 0 && !WriteMusic()) return Broken();
  }
  DropSentMusic();
  return true;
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

bool VideoEncoder::Finish(const std::vector<VideoChapter>& chapters, std::int64_t endMs) {
  if (!started()) return false;
  if (!Pump({}, Until::kAllSent)) return false;
  close(videoFd_);
  close(audioFd_);
  videoFd_ = audioFd_ = -1;
  // Its last words until it ends (its end of the pipe closed: readable with nothing to say).
  pollfd messages{messagesFd_, POLLIN, 0};
  for (;;) {
    const int ready = poll(&messages, 1, kStuckMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !ForwardMessages()) break;
  }
  if (!Wait()) return Broken();
  return TagAndName(chapters, endMs);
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
