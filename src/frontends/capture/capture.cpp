#include "frontends/capture/capture.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "demo/demo_main.h"
#include "frontends/capture/capture_audio.h"
#include "frontends/capture/capture_files.h"
#include "frontends/capture/frame_checksums.h"
#include "frontends/capture/output_frames.h"
#include "frontends/capture/progress_line.h"
#include "frontends/capture/standard_output.h"
#include "frontends/capture/video_encoder.h"
#include "frontends/capture/video_formats.h"
#include "frontends/capture/video_pictures.h"
#include "frontends/common/frame_picture.h"
#include "frontends/common/platform.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/sharp_scaler.h"
#include "frontends/common/shown_picture.h"
#include "frontends/common/song_folders.h"
#include "frontends/common/stop_signals.h"
#include "music/module_player.h"
#include "pc/pc.h"

namespace velquint {
namespace {

// The key a script presses: a space.
constexpr std::uint8_t kScriptedKey = ' ';
// How often the progress line changes: in place on a terminal, a line of its own otherwise.
constexpr auto kTerminalProgressInterval = std::chrono::milliseconds(250);
constexpr auto kLogProgressInterval = std::chrono::seconds(10);
// 320x200 shown at 4:3: each pixel 5/6 as wide as it is high.
constexpr int kNativeAspectWidth = 5;
constexpr int kNativeAspectHeight = 6;
// What an archive shows of the video: the demo's title, its makers, its year.
constexpr char kVideoArtist[] = "Dorvalin (code), Pelto & Sarvonek (music)";
constexpr char kVideoYear[] = "1995";
constexpr char kTitleCardsChapter[] = "Title cards";
constexpr char kRainChapter[] = "Rain";
constexpr char kCreditsChapter[] = "Credits";

std::string FormatMs(PcTime t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ToMilliseconds(t));
  return text;
}

std::string ModeName(std::uint8_t mode) {
  return mode == kGraphicsMode ? "13" : "03";
}

// The progress of the run on standard error: virtual time, share of the run, frames, speed.
class Progress {
 public:
  Progress(const CaptureOptions& options)
      : enabled_(!options.quiet),
        terminal_(IsTerminal(STDERR_FILENO)),
        sharesTerminal_(terminal_ && IsTerminal(STDOUT_FILENO)),
        endMs_(StopMs(options) ? StopMs(options) : options.keyAtMs),
        endIsKey_(!StopMs(options) && options.keyAtMs),
        passes_(options.keyAfterPasses.value_or(0)),
        started_(std::chrono::steady_clock::now()),
        // On a terminal at once, in a log only when the run has lasted a while.
        next_(terminal_ ? started_ : started_ + kLogProgressInterval) {}

  void Update(PcTime now, std::uint32_t pass, std::size_t frames) {
    if (!enabled_) return;
    const auto wall = std::chrono::steady_clock::now();
    if (wall < next_) return;
    next_ = wall + (terminal_ ? kTerminalProgressInterval : kLogProgressInterval);
    Show(Figures(now, pass, frames, wall), false);
  }

  // Before the demo prints a line on the same terminal: the line goes, to come back later.
  void Clear() {
    if (shown_ && sharesTerminal_) std::fputs(kClearProgress, stderr);
    shown_ = false;
  }

  void Done(PcTime now, std::uint32_t pass, std::size_t frames) {
    if (enabled_ && terminal_) {
      Show(Figures(now, pass, frames, std::chrono::steady_clock::now()), true);
    }
  }

 private:
  ProgressFigures Figures(PcTime now, std::uint32_t pass, std::size_t frames,
                          std::chrono::steady_clock::time_point wall) const {
    return {ToMilliseconds(now),
            std::chrono::duration<double>(wall - started_).count(),
            frames,
            endMs_,
            endIsKey_,
            pass,
            passes_};
  }

  void Show(const ProgressFigures& figures, bool last) {
    const ProgressForm form = !terminal_ ? ProgressForm::kLog
                              : last     ? ProgressForm::kTerminalLast
                                         : ProgressForm::kTerminal;
    std::fputs(ProgressLine(figures, form).c_str(), stderr);
    shown_ = terminal_ && !last;
    std::fflush(stderr);
  }

