#include "frontends/capture/capture.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "demo/demo_main.h"
#include "frontends/common/command_line.h"
#include "frontends/common/frame_picture.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/song_folders.h"
#include "frontends/common/version.h"
#include "music/module_player.h"
#include "music/offline_output.h"
#include "pc/pc.h"

namespace velquint {

namespace {

// The key a script presses: a space.
constexpr std::uint8_t kScriptedKey = ' ';
constexpr PcTime kProgressInterval = Milliseconds(1000);

std::string FormatMs(PcTime t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ToMilliseconds(t));
  return text;
}

std::string ModeName(std::uint8_t mode) {
  return mode == kGraphicsMode ? "13" : "03";
}

class Capture final : public Display, public InputSource, public Observer {
 public:
  Capture(const CaptureOptions& options, OfflineOutput* music)
      : options_(options),
        music_(music),
        stopAt_(Milliseconds(options.stopAtMs)),
        keyAt_(options.keyAtMs ? Milliseconds(*options.keyAtMs) : kNever),
        progress_(isatty(STDERR_FILENO) == 1) {
    if (options.trace) trace_.open(options.outDir / "trace.txt");
    if (options.frames != FrameFormat::kNone) frameList_.open(options.outDir / "frames.txt");
  }

  // Display: a frame at every refresh, when frames follow the refresh.
  PcTime NextFrameAt(PcTime /*now*/) const override {
    return options_.framesOn == FrameTiming::kRefresh ? RefreshTime(refresh_) : kNever;
  }
  void ShowFrame(const Vga& vga, PcTime at) override {
    if (music_ != nullptr) music_->RenderUntil(at);
    Frame(vga, at);
    ++refresh_;
  }

  // Input: the scripted key and the stop.
  void Poll(Pc& pc, PcTime now) override {
    if (now >= keyAt_) {
      keyAt_ = kNever;
      PushKeyByte(pc.keyboard, kScriptedKey);
    }
    if (progress_ && now >= nextProgress_) {
      nextProgress_ = now + kProgressInterval;
      std::fprintf(stderr, "\rvelquint-capture: %8.1f s virtual, %zu frames",
                   ToMilliseconds(now) / 1000.0, framesWritten_);
    }
    if (now >= stopAt_) Exit(pc, kStoppedExitCode);
  }
  PcTime NextInputAt(PcTime /*now*/) const override { return std::min(keyAt_, stopAt_); }

  // Observer: the trace, frames at waits, and the key after N passes.
  void OnWait(Pc& pc, std::uint32_t ms) override {
    if (music_ != nullptr) music_->RenderUntil(pc.clock->Now());
    TraceLine(pc, "wait " + std::to_string(ms));
    if (options_.framesOn == FrameTiming::kWait) Frame(pc.vga, pc.clock->Now());
  }
  void OnPass(Pc& pc, std::uint32_t pass) override {
    if (music_ != nullptr) music_->RenderUntil(pc.clock->Now());
    TraceLine(pc, "pass " + std::to_string(pass));
    if (options_.framesOn == FrameTiming::kWait) Frame(pc.vga, pc.clock->Now());
    if (options_.keyAfterPasses && *options_.keyAfterPasses == pass)
      PushKeyByte(pc.keyboard, kScriptedKey);
  }
  void OnModeSet(Pc& pc, std::uint8_t mode) override { TraceLine(pc, "mode " + ModeName(mode)); }
  void OnExit(Pc& pc, int code) override {
    TraceLine(pc, "exit " + std::to_string(code));
    trace_.close();
    frameList_.close();
    if (progress_) std::fputc('\n', stderr);
  }

  const std::string& error() const { return error_; }

 private:
  void TraceLine(Pc& pc, const std::string& event) {
    if (trace_.is_open()) trace_ << FormatMs(pc.clock->Now()) << ' ' << event << '\n';
  }

  void Frame(const Vga& vga, PcTime at) {
    const std::uint64_t candidate = candidates_++;
    if (options_.frames == FrameFormat::kNone || candidate % options_.every != 0) return;
    char name[32];
    const std::size_t index = framesWritten_++;
    frameList_ << index << ' ' << FormatMs(at) << ' ' << ModeName(vga.mode) << '\n';
    if (options_.frames == FrameFormat::kRaw) {
      std::snprintf(name, sizeof name, "%06zu.raw", index);
      WriteRaw(vga, options_.outDir / "frames" / name);
    } else {
      std::snprintf(name, sizeof name, "%06zu.png", index);
      RenderFramePicture(vga, refresh_, picture_);
      std::string error;
      if (!WriteIndexedPng(options_.outDir / "frames" / name, picture_.width, picture_.height,
                           picture_.pixels.data(), vga.dac.entries, error) &&
          error_.empty()) {
        error_ = error;
      }
    }
  }

  void WriteRaw(const Vga& vga, const std::filesystem::path& path) {
    const std::size_t bytes = WriteRawFrame(vga, raw_);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(raw_.data()), static_cast<std::streamsize>(bytes));
    if (!out && error_.empty()) error_ = "cannot write " + path.string();
  }

  const CaptureOptions& options_;
  OfflineOutput* music_;
  PcTime stopAt_;
  PcTime keyAt_;
  bool progress_;
  PcTime nextProgress_{};
  std::ofstream trace_;
  std::ofstream frameList_;
  std::uint64_t refresh_ = 0;
  std::uint64_t candidates_ = 0;
  std::size_t framesWritten_ = 0;
  FramePicture picture_{};
  std::array<std::uint8_t, kRawGraphicsFrameBytes> raw_{};
  std::string error_;
};

}  // namespace

