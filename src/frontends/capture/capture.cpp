#include "frontends/capture/capture.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "demo/demo_main.h"
#include "frontends/common/frame_picture.h"
#include "frontends/common/png_writer.h"
#include "music/module_player.h"
#include "music/offline_output.h"
#include "pc/pc.h"

namespace velquint {

const char kCaptureUsage[] =
    "usage: velquint-capture --out DIR [--seed N] [--key-after-passes N | --key-at MS]"
    " [--stop-at MS]\n"
    "                        [--frames png|raw|none] [--frames-on refresh|wait] [--every N]"
    " [--trace]\n"
    "                        [--wav] [--video FILE]\n";

namespace {

// The key a script presses: a space.
constexpr std::uint8_t kScriptedKey = ' ';
constexpr PcTime kProgressInterval = Milliseconds(1000);

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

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
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(vga.mode));
    out.write(reinterpret_cast<const char*>(vga.dac.entries.data()), vga.dac.entries.size());
    if (vga.mode == kGraphicsMode) {
      out.write(reinterpret_cast<const char*>(vga.screen.data()), vga.screen.size());
    } else {
      for (const TextCell& cell : vga.text) {
        out.put(static_cast<char>(cell.character));
        out.put(static_cast<char>(cell.attribute));
      }
    }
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
  std::string error_;
};

}  // namespace

std::variant<CaptureOptions, std::string> ParseCaptureOptions(
    std::span<const std::string_view> args) {
  CaptureOptions options;
  bool haveOut = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view option = args[i];
    if (option == "--trace" || option == "--wav") {
      (option == "--trace" ? options.trace : options.wav) = true;
      continue;
    }
    if (option != "--out" && option != "--seed" && option != "--key-after-passes" &&
        option != "--key-at" && option != "--stop-at" && option != "--frames" &&
        option != "--frames-on" && option != "--every" && option != "--video") {
      return "unknown option '" + std::string(option) + "'";
    }
    if (i + 1 == args.size()) return std::string(option) + " needs a value";
    const std::string_view value = args[++i];
    const auto bad = [&] {
      return "bad value '" + std::string(value) + "' for " + std::string(option);
    };
    if (option == "--out") {
      if (value.empty()) return bad();
      options.outDir = std::filesystem::path(value);
      haveOut = true;
    } else if (option == "--seed") {
      std::uint64_t seed = 0;
      if (!ParseNumber(value, seed)) return bad();
      options.seed = seed;
    } else if (option == "--key-after-passes") {
      std::uint32_t passes = 0;
      if (!ParseNumber(value, passes) || passes < 1) return bad();
      options.keyAfterPasses = passes;
    } else if (option == "--key-at" || option == "--stop-at") {
      std::int64_t ms = 0;
      if (!ParseNumber(value, ms) || ms < 0 || ms > 1'000'000'000'000) return bad();
      if (option == "--key-at") {
        options.keyAtMs = ms;
      } else {
        options.stopAtMs = ms;
      }
    } else if (option == "--frames") {
      if (value == "png") {
        options.frames = FrameFormat::kPng;
      } else if (value == "raw") {
        options.frames = FrameFormat::kRaw;
      } else if (value == "none") {
        options.frames = FrameFormat::kNone;
      } else {
        return bad();
      }
    } else if (option == "--frames-on") {
      if (value == "refresh") {
        options.framesOn = FrameTiming::kRefresh;
      } else if (value == "wait") {
        options.framesOn = FrameTiming::kWait;
      } else {
        return bad();
      }
    } else if (option == "--video") {
      if (value.empty()) return bad();
      options.video = std::filesystem::path(value);
    } else if (option == "--every") {
      if (!ParseNumber(value, options.every) || options.every < 1) return bad();
    }
  }
  if (!haveOut) return std::string("--out DIR is required");
  if (options.keyAfterPasses && options.keyAtMs) {
    return std::string("--key-after-passes and --key-at cannot be used together");
  }
  if (options.video && (options.frames != FrameFormat::kPng ||
                        options.framesOn != FrameTiming::kRefresh || options.every != 1)) {
    return std::string("--video needs the PNG frames of every refresh");
  }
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