  bool enabled_;
  bool terminal_;
  bool sharesTerminal_;
  std::optional<std::int64_t> endMs_;
  bool endIsKey_;
  std::uint32_t passes_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point next_;
  bool shown_ = false;
};

class Capture final : public Display, public InputSource, public Observer {
 public:
  Capture(Pc& pc, const CaptureOptions& options, CaptureMusic& music, Progress& progress)
      : pc_(pc),
        options_(options),
        music_(music),
        failure_(music.failure()),
        progress_(progress),
        stopAt_(StopMs(options) ? Milliseconds(*StopMs(options)) : kNever),
        keyAt_(options.keyAtMs ? Milliseconds(*options.keyAtMs) : kNever),
        refreshFrames_(options.framesOn == FrameTiming::kRefresh) {
    if (options.trace) trace_.Open(options.outDir / kTraceName, failure_);
    if (options.frames != FrameFormat::kNone) {
      frameList_.Open(options.outDir / kFrameListName, failure_);
    }
    if (options.video && options.videoFormat->HasAudio()) music.SendTo(&video_);
  }

  // Display: a frame at every 1/fps s, when frames follow the refresh.
  PcTime NextFrameAt(PcTime /*now*/) const override {
    return refreshFrames_ ? FrameTime(frame_, options_.fps) : kNever;
  }
  void ShowFrame(const Vga& vga, PcTime at) override {
    music_.output().RenderUntil(at);
    Check();
    ++frame_;
    renderedForTimePoint_ = false;
    const std::uint64_t refresh = RefreshesAt(at);
    if (options_.video) VideoFrame(vga, refresh);
    FrameFile(vga, refresh, at);
  }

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
    TraceLine(pc, "mode " + ModeName(mode));
    // The chapters: the cards from the start, the rain from its first pass, then the credits.
    if (mode == kGraphicsMode && chapters_.empty()) chapters_.push_back({kTitleCardsChapter, 0});
    if (mode != kGraphicsMode && !chapters_.empty()) Chapter(pc, kCreditsChapter);
  }
  void OnExit(Pc& pc, int code) override {
    TraceLine(pc, "exit " + std::to_string(code));
    exitedAt_ = pc.clock->Now();
  }

  // After the demo's own exit: its last screen for --hold more, as the window lingers on it (the
  // cursor blinking on), the music stopped as the demo stopped it. A stop signal or a failure
  // ends it at the next frame.
  void Hold() {
    if (options_.holdMs <= 0 || endedByCapture_ || failure_.failed()) return;
    if (StopSignalReceived()) return;
    PcTime end = exitedAt_ + Milliseconds(options_.holdMs);
    holding_ = true;
    const AudioFormat format = music_.output().Format();
    const std::uint8_t silence = format.sixteenBit ? 0 : 0x80;
    std::uint64_t silentFrames = 0;
    // The video's sound goes on as silence up to each picture's end, in step with the pictures.
    const auto silenceUntil = [&](PcTime at) {
      const auto due =
          static_cast<std::uint64_t>(ToMilliseconds(at - exitedAt_) * format.rateHz / 1000.0);
      if (!options_.video || due <= silentFrames) return;
      video_.WriteAudio(
          std::vector<std::uint8_t>((due - silentFrames) * format.BytesPerFrame(), silence));
      silentFrames = due;
    };
    while (refreshFrames_ && FrameTime(frame_, options_.fps) < end) {
      if (failure_.failed() || StopSignalReceived()) {
        end = FrameTime(frame_, options_.fps);  // the recording ends before this frame
        break;
      }
      const PcTime at = FrameTime(frame_, options_.fps);
      silenceUntil(FrameTime(frame_ + 1, options_.fps));
      ++frame_;
      renderedForTimePoint_ = false;
      const std::uint64_t refresh = RefreshesAt(at);
      if (options_.video) VideoFrame(pc_.vga, refresh);
      FrameFile(pc_.vga, refresh, at);
      progress_.Update(at, pc_.rainPasses, FramesRecorded());
    }
    holding_ = false;
    // Marked where the recording ends, with the time held.
    const auto heldMs = static_cast<std::int64_t>(ToMilliseconds(end - exitedAt_));
    TraceLine(end, "hold " + std::to_string(heldMs));
  }

