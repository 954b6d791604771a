// The video's feed on Linux: both of ffmpeg's pipes fed as they take bytes, waited on together
// with poll.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "frontends/capture/video_encoder_common.h"
#include "frontends/common/child_process.h"
#include "frontends/common/platform.h"
#include "frontends/common/stop_signals.h"

namespace velquint {
namespace {

// Descriptors at or above this are clear of 0..3 when they are moved into place.
constexpr int kFirstHighDescriptor = 10;
constexpr int kPipeBytes = 1 << 20;
// ffmpeg has taken this many frames: it reads on its own threads now.
constexpr std::uint64_t kFlowingFrames = 2;

// Frames ffmpeg has not taken yet wait in memory: up to this many bytes of them, or two frames
// when a frame is larger. ffmpeg reads its inputs on threads of its own only once it has opened
// both, and opening the music reads its first packet, 1024 samples (its raw audio's packet);
// until then it takes no frame past the first, so the frames made before those samples have been
// mixed wait whatever they hold (1024 samples' worth and one more: 7 at 240 fps, which 8 bounds
// whatever comes). After that a slow ffmpeg slows the run instead.
constexpr std::size_t kMostHeldBytes = std::size_t{256} << 20;
constexpr std::size_t kFfmpegFirstSamples = 1024;
constexpr std::size_t kMostStartFrames = 8;

enum class OurEnd { kRead, kWrite };

// A pipe whose ends are both close-on-exec and clear of the descriptors ffmpeg is given. This
// program's end does not wait; ffmpeg's end does (a write to its standard error that found the
// pipe full would lose the text).
bool HighPipe(int& readEnd, int& writeEnd, OurEnd ours) {
  int ends[2];
  if (!MakePipe(ends[0], ends[1])) return false;
  readEnd = fcntl(ends[0], F_DUPFD_CLOEXEC, kFirstHighDescriptor);
  writeEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, kFirstHighDescriptor);
  CloseDescriptor(ends[0]);
  CloseDescriptor(ends[1]);
  if (readEnd < 0 || writeEnd < 0) return false;
#if defined(F_SETPIPE_SZ)
  fcntl(writeEnd, F_SETPIPE_SZ, kPipeBytes);  // a larger buffer if the system allows it
#endif
  return fcntl(ours == OurEnd::kRead ? readEnd : writeEnd, F_SETFL, O_NONBLOCK) == 0;
}

class PosixFeed final : public FfmpegFeed {
 public:
  ~PosixFeed() override { CloseAll(); }

  int Start(const std::string& program, const std::vector<std::string>& arguments,
            const VideoSettings& settings, ChildProcess& ffmpeg, bool& pipes) override {
    firstMusicBytes_ =
        settings.format->HasAudio() ? kFfmpegFirstSamples * settings.audio.BytesPerFrame() : 0;
    int videoRead = -1;
    int audioRead = -1;
    int messagesWrite = -1;
    if (!HighPipe(videoRead, videoFd_, OurEnd::kWrite) ||
        !HighPipe(audioRead, audioFd_, OurEnd::kWrite) ||
        !HighPipe(messagesFd_, messagesWrite, OurEnd::kRead)) {
      const int error = errno;
      for (const int fd : {videoRead, audioRead, messagesWrite}) {
        if (fd >= 0) CloseDescriptor(fd);
      }
      pipes = true;
      return error;
    }
    const int spawned =
        SpawnFfmpeg(program, arguments, videoRead, audioRead, messagesWrite, ffmpeg);
    for (const int fd : {videoRead, audioRead, messagesWrite}) CloseDescriptor(fd);
    return spawned;
  }

  FeedResult WriteFrame(std::span<const std::uint8_t> bytes) override {
    if (flowing_) return Pump(bytes, Until::kFrameSent);
    held_.emplace_back(bytes.begin(), bytes.end());
    heldBytes_ += bytes.size();
    mostHeldBytes_ = std::max(kMostHeldBytes, 2 * bytes.size());
    // Waiting for ffmpeg before it has the music's first packet would wait for ever.
    const bool wait = heldBytes_ > mostHeldBytes_ &&
                      (musicGiven_ >= firstMusicBytes_ || held_.size() > kMostStartFrames);
    const FeedResult pumped = Pump({}, wait ? Until::kFewHeld : Until::kNothingWritable);
    if (pumped != FeedResult::kFed) return pumped;
    int inPipe = 0;
    if (ioctl(videoFd_, FIONREAD, &inPipe) == 0 &&
        videoWritten_ >= static_cast<std::uint64_t>(inPipe) + kFlowingFrames * bytes.size()) {
      flowing_ = true;
    }
    return FeedResult::kFed;
  }

  void WriteAudio(std::span<const std::uint8_t> bytes) override {
    // Before the start (the music mixed ahead of the first frame) the samples wait here too.
    audioPending_.insert(audioPending_.end(), bytes.begin(), bytes.end());
    musicGiven_ += bytes.size();
  }

  FeedResult Finish() override {
    if (const FeedResult pumped = Pump({}, Until::kAllSent); pumped != FeedResult::kFed) {
      return pumped;
    }
    CloseStreams();
    // Its last words until it ends (its end of the pipe closed: readable with nothing to say).
    pollfd messages{messagesFd_, POLLIN, 0};
    for (;;) {
      const int ready = poll(&messages, 1, FfmpegWaitMs(kStuckMs));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || !ForwardMessages()) break;
    }
    return FeedResult::kFed;
  }

  void Close() override { CloseAll(); }

