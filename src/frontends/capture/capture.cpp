#include "frontends/capture/capture.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include "demo/demo_main.h"
#include "frontends/capture/capture_audio.h"
#include "frontends/capture/capture_files.h"
#include "frontends/capture/capture_recorders.h"
#include "frontends/capture/output_frames.h"
#include "frontends/capture/progress_line.h"
#include "frontends/capture/standard_output.h"
#include "frontends/common/frame_picture.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/song_folders.h"
#include "frontends/common/stop_signals.h"
#include "music/module_player.h"
#include "pc/pc.h"

namespace velquint {
namespace {

// The key a script presses: a space.
constexpr std::uint8_t kScriptedKey = ' ';
constexpr char kTitleCardsChapter[] = "Title cards";
constexpr char kRainChapter[] = "Rain";
constexpr char kCreditsChapter[] = "Credits";

// The PC's display and input in a capture: the virtual clock's frames and time points, the
// scripted key and the stop, each frame and event handed to the recorders.
class Capture final : public Display, public InputSource, public Observer {
 public:
  Capture(Pc& pc, const CaptureOptions& options, CaptureMusic& music, CaptureProgress& progress)
      : pc_(pc),
        options_(options),
        music_(music),
        failure_(music.failure()),
        progress_(progress),
        stopAt_(StopMs(options) ? Milliseconds(*StopMs(options)) : kNever),
        keyAt_(options.keyAtMs ? Milliseconds(*options.keyAtMs) : kNever),
        refreshFrames_(options.framesOn == FrameTiming::kRefresh),
        trace_(options, failure_),
        frameFiles_(options, failure_) {
    if (options.video) video_.emplace(options, music);
    if (options.blend && refreshFrames_) blender_.emplace(options.fps);
  }

  // Display: a frame at every 1/fps s, when frames follow the refresh; a still's one frame.
  PcTime NextFrameAt(PcTime /*now*/) const override {
    if (options_.stillMs) return stillWritten_ ? kNever : Milliseconds(*options_.stillMs);
    if (blender_) return blender_->NextRefreshAt();
    return refreshFrames_ ? FrameTime(frame_, options_.fps) : kNever;
  }
  void ShowFrame(const Vga& vga, PcTime at) override {
    music_.output().RenderUntil(at);
    Check();
    if (options_.stillMs) {
      Still(vga, at);
      return;
    }
    if (blender_) {
      BlendRefresh(vga, at);
      return;
    }
    RecordFrame(vga, at);
  }

  // Whether --still's picture was written.
  bool stillWritten() const { return stillWritten_; }

  // Input: the scripted key and the stop.
  void Poll(Pc& pc, PcTime now) override {
    if (now >= keyAt_) {
      keyAt_ = kNever;
      PushKeyByte(pc.keyboard, kScriptedKey);
    }
    progress_.Update(now, pc.rainPasses, FramesRecorded());
    Check();
    if (now >= stopAt_) Stop(kStoppedExitCode);
  }
  PcTime NextInputAt(PcTime /*now*/) const override { return std::min(keyAt_, stopAt_); }

  // Observer: the trace, frames at waits, and the key after N passes.
  void OnWait(Pc& pc, std::uint32_t ms) override { TimePoint(pc, "wait " + std::to_string(ms)); }
  void OnPass(Pc& pc, std::uint32_t pass) override {
    if (pass == 1) Chapter(pc, kRainChapter);
    TimePoint(pc, "pass " + std::to_string(pass));
    if (options_.keyAfterPasses && *options_.keyAfterPasses == pass) {
      PushKeyByte(pc.keyboard, kScriptedKey);
    }
  }
  void OnModeSet(Pc& pc, std::uint8_t mode) override {
    trace_.Line(pc.clock->Now(), "mode " + ModeName(mode));
    // The chapters: the cards from the start, the rain from its first pass, then the credits.
    if (!video_) return;
    if (mode == kGraphicsMode && !video_->HasChapters()) video_->Chapter(kTitleCardsChapter, {});
    if (mode != kGraphicsMode && video_->HasChapters()) Chapter(pc, kCreditsChapter);
  }
  void OnExit(Pc& pc, int /*code*/) override {
    trace_.Exit(pc.clock->Now());
    exitedAt_ = pc.clock->Now();
  }