namespace {

constexpr CommandLineProgram kCaptureProgram{
    .name = "velquint-capture",
    .synopsis = "--out DIR [OPTION]...",
    .summary =
        "Runs the demo on a virtual clock, much faster than real time, and records it in DIR.",
    .version = kVelquintVersion,
};

// The longest time a capture takes: about 30 years of virtual time.
constexpr std::int64_t kLongestMs = 1'000'000'000'000;

bool TakeMs(std::string_view value, std::int64_t& ms) {
  return ParseWholeNumber(value, ms) && ms >= 0 && ms <= kLongestMs;
}

template <typename Enum, std::size_t n>
bool TakeName(std::string_view value, const std::array<std::pair<std::string_view, Enum>, n>& names,
              Enum& chosen) {
  for (const auto& [name, e] : names) {
    if (name == value) {
      chosen = e;
      return true;
    }
  }
  return false;
}

constexpr std::array<std::pair<std::string_view, FrameFormat>, 3> kFrameFormats{
    {{"png", FrameFormat::kPng}, {"raw", FrameFormat::kRaw}, {"none", FrameFormat::kNone}}};
constexpr std::array<std::pair<std::string_view, FrameTiming>, 2> kFrameTimings{
    {{"refresh", FrameTiming::kRefresh}, {"wait", FrameTiming::kWait}}};

// The capture's options, filling `o`; the usage text is made from the same table.
std::vector<CommandLineOption> CaptureOptionTable(CaptureOptions& o, bool& haveOut) {
  return {
      {"out", "DIR", "the folder to write to (required)",
       [&](std::string_view v) {
         o.outDir = std::filesystem::path(v);
         haveOut = true;
         return !v.empty();
       }},
      {"seed", "N", "fix the random generator (default: the time of day)",
       [&](std::string_view v) { return ParseWholeNumber(v, o.seed.emplace()); }},
      {"key-after-passes", "N", "press a key before the key check of rain pass N",
       [&](std::string_view v) {
         return ParseWholeNumber(v, o.keyAfterPasses.emplace()) && *o.keyAfterPasses >= 1;
       }},
      {"key-at", "MS", "press a key at virtual time MS",
       [&](std::string_view v) { return TakeMs(v, o.keyAtMs.emplace()); }},
      {"stop-at", "MS", "end the run at virtual time MS, exit code 124 (default 120000)",
       [&](std::string_view v) { return TakeMs(v, o.stopAtMs); }},
      {"frames", "png|raw|none", "frame files in DIR/frames/ (default png)",
       [&](std::string_view v) { return TakeName(v, kFrameFormats, o.frames); }},
      {"frames-on", "refresh|wait", "a frame at every refresh (default) or at every wait",
       [&](std::string_view v) { return TakeName(v, kFrameTimings, o.framesOn); }},
      {"every", "N", "keep every Nth frame",
       [&](std::string_view v) { return ParseWholeNumber(v, o.every) && o.every >= 1; }},
      {"trace", "", "write DIR/trace.txt, a line per wait, pass, mode and the exit",
       [&](std::string_view) { return o.trace = true; }},
      {"wav", "", "write DIR/music.wav, the music as mixed",
       [&](std::string_view) { return o.wav = true; }},
      {"video", "FILE", "encode the frames and the music into FILE with ffmpeg",
       [&](std::string_view v) {
         o.video = std::filesystem::path(v);
         return !v.empty();
       }},
  };
}

}  // namespace

std::variant<CaptureOptions, int> ParseCaptureOptions(std::span<const std::string_view> args,
                                                      std::ostream& out, std::ostream& err) {
  CaptureOptions options;
  bool haveOut = false;
  const auto table = CaptureOptionTable(options, haveOut);
  const ParsedCommandLine parsed = ParseCommandLine(kCaptureProgram, table, args, out, err);
  if (parsed.exitCode) return *parsed.exitCode;
  const auto refuse = [&](std::string_view message) {
    return ReportUsageError(kCaptureProgram, table, message, err);
  };
  if (!haveOut) return refuse("--out DIR is required");
  if (options.keyAfterPasses && options.keyAtMs) {
    return refuse("--key-after-passes and --key-at cannot be used together");
  }
  if (options.video && (options.frames != FrameFormat::kPng ||
                        options.framesOn != FrameTiming::kRefresh || options.every != 1)) {
    return refuse("--video needs the PNG frames of every refresh");
  }
  std::string error;
  if (!PrepareCaptureFolder(options, error)) return refuse(error);
  return options;
}

bool PrepareCaptureFolder(const CaptureOptions& options, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  if (ec || !std::filesystem::is_directory(options.outDir) ||
      access(options.outDir.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write to '" + options.outDir.string() + "'";
    return false;
  }
  if (options.frames != FrameFormat::kNone) {
    std::filesystem::create_directories(options.outDir / "frames", ec);
    if (ec) {
      error = "cannot create '" + (options.outDir / "frames").string() + "'";
      return false;
    }
  }
  return true;
}

int RunCapture(const CaptureOptions& options, ModulePlayer& player, OfflineOutput* music) {
  Pc pc;
  pc.fileFolders = SongFolders();
  auto capture = std::make_unique<Capture>(options, music);
  pc.display = capture.get();
  pc.input = capture.get();
  pc.observer = capture.get();
  pc.fixedSeed = options.seed;
  const int code = RunDemo(pc, player);
  if (!capture->error().empty()) std::cerr << "velquint-capture: " << capture->error() << '\n';
  return code;
}

}  // namespace velquint