  void Abandon(ChildProcess& ffmpeg) override {
    CloseStreams();
    if (ffmpeg.running()) ffmpeg.StopOrKill(std::chrono::steady_clock::now() + kFfmpegStopGrace);
    CloseAll();
  }

 private:
  enum class Until { kNothingWritable, kFewHeld, kFrameSent, kAllSent };

  // ffmpeg sees the ends of its inputs.
  void CloseStreams() {
    for (int* fd : {&videoFd_, &audioFd_}) {
      if (*fd >= 0) CloseDescriptor(*fd);
      *fd = -1;
    }
  }

  // The streams closed, and what ffmpeg said last copied.
  void CloseAll() {
    CloseStreams();
    if (messagesFd_ < 0) return;
    ForwardMessages();
    CloseDescriptor(messagesFd_);
    messagesFd_ = -1;
  }

  // The held frames, then `frame`, and the music, to both pipes as they take them, until `until`.
  FeedResult Pump(std::span<const std::uint8_t> frame, Until until) {
    std::size_t frameSent = 0;
    for (;;) {
      // The frames held at the start go first, in order.
      const std::span<const std::uint8_t> video = NextVideo(frame, frameSent);
      const std::size_t audioLeft = audioPending_.size() - audioSent_;
      const bool done = (until == Until::kFewHeld && heldBytes_ <= mostHeldBytes_ / 2) ||
                        (until == Until::kFrameSent && video.empty()) ||
                        (until == Until::kAllSent && video.empty() && audioLeft == 0);
      if (done || (video.empty() && audioLeft == 0)) break;
      pollfd fds[3] = {{videoFd_, static_cast<short>(video.empty() ? 0 : POLLOUT), 0},
                       {audioFd_, static_cast<short>(audioLeft > 0 ? POLLOUT : 0), 0},
                       {messagesFd_, POLLIN, 0}};
      // A stop signal is acted on after this frame, which ffmpeg then has a moment to take.
      const int ready = poll(fds, 3, until == Until::kNothingWritable ? 0 : FfmpegWaitMs(kStuckMs));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0 && until == Until::kNothingWritable) break;
      if (ready <= 0) return ReceivedStopSignal() != 0 ? FeedResult::kStopped : FeedResult::kStuck;
      // With -loglevel error, anything ffmpeg says is a fault: it may then wait for more input
      // before it ends, so it is stopped at once.
      if (fds[2].revents != 0 && ForwardMessages()) return FeedResult::kFailed;
      if (((fds[0].revents | fds[1].revents) & (POLLERR | POLLHUP)) != 0) {
        return FeedResult::kFailed;
      }
      if ((fds[0].revents & POLLOUT) != 0 && !WriteVideo(video, frameSent)) {
        return FeedResult::kFailed;
      }
      if ((fds[1].revents & POLLOUT) != 0 && !WriteMusic()) return FeedResult::kFailed;
    }
    DropSentMusic();
    return FeedResult::kFed;
  }

  // The video's bytes that go next: the first held frame's rest, else `frame` past `frameSent`.
  std::span<const std::uint8_t> NextVideo(std::span<const std::uint8_t> frame,
                                          std::size_t frameSent) const {
    if (!held_.empty()) return std::span(held_.front()).subspan(heldSent_);
    return frame.subspan(frameSent);
  }

  // One write of each pipe that poll found ready; false when ffmpeg is gone.
  bool WriteVideo(std::span<const std::uint8_t> video, std::size_t& frameSent) {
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
      heldBytes_ -= held_.front().size();
      held_.pop_front();
      heldSent_ = 0;
    }
    return true;
  }

  bool WriteMusic() {
    const ssize_t n =
        write(audioFd_, audioPending_.data() + audioSent_, audioPending_.size() - audioSent_);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    audioSent_ += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    return true;
  }

  // What ffmpeg has taken of the music is dropped now and then, not at every write.
  void DropSentMusic() {
    if (audioSent_ <= kPipeBytes) return;
    audioPending_.erase(audioPending_.begin(),
                        audioPending_.begin() + static_cast<std::ptrdiff_t>(audioSent_));
    audioSent_ = 0;
  }

  // Copies what ffmpeg said to standard error; true when it said anything.
  bool ForwardMessages() {
    char text[4096];
    bool said = false;
    for (;;) {
      const ssize_t n = read(messagesFd_, text, sizeof text);
      if (n <= 0) break;
      said = true;
      if (!WriteAll(kStandardError, {text, static_cast<std::size_t>(n)})) break;
    }
    return said;
  }

  int videoFd_ = -1;
  int audioFd_ = -1;
  int messagesFd_ = -1;  // ffmpeg's standard error
  std::vector<std::uint8_t> audioPending_;
  std::size_t audioSent_ = 0;
  std::uint64_t musicGiven_ = 0;
  std::size_t firstMusicBytes_ = 0;  // ffmpeg's first packet of the music
  // Until ffmpeg reads on threads of its own, the frames it has not taken yet.
  bool flowing_ = false;
  std::deque<std::vector<std::uint8_t>> held_;
  std::size_t heldSent_ = 0;
  std::size_t heldBytes_ = 0;
  std::size_t mostHeldBytes_ = kMostHeldBytes;
  std::uint64_t videoWritten_ = 0;
};

}  // namespace

std::unique_ptr<FfmpegFeed> MakeFfmpegFeed() {
  return std::make_unique<PosixFeed>();
}

std::string_view NoFfmpegRefusal() {
  return "--video needs ffmpeg, which is not on the PATH (Debian: apt-get install ffmpeg)";
}

}  // namespace velquint