  // After the demo's own exit: its last screen for --hold more, as the window lingers on it (the
  // cursor blinking on), the music stopped as the demo stopped it. A stop signal or a failure
  // ends it at the next frame.
  void Hold() {
    if (options_.holdMs <= 0 || endedByCapture_ || Ending()) return;
    PcTime end = exitedAt_ + Milliseconds(options_.holdMs);
    holding_ = true;
    // Frame by frame, or with --blend refresh by refresh into the frames they make.
    const auto next = [&] {
      return blender_ ? blender_->NextRefreshAt() : FrameTime(frame_, options_.fps);
    };
    while (refreshFrames_ && next() < end) {
      const PcTime at = next();
      if (Ending()) {
        end = at;  // the recording ends before this frame
        break;
      }
      // The video's sound goes on as silence up to the end of the picture being made.
      music_.SilenceUntil(FrameTime(frame_ + 1, options_.fps) - exitedAt_);
      if (blender_) {
        BlendRefresh(pc_.vga, at);
      } else {
        RecordFrame(pc_.vga, at);
      }
      progress_.Update(at, pc_.rainPasses, FramesRecorded());
    }
    holding_ = false;
    // Marked where the recording ends, with the time held.
    const auto heldMs = static_cast<std::int64_t>(ToMilliseconds(end - exitedAt_));
    trace_.Line(end, "hold " + std::to_string(heldMs));
    heldUntil_ = end;
  }

  // The trace and the frame list, cut after their last whole line, once the recording is over;
  // the music's loudness (and the gain of --loudness) ends the trace, then the progress line.
  void CloseFiles() {
    const PcTime end =
        std::max({refreshFrames_ && frame_ > 0 ? FrameTime(frame_ - 1, options_.fps) : exitedAt_,
                  exitedAt_, heldUntil_});
    const auto loudness = music_.Loudness();
    const std::string loudnessText =
        loudness ? LoudnessText(*loudness, SoundGainAsked(options_, music_)) : "";
    if (loudness) trace_.Line(end, "loudness " + loudnessText);
    frameFiles_.Close();
    progress_.Done(end, pc_.rainPasses, FramesRecorded(), loudnessText);
  }

  // Last of all: the trace, whose exit line is the run's own exit code.
  void CloseTrace(int code) { trace_.Close(code); }

  // After the run: the video finished, or given up after a failure elsewhere.
  void FinishVideo() {
    if (video_) video_->Finish(static_cast<std::int64_t>(frame_ * 1000 / options_.fps));
  }

 private:
  // --blend: each refresh's picture into the frames it is shown in; each frame made goes to the
  // video and the frame files, and the trace names its refreshes.
  void BlendRefresh(const Vga& vga, PcTime at) {
    picture_.Next();
    const FramePicture& frame = picture_.Picture(vga, RefreshesAt(at));
    refreshRgb_.resize(static_cast<std::size_t>(frame.width * frame.height));
    ColourPicture(frame, vga.dac.entries, PixelLayout::kRgb, refreshRgb_,
                  static_cast<std::size_t>(frame.width));
    blender_->Add(refreshRgb_, {frame.width, frame.height},
                  [&](std::uint64_t k, const std::vector<RefreshShare>& held,
                      std::span<const std::uint32_t> rgb, PictureSize size) {
                    ++frame_;
                    const PcTime start = FrameTime(k, options_.fps);
                    const std::string refreshes = RefreshesText(held);
                    if (video_) video_->FrameRgb(rgb, size);
                    frameFiles_.OfferBlend(rgb, size, start, vga.mode, refreshes, Recording());
                    trace_.Line(start, "frame " + std::to_string(k) + " refreshes " + refreshes);
                  });
  }

  // The picture shown at `at`, as the frame files write it, then the run's end.
  void Still(const Vga& vga, PcTime at) {
    picture_.Next();
    const FramePicture& frame = picture_.Picture(vga, RefreshesAt(at));
    std::string error;
    if (!WriteIndexedPng(options_.stillPath, frame.width, frame.height, frame.pixels.data(),
                         vga.dac.entries, PixelAspectAt4x3(frame.width, frame.height), error)) {
      failure_.Note(error);
      std::error_code ec;
      std::filesystem::remove(options_.stillPath, ec);
      Stop(kWriteFailedExitCode);
    }
    stillWritten_ = true;
    Stop(0);
  }