  // The trace and the frame list, cut after their last whole line, once the recording is over.
  void CloseFiles() {
    if (trace_.IsOpen()) trace_.Close(CutAfterLastLine);
    if (frameList_.IsOpen()) frameList_.Close(CutAfterLastLine);
    const PcTime end =
        refreshFrames_ && frame_ > 0 ? FrameTime(frame_ - 1, options_.fps) : exitedAt_;
    progress_.Done(std::max(end, exitedAt_), pc_.rainPasses, FramesRecorded());
  }

  // After the run: the video finished, or given up after a failure elsewhere.
  void FinishVideo() {
    if (!video_.started()) {
      if (options_.video && !failure_.failed()) {
        std::cerr << kCaptureProgramName
                  << ": the run ended before its first frame: no video made\n";
      }
      return;
    }
    if (failure_.failed()) {
      video_.Abandon();
    } else {
      const auto endMs = static_cast<std::int64_t>(frame_ * 1000 / options_.fps);
      // The checksums come once the video has its name, and only then.
      if (video_.Finish(chapters_, endMs) && checksums_) {
        checksums_->Write(FrameChecksumsPath(*options_.video), failure_);
      }
    }
  }

 private:
  // Frame files, or the video's frames.
  std::size_t FramesRecorded() const {
    return options_.video ? static_cast<std::size_t>(frame_) : framesWritten_;
  }

  // A stop signal, a closed standard output or a failed write ends the run here; the files are
  // finished on the way out.
  void Check() {
    if (pc_.exiting) return;
    if (failure_.failed()) Stop(kWriteFailedExitCode);
    if (StopSignalReceived()) Stop(ExitCodeAfterStopSignal(0));
  }

  // The run ended by the capture, not by the demo.
  [[noreturn]] void Stop(int code) {
    endedByCapture_ = true;
    Exit(pc_, code);
  }

  void Chapter(Pc& pc, const char* title) {
    chapters_.push_back({title, static_cast<std::int64_t>(ToMilliseconds(pc.clock->Now()))});
  }

  void TimePoint(Pc& pc, const std::string& event) {
    renderedForTimePoint_ = false;
    const PcTime now = pc.clock->Now();
    music_.output().RenderUntil(now);
    TraceLine(pc, event);
    if (options_.framesOn == FrameTiming::kWait) FrameFile(pc.vga, RefreshesAt(now), now);
    Check();
  }

  void TraceLine(Pc& pc, const std::string& event) { TraceLine(pc.clock->Now(), event); }
  void TraceLine(PcTime at, const std::string& event) {
    if (trace_.IsOpen()) trace_.Write(FormatMs(at) + ' ' + event + '\n');
  }

  const FramePicture& Picture(const Vga& vga, std::uint64_t refresh) {
    if (!renderedForTimePoint_) shown_.Update(vga, refresh);
    renderedForTimePoint_ = true;
    return shown_.picture();
  }

