// The video's feed on Windows. Its pipes cannot be waited on together as poll does on Linux: each
// is written by a thread of its own with plain blocking writes (the music never waits behind a
// frame ffmpeg has not taken yet), and a third thread copies what ffmpeg says.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "frontends/capture/video_encoder_common.h"
#include "frontends/common/child_process.h"
#include "frontends/common/platform.h"

namespace velquint {
namespace {

// A pipe to ffmpeg and the thread that writes it; the bytes given wait in order until ffmpeg
// takes them.
class PipeFeed {
 public:
  // Put waits while more than `mostQueued` bytes wait (0: it never waits).
  PipeFeed(int fd, std::size_t mostQueued) : fd_(fd), mostQueued_(mostQueued) {
    thread_ = std::thread([this] { Run(); });
  }
  ~PipeFeed() { Join(); }
  PipeFeed(const PipeFeed&) = delete;
  PipeFeed& operator=(const PipeFeed&) = delete;

  // False once a write failed (ffmpeg is gone), or when ffmpeg took nothing for kStuckMs.
  bool Put(std::span<const std::uint8_t> bytes, bool& stuck) {
    std::unique_lock lock(mutex_);
    while (!failed_ && mostQueued_ > 0 && queuedBytes_ > mostQueued_) {
      const std::uint64_t before = taken_;
      if (!changed_.wait_for(lock, std::chrono::milliseconds(kStuckMs),
                             [&] { return failed_ || taken_ != before; })) {
        stuck = true;
        return false;
      }
    }
    if (failed_) return false;
    if (!bytes.empty()) queue_.emplace_back(bytes.begin(), bytes.end());
    queuedBytes_ += bytes.size();
    changed_.notify_all();
    return true;
  }

  // Everything given is written, then the pipe is closed (ffmpeg sees its end); false when a
  // write failed, or with `stuck` when ffmpeg took nothing for kStuckMs.
  bool Close(bool& stuck) {
    {
      std::unique_lock lock(mutex_);
      closing_ = true;
      changed_.notify_all();
      while (!drained_ && !failed_) {
        const std::uint64_t before = taken_;
        if (!changed_.wait_for(lock, std::chrono::milliseconds(kStuckMs),
                               [&] { return drained_ || failed_ || taken_ != before; })) {
          stuck = true;
          return false;
        }
      }
    }
    Join();
    return !failed_;
  }

 private:
  // Once ffmpeg has ended, a write waiting for it fails at once.
  void Join() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      changed_.notify_all();
    }
    thread_.join();
    _close(fd_);
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) {
        drained_ = true;
        changed_.notify_all();
        return;
      }
      const std::vector<std::uint8_t> bytes = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      bool written = true;
      for (std::size_t sent = 0; written && sent < bytes.size();) {
        DWORD n = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - sent, 1 << 20));
        written = WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), bytes.data() + sent,
                            chunk, &n, nullptr) != 0;
        sent += n;
      }
      lock.lock();
      queuedBytes_ -= bytes.size();
      ++taken_;
      if (!written) {
        failed_ = true;
        queue_.clear();
        queuedBytes_ = 0;
      }
      changed_.notify_all();
      if (failed_) return;
    }
  }

  int fd_;
  std::size_t mostQueued_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> queue_;
  std::size_t queuedBytes_ = 0;
  std::uint64_t taken_ = 0;
  bool failed_ = false;
  bool closing_ = false;
  bool drained_ = false;
  std::thread thread_;
};

// ffmpeg's standard error, copied to this program's as it comes. With -loglevel error anything
// ffmpeg says is a fault.
class MessageCopy {
 public:
  explicit MessageCopy(int fd) : fd_(fd) {
    thread_ = std::thread([this] {
      char text[4096];
      for (int n; (n = _read(fd_, text, sizeof text)) > 0;) {
        said_ = true;
        if (!WriteAll(kStandardError, {text, static_cast<std::size_t>(n)})) break;
      }
    });
  }
  // Waits for ffmpeg's last words: the pipe ends when ffmpeg does.
  ~MessageCopy() {
    thread_.join();
    _close(fd_);
  }
  MessageCopy(const MessageCopy&) = delete;
  MessageCopy& operator=(const MessageCopy&) = delete;

  bool said() const { return said_; }