  // Frame files, or the video's frames.
  std::size_t FramesRecorded() const {
    return video_ ? static_cast<std::size_t>(frame_) : frameFiles_.written();
  }

  // One frame of the refresh, in the run and in the hold alike.
  void RecordFrame(const Vga& vga, PcTime at) {
    ++frame_;
    picture_.Next();
    const std::uint64_t refresh = RefreshesAt(at);
    if (video_) video_->Frame(vga, refresh, picture_);
    frameFiles_.Offer(vga, refresh, at, Recording(), picture_);
  }

  // Frame files are written up to the demo's exit, and after it while the hold lasts.
  bool Recording() const { return !pc_.exiting || holding_; }

  // What ends the recording at its next frame: a failed write or a stop signal.
  bool Ending() const { return failure_.failed() || StopSignalReceived(); }

  // A stop signal, a closed standard output or a failed write ends the run here; the files are
  // finished on the way out.
  void Check() {
    if (pc_.exiting || !Ending()) return;
    Stop(failure_.failed() ? kWriteFailedExitCode : ExitCodeAfterStopSignal(0));
  }

  // The run ended by the capture, not by the demo.
  [[noreturn]] void Stop(int code) {
    endedByCapture_ = true;
    Exit(pc_, code);
  }

  void Chapter(Pc& pc, const char* title) {
    if (video_) video_->Chapter(title, pc.clock->Now());
  }

  void TimePoint(Pc& pc, const std::string& event) {
    picture_.Next();
    const PcTime now = pc.clock->Now();
    music_.output().RenderUntil(now);
    trace_.Line(now, event);
    if (!refreshFrames_) frameFiles_.Offer(pc.vga, RefreshesAt(now), now, Recording(), picture_);
    Check();
  }

  Pc& pc_;
  const CaptureOptions& options_;
  CaptureMusic& music_;
  WriteFailure& failure_;
  CaptureProgress& progress_;
  PcTime stopAt_;
  PcTime keyAt_;
  bool refreshFrames_;
  std::uint64_t frame_ = 0;
  bool endedByCapture_ = false;  // by --stop-at, a stop signal or a failure
  bool holding_ = false;         // in the recorded linger after the demo's exit
  PcTime exitedAt_{};
  PcTime heldUntil_{};  // where a hold ended the recording
  bool stillWritten_ = false;
  std::optional<RefreshBlender> blender_;
  std::vector<std::uint32_t> refreshRgb_;
  TimePointPicture picture_;
  TraceFile trace_;
  FrameFiles frameFiles_;
  std::optional<VideoRecorder> video_;
};

}  // namespace

int RunCapture(const CaptureOptions& options, CaptureMusic& music) {
  CaptureProgress progress(options);
  StandardOutput standardOutput([&progress] { progress.Clear(); }, music.failure());
  std::ostream out(&standardOutput);
  Pc pc;
  pc.programName = kCaptureProgramName;
  pc.fileFolders = SongFolders();
  auto capture = std::make_unique<Capture>(pc, options, music, progress);
  pc.display = capture.get();
  pc.input = capture.get();
  pc.observer = capture.get();
  pc.fixedSeed = options.seed;
  pc.soundCard = !options.noSoundCard;
  pc.console.out = &out;
  int code = RunDemo(pc, music.player());
  out.flush();
  capture->Hold();
  capture->CloseFiles();
  music.Finish();
  capture->FinishVideo();
  const bool stillMissing = options.stillMs && !capture->stillWritten();
  // A signal that came while the files were being finished still ends the run as it says.
  const int exitCode = music.failure().failed() || stillMissing ? kWriteFailedExitCode
                                                                : ExitCodeAfterStopSignal(code);
  capture->CloseTrace(exitCode);
  if (music.failure().failed()) {
    std::cerr << kCaptureProgramName << ": " << music.failure().message() << '\n';
    return kWriteFailedExitCode;
  }
  if (stillMissing) {
    std::cerr << kCaptureProgramName << ": the run ended before " << *options.stillMs
              << " ms: no picture written to " << options.stillPath.string() << '\n';
  }
  return exitCode;
}

}  // namespace velquint