  // A frame file and then its line in frames.txt, so that the list names only whole files.
  void FrameFile(const Vga& vga, std::uint64_t refresh, PcTime at) {
    const std::uint64_t candidate = candidates_++;
    if (options_.frames == FrameFormat::kNone || candidate % options_.every != 0) return;
    if (failure_.failed() || (pc_.exiting && !holding_)) return;
    const bool png = options_.frames == FrameFormat::kPng;
    const std::size_t index = framesWritten_;
    const auto path = options_.outDir / kFramesFolder / FrameFileName(index, png);
    bool written = false;
    if (png) {
      const FramePicture& picture = Picture(vga, refresh);
      std::string error;
      written =
          WriteIndexedPng(path, picture.width, picture.height, picture.pixels.data(),
                          vga.dac.entries, PixelAspectAt4x3(picture.width, picture.height), error);
      if (!written) failure_.Note(error);
    } else {
      written = WriteRaw(vga, path);
    }
    if (!written) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      return;
    }
    // The line goes out with its frame: a frame the list cannot name is not kept.
    if (!frameList_.Write(std::to_string(index) + ' ' + FormatMs(at) + ' ' + ModeName(vga.mode) +
                          '\n') ||
        !frameList_.Flush()) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      return;
    }
    ++framesWritten_;
  }

  bool WriteRaw(const Vga& vga, const std::filesystem::path& path) {
    CheckedFile out;
    const std::size_t bytes = WriteRawFrame(vga, raw_);
    return out.Open(path, failure_) && out.Write(std::span(raw_.data(), bytes)) && out.Close();
  }

  // The picture as the window shows it, at the video's size, to ffmpeg.
  void VideoFrame(const Vga& vga, std::uint64_t refresh) {
    if (failure_.failed()) return;
    if (!video_.started() && !StartVideo()) return;
    const FramePicture& picture = Picture(vga, refresh);
    const bool changed = shown_.changed();
    const auto bytes = videoPictures_.Make(picture, vga.dac.entries, changed);
    video_.WriteFrame(bytes);
    if (checksums_) checksums_->Add(bytes, changed);
    shown_.Drawn();  // by the video: the frame files take every picture
  }

  bool StartVideo() {
    VideoSettings settings;
    settings.path = *options_.video;
    settings.size = options_.videoSize.size;
    if (options_.videoSize.native) {
      settings.sampleAspectWidth = kNativeAspectWidth;
      settings.sampleAspectHeight = kNativeAspectHeight;
    }
    settings.format = options_.videoFormat;
    settings.fps = options_.fps;
    if (settings.format->lossless) {
      checksums_.emplace(settings.size, settings.format->pixels, settings.sampleAspectWidth,
                         settings.sampleAspectHeight, settings.fps);
    }
    settings.crf = options_.crf.value_or(kDefaultCrf);
    settings.preset = options_.preset.value_or(kDefaultPreset);
    settings.tags = {{"title", std::string(TitleCards().back().text)},
                     {"artist", kVideoArtist},
                     {"comment", std::string(kCreditLines[0]) + ' ' + std::string(kCreditLines[1])},
                     {"date", kVideoYear}};
    settings.audio =
        music_.output().Format().rateHz != 0 ? music_.output().Format() : kDemoAudioFormat;
    return video_.Start(settings, failure_);
  }

  Pc& pc_;
  const CaptureOptions& options_;
  CaptureMusic& music_;
  WriteFailure& failure_;
  Progress& progress_;
  PcTime stopAt_;
  PcTime keyAt_;
  bool refreshFrames_;
  CheckedFile trace_;
  CheckedFile frameList_;
  std::uint64_t frame_ = 0;
  std::uint64_t candidates_ = 0;
  std::size_t framesWritten_ = 0;
  ShownPicture shown_;                 // changed(): since the video's last frame was made
  bool renderedForTimePoint_ = false;  // shown_ holds the frame of this time point
  bool endedByCapture_ = false;        // by --stop-at, a stop signal or a failure
  bool holding_ = false;               // in the recorded linger after the demo's exit
  PcTime exitedAt_{};
  std::vector<VideoChapter> chapters_;
  std::array<std::uint8_t, kRawGraphicsFrameBytes> raw_{};

  VideoEncoder video_;
  std::optional<FrameChecksums> checksums_;  // beside a lossless video
  VideoPictures videoPictures_{options_.videoSize.size, options_.videoFormat != nullptr
                                                            ? options_.videoFormat->pixels
                                                            : VideoPixels::kYuv420};
};

}  // namespace

int RunCapture(const CaptureOptions& options, CaptureMusic& music) {
  Progress progress(options);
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
  if (music.failure().failed()) {
    std::cerr << kCaptureProgramName << ": " << music.failure().message() << '\n';
    return kWriteFailedExitCode;
  }
  // A signal that came while the files were being finished still ends the run as it says.
  return ExitCodeAfterStopSignal(code);
}

}  // namespace velquint