 private:
  int fd_;
  std::atomic<bool> said_ = false;
  std::thread thread_;
};

// Frames waiting for ffmpeg beyond the one it is taking: enough to keep it busy, few enough
// that a slow encoder holds the capture back soon.
constexpr std::size_t kQueuedFrames = 4;
// ffmpeg's pipes: as large as Windows lets a pipe's buffer be asked for.
constexpr unsigned kPipeBytes = 1 << 20;

bool Pipe(int& readEnd, int& writeEnd) {
  int ends[2];
  if (_pipe(ends, kPipeBytes, _O_BINARY | _O_NOINHERIT) != 0) return false;
  readEnd = ends[0];
  writeEnd = ends[1];
  return true;
}

class WindowsFeed final : public FfmpegFeed {
 public:
  int Start(const std::string& program, const std::vector<std::string>& arguments,
            const VideoSettings& settings, ChildProcess& ffmpeg, bool& pipes) override {
    int ends[6] = {-1, -1, -1, -1, -1, -1};  // the frames', the music's, the messages' pipes
    if (!Pipe(ends[0], ends[1]) || !Pipe(ends[2], ends[3]) || !Pipe(ends[4], ends[5])) {
      const int error = errno;
      for (const int fd : ends) {
        if (fd >= 0) _close(fd);
      }
      pipes = true;
      return error;
    }
    const int spawned = SpawnFfmpeg(program, arguments, ends[0], ends[2], ends[5], ffmpeg);
    for (const int fd : {ends[0], ends[2], ends[5]}) _close(fd);
    const std::size_t frameBytes = static_cast<std::size_t>(settings.size.width) *
                                   static_cast<std::size_t>(settings.size.height) * 4;
    video_ = std::make_unique<PipeFeed>(ends[1], kQueuedFrames * frameBytes);
    audio_ = std::make_unique<PipeFeed>(ends[3], 0);
    messages_ = std::make_unique<MessageCopy>(ends[4]);
    if (spawned != 0) return spawned;
    bool stuck = false;
    audio_->Put(audioPending_, stuck);
    audioPending_.clear();
    return 0;
  }

  FeedResult WriteFrame(std::span<const std::uint8_t> bytes) override {
    bool stuck = false;
    if (messages_->said() || !video_->Put(bytes, stuck)) {
      return stuck ? FeedResult::kStuck : FeedResult::kFailed;
    }
    return FeedResult::kFed;
  }

  void WriteAudio(std::span<const std::uint8_t> bytes) override {
    if (audio_ == nullptr) {
      // Before the start (the music mixed ahead of the first frame) the samples wait here.
      audioPending_.insert(audioPending_.end(), bytes.begin(), bytes.end());
      return;
    }
    bool stuck = false;
    audio_->Put(bytes, stuck);  // a failure is ffmpeg's, seen with the next frame
  }

  FeedResult Finish() override {
    if (messages_->said()) return FeedResult::kFailed;
    // Both streams to their ends; ffmpeg may fail on either while the other still flows.
    bool stuck = false;
    const bool sent = video_->Close(stuck) && audio_->Close(stuck);
    if (stuck) return FeedResult::kStuck;
    return sent ? FeedResult::kFed : FeedResult::kFailed;
  }

  void Close() override { messages_.reset(); }  // its last words

  void Abandon(ChildProcess& ffmpeg) override {
    // ffmpeg first: a write waiting for it then fails at once, and its pipes end.
    if (ffmpeg.running()) ffmpeg.StopOrKill(std::chrono::steady_clock::now() + kFfmpegStopGrace);
    video_.reset();
    audio_.reset();
    messages_.reset();
  }

 private:
  std::unique_ptr<PipeFeed> video_;
  std::unique_ptr<PipeFeed> audio_;
  std::unique_ptr<MessageCopy> messages_;
  std::vector<std::uint8_t> audioPending_;  // the music mixed before the start
};

}  // namespace

std::unique_ptr<FfmpegFeed> MakeFfmpegFeed() {
  return std::make_unique<WindowsFeed>();
}

std::string_view NoFfmpegRefusal() {
  return "--video needs ffmpeg.exe, which is neither beside velquint-capture.exe nor on the PATH "
         "(ffmpeg.org lists builds for Windows; put ffmpeg.exe beside the program)";
}

}  // namespace velquint
