// The capture's command line: one table gives the parser and the usage, then the checks of the
// options that go together or not.
#include "frontends/capture/capture_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/capture/capture_files.h"
#include "frontends/capture/video_formats.h"
#include "frontends/common/command_line.h"
#include "frontends/common/platform.h"
#include "frontends/common/version.h"
#include "music/audio_output.h"
#include "pc/pc.h"
#include "pc/vga.h"

namespace velquint {
namespace {

// The parser lets one operand through for any run; Conflict then refuses it unless --still was
// given.
constexpr CommandLineProgram kCaptureProgram{
    .name = kCaptureProgramName,
    .synopsis = "--out DIR [OPTION]... | --still MS FILE.png [OPTION]...",
    .summary =
        "Runs the demo on a virtual clock, much faster than real time, and records it in DIR.",
    .version = kVelquintVersion,
    .minOperands = 0,
    .maxOperands = 1,  // a still's FILE.png
};

// The longest time a capture takes: about 30 years of virtual time.
constexpr std::int64_t kLongestMs = 1'000'000'000'000;
constexpr std::uint32_t kMostFps = 240;
constexpr int kSmallestVideoSide = 16;
// Within what every video's encoder takes (x264 no side past 16384, ffmpeg no picture of
// 16384x16384), and a frame within the 256 MB the feed holds for ffmpeg.
constexpr int kLargestVideoSide = 8192;
// A scripted run's length beyond its key: the title cards before the rain and the shutdown
// after the key take about 21 s; this bounds them generously.
constexpr std::int64_t kScriptedRunMarginMs = 60000;
constexpr std::int64_t kMsPerSecond = 1000;

// A loudness to turn the video's sound to: -70 (the gate below which nothing counts) to 0 LUFS.
constexpr double kQuietestTargetLufs = -70;
// The whole text must be the number, so "-14x" is refused because parsing ends before the x. Both
// bounds are included, and a NaN fails the comparisons. `lufs` may have been written even when the
// result is false.
bool TakeLufs(std::string_view value, double& lufs) {
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), lufs);
  return ec == std::errc() && end == value.data() + value.size() && lufs >= kQuietestTargetLufs &&
         lufs <= 0;
}

// Zero is a valid time. The upper limit also leaves ample room in 64 bits for the margins added to
// such times later.
bool TakeMs(std::string_view value, std::int64_t& ms) {
  return ParseWholeNumber(value, ms) && ms >= 0 && ms <= kLongestMs;
}

// The option table's help spells these names out a second time, so a name added here must be added
// there too.
constexpr std::array<std::pair<std::string_view, FrameFormat>, 3> kFrameFormats{
    {{"png", FrameFormat::kPng}, {"raw", FrameFormat::kRaw}, {"none", FrameFormat::kNone}}};
constexpr std::array<std::pair<std::string_view, FrameTiming>, 2> kFrameTimings{
    {{"refresh", FrameTiming::kRefresh}, {"wait", FrameTiming::kWait}}};

// "960x720" (even sides, as 4:2:0 video needs) or "native".
bool TakeVideoSize(std::string_view value, VideoSize& size) {
  // The screen's own size skips the limits below, which apply to sizes given as numbers.
  if (value == "native") {
    size = {true, {kScreenWidth, kScreenHeight}};
    return true;
  }
  // The test for a missing x must come before the second substr: npos + 1 wraps to 0, and "960"
  // would then be read as the height too.
  const auto x = value.find('x');
  int width = 0;
  int height = 0;
  if (x == std::string_view::npos || !ParseWholeNumber(value.substr(0, x), width) ||
      !ParseWholeNumber(value.substr(x + 1), height)) {
    return false;
  }
  const auto fits = [](int side) {
    return side >= kSmallestVideoSide && side <= kLargestVideoSide && side % 2 == 0;
  };
  // Stored before it is checked, so only the result tells whether it is usable: 1280x720 passes,
  // 1279x720 fails as odd and 8194x720 as too large.
  size = {false, {width, height}};
  return fits(width) && fits(height);
}

// What the options were given as, beyond their values.
struct Given {
  // A default cannot be told from the same value typed by the user: --fps 70 leaves the options as
  // they were, yet must still be refused beside --still. Options held as std::optional need no
  // flag here.
  bool out = false;
  bool frames = false;
  bool fps = false;
  bool size = false;
  bool framesOn = false;
  bool every = false;
  bool selfCheck = false;  // main() runs it when it is alone
};

// The lines of the help that the table of video formats makes.
struct VideoHelp {
  std::string video = "encode the frames and the music into FILE with ffmpeg " + VideoNamesHelp();
  std::string lossless = LosslessHelp(false);
  std::string archive = LosslessHelp(true);
};

// The capture's options, filling `o`; the usage text is made from the same table.
std::vector<CommandLineOption> CaptureOptionTable(CaptureOptions& o, Given& given,
                                                  const VideoHelp& help) {
  // The setters keep references to `o` and `given`, so both must outlive the table. Each returns
  // whether its value is acceptable; those with no value return the true they have just assigned.
  // An optional is emplaced before its text is parsed, so after a refused value it is set but
  // means nothing.
  return {
      {"out", "DIR", "the folder to write to (required)",
       [&](std::string_view v) {
         o.outDir = PathFromUtf8(v);
         given.out = true;
         return !v.empty();
       }},
      {"force", "", "remove an earlier capture's files from DIR; replace an existing video",
       [&](std::string_view) { return o.force = true; }},
      {"seed", "N", "fix the random generator (default: the time of day)",
       [&](std::string_view v) { return ParseWholeNumber(v, o.seed.emplace()); }},
      {"key-after-passes", "N", "press a key before the key check of rain pass N",
       [&](std::string_view v) {
         return ParseWholeNumber(v, o.keyAfterPasses.emplace()) && *o.keyAfterPasses >= 1;
       }},
      {"key-at", "MS", "press a key at virtual time MS",
       [&](std::string_view v) { return TakeMs(v, o.keyAtMs.emplace()); }},
      {"stop-at", "MS",
       "end the run at virtual time MS, exit code 124 (default 120000 without a key)",
       [&](std::string_view v) { return TakeMs(v, o.stopAtMs.emplace()); }},
      {"frames", "png|raw|none", "frame files in DIR/frames/ (default png; none with --video)",
       [&](std::string_view v) {
         // Read twice later: a still refuses the option, and a video writes frame files only when
         // this is set.
         given.frames = true;
         return TakeName(v, kFrameFormats, o.frames);
       }},
      {"frames-on", "refresh|wait", "a frame at every refresh (default) or at every wait",
       [&](std::string_view v) {
         given.framesOn = true;
         return TakeName(v, kFrameTimings, o.framesOn);
       }},
      {"every", "N", "keep every Nth frame file",
       [&](std::string_view v) {
         given.every = true;
         return ParseWholeNumber(v, o.every) && o.every >= 1;
       }},
      {"fps", "N", "frames a second of virtual time (default 70, the refresh; 60 for the web)",
       [&](std::string_view v) {
         given.fps = true;
         return ParseWholeNumber(v, o.fps) && o.fps >= 1 && o.fps <= kMostFps;
       }},
      {"blend", "",
       "each frame the time-weighted mix of the refreshes shown during it, in linear light",
       [&](std::string_view) { return o.blend = true; }},
      {"trace", "", "write DIR/trace.txt, a line per wait, pass, mode and the exit",
       [&](std::string_view) { return o.trace = true; }},
      {"wav", "", "write DIR/music.wav, the music as mixed",
       [&](std::string_view) { return o.wav = true; }},
      {"video", "FILE", help.video,
       [&](std::string_view v) {
         o.video = PathFromUtf8(v);
         return !v.empty();
       }},
      {"size", "WxH|native", "the video's size (default 960x720; native: 320x200 at 4:3)",
       [&](std::string_view v) {
         // Lets Conflict refuse --size without --video even when the size typed is the default
         // one.
         given.size = true;
         return TakeVideoSize(v, o.videoSize);
       }},
      {"lossless", "", help.lossless, [&](std::string_view) { return o.lossless = true; }},
      {"archive", "", help.archive, [&](std::string_view) { return o.archive = true; }},
      {"crf", "N", "the H.264 quality, 0 (lossless) to 51 (default 18; lossy videos only)",
       [&](std::string_view v) {
         return ParseWholeNumber(v, o.crf.emplace()) && *o.crf >= 0 && *o.crf <= kMostCrf;
       }},
      {"preset", "NAME",
       "x264's preset, ultrafast to placebo (default ultrafast; lossy videos only)",
       [&](std::string_view v) { return IsX264Preset(v) && (o.preset = std::string(v), true); }},
      {"still", "MS",
       "write the picture shown at virtual time MS to FILE.png, then end (no DIR, no --out)",
       [&](std::string_view v) { return TakeMs(v, o.stillMs.emplace()); }},
      {"loudness", "LUFS",
       "turn the video's sound by one gain to LUFS (-14 for video sites), never past -1 dBTP",
       [&](std::string_view v) { return TakeLufs(v, o.loudnessLufs.emplace()); }},
      {"hold", "MS", "keep the last screen in the recording for MS more ms after the demo's exit",
       [&](std::string_view v) { return TakeMs(v, o.holdMs); }},
      {"quiet", "", "no progress on standard error",
       [&](std::string_view) { return o.quiet = true; }},
      {"no-sound-card", "", "run on a PC without a sound card: the demo ends, as it did in 1995",
       [&](std::string_view) { return o.noSoundCard = true; }},
      {"self-check", "",
       "alone: play the reference run in memory, say if its frames and sound are as recorded",
       [&](std::string_view) { return given.selfCheck = true; }},
  };
}

// The latest virtual time the run can reach, for the checks made before it starts.
std::int64_t LongestRunMs(const CaptureOptions& o) {
  // An explicit or default stop bounds the run exactly. Without one, a key must be set: the only
  // other case is a still without --stop-at, and StillConflict has refused --wav with a still
  // before this is called. That is what makes the last dereference valid. The time --hold adds is
  // not counted.
  if (const auto stop = StopMs(o)) return *stop;
  if (o.keyAtMs) return *o.keyAtMs + kScriptedRunMarginMs;
  // Multiplied before it is divided, so that passes short of a whole second still count.
  return static_cast<std::int64_t>(*o.keyAfterPasses) * kMsPerSecond / kRainPassesPerSecond +
         kScriptedRunMarginMs;
}

// Why a still cannot be taken with the other options, or "".
std::string StillConflict(const CaptureOptions& o, const Given& given) {
  // The first match is the one named, so with several conflicts the order here decides the
  // message. Most are refused for being present, but --hold by its value: --hold 0 passes.
  const char* other = given.out        ? "--out"
                      : o.video        ? "--video"
                      : given.frames   ? "--frames"
                      : given.framesOn ? "--frames-on"
                      : given.every    ? "--every"
                      : given.fps      ? "--fps"
                      : o.trace        ? "--trace"
                      : o.wav          ? "--wav"
                      : o.holdMs > 0   ? "--hold"
                      : o.blend        ? "--blend"
                                       : nullptr;
  if (other != nullptr) {
    return std::string("--still writes one picture and no folder: it cannot be used with ") + other;
  }
  if (o.stillPath.empty()) return "--still MS FILE.png: name the picture's file";
  // Equal times are refused too: --still 500 needs a --stop-at of 501 or later.
  if (o.stopAtMs && *o.stopAtMs <= *o.stillMs) {
    return "--still " + std::to_string(*o.stillMs) + " is not before --stop-at " +
           std::to_string(*o.stopAtMs);
  }
  return {};
}

// Why options that were each taken cannot go together, or "".
std::string Conflict(const CaptureOptions& o, const Given& given) {
  // Returns the first conflict found, and later checks lean on earlier ones. This one refuses even
  // a lone --self-check, so the parser never yields options for it.
  if (given.selfCheck) return "--self-check takes no other option";
  // With a still, StillConflict has already refused --out and asked for the file. Without one, a
  // stray argument is reported before a missing --out.
  if (o.stillMs) {
    if (const std::string conflict = StillConflict(o, given); !conflict.empty()) return conflict;
  } else if (!o.stillPath.empty()) {
    return "unexpected argument '" + o.stillPath.string() + "' (a file is named only with --still)";
  } else if (!given.out) {
    return "--out DIR is required";
  }
  if (o.keyAfterPasses && o.keyAtMs) {
    return "--key-after-passes and --key-at cannot be used together";
  }
  // A key at the very time of the stop counts as too late: --key-at 5000 needs --stop-at 5001 or
  // more. A key set by passes is not compared with the stop.
  if (o.keyAtMs && o.stopAtMs && *o.keyAtMs >= *o.stopAtMs) {
    return "--key-at " + std::to_string(*o.keyAtMs) + " is not before --stop-at " +
           std::to_string(*o.stopAtMs) + ": the key would never be pressed";
  }
  if (o.blend && o.framesOn == FrameTiming::kWait) {
    return "--blend mixes the refreshes: it cannot be used with --frames-on wait";
  }
  if (o.blend && o.frames == FrameFormat::kRaw) {
    return "--blend mixes colours, which raw frames (palette indexes) cannot hold: use --frames "
           "png";
  }
  // Tests the flag, not the value, because `fps` holds a number even when the option was not
  // given.
  if (given.fps && o.framesOn == FrameTiming::kWait) {
    return "--fps sets the frames of the refresh: it cannot be used with --frames-on wait";
  }
  if (o.video) {
    if (o.framesOn == FrameTiming::kWait) {
      return "--video takes the frames of the refresh: it cannot be used with --frames-on wait";
    }
    // Tests the value, so --every 1, which drops nothing, is allowed with a video, though a still
    // refuses it.
    if (o.every != 1) {
      return "--video takes every frame: it cannot be used with --every (use --fps for fewer)";
    }
    if (o.lossless && o.archive) {
      return "--archive is lossless already: it cannot be used with --lossless";
    }
    // Ensures that the same lookup at the end of ParseCaptureOptions finds a format for a lossless
    // video. A lossy video's name is not checked here; VideoRefusal does that when the folder is
    // prepared.
    if ((o.lossless || o.archive) && FindVideoFormat(*o.video, true, o.archive) == nullptr) {
      return LosslessNameRefusal(o.archive);
    }
    if ((o.lossless || o.archive) && (o.crf || o.preset)) {
      return std::string(o.crf ? "--crf" : "--preset") +
             " sets the H.264 encoder of the lossy video: it cannot be used with " +
             (o.archive ? "--archive" : "--lossless");
    }
  } else if (given.size || o.lossless || o.archive || o.crf || o.preset || o.loudnessLufs) {
    // The last arm stands for whatever the others did not match, so an option added to the
    // condition above needs an arm of its own, or it would be reported as --loudness.
    return std::string(given.size   ? "--size"
                       : o.lossless ? "--lossless"
                       : o.archive  ? "--archive"
                       : o.crf      ? "--crf"
                       : o.preset   ? "--preset"
                                    : "--loudness") +
           " is for --video";
  }
  if (o.wav) {
    // Bytes are milliseconds times rate times frame size, over 1000. Worked out in floating point,
    // the product cannot wrap round and slip under the limit, however long the run.
    const auto bytes = static_cast<long double>(LongestRunMs(o)) * kDemoAudioFormat.rateHz *
                       kDemoAudioFormat.BytesPerFrame() / kMsPerSecond;
    if (bytes > static_cast<long double>(kWavDataLimit)) {
      return "--wav: a run of up to " + std::to_string(LongestRunMs(o)) +
             " ms has more music than the 4 GB a WAV file can hold (about 13 hours): stop it "
             "sooner with --stop-at";
    }
  }
  return {};
}

}  // namespace

// Nothing returned means that no stop time is set: the key or the still has to end the run. An
// explicit --stop-at wins in every case, and the default applies only when there is no key, no
// still and no stop, so that such a run ends at all.
std::optional<std::int64_t> StopMs(const CaptureOptions& options) {
  // A still ends the run itself.
  if (options.stopAtMs || options.stillMs) return options.stopAtMs;
  if (options.keyAtMs || options.keyAfterPasses) return std::nullopt;
  return kDefaultStopMs;
}

// Gives either options that passed every check here or the exit code to end with. The table fills
// `options` while parsing; Conflict then judges them as typed, and only after that are the values
// that follow from others set.
std::variant<CaptureOptions, int> ParseCaptureOptions(std::span<const std::string_view> args,
                                                      std::ostream& out, std::ostream& err) {
  CaptureOptions options;
  Given given;
  const VideoHelp help;
  const auto table = CaptureOptionTable(options, given, help);
  const ParsedCommandLine parsed = ParseCommandLine(kCaptureProgram, table, args, out, err);
  // The options may be only partly filled at this point, so they are dropped.
  if (parsed.exitCode) return *parsed.exitCode;
  if (!parsed.operands.empty()) options.stillPath = parsed.operands.front();
  if (const std::string conflict = Conflict(options, given); !conflict.empty()) {
    return ReportUsageError(kCaptureProgram, table, conflict, err);
  }
  // A still is its one picture; a video needs no frame files: they are written only when asked
  // for.
  if (options.stillMs) options.frames = FrameFormat::kNone;
  // --video alone writes no frame files, while --video with --frames png writes both.
  if (options.video && !given.frames) options.frames = FrameFormat::kNone;
  if (options.video) {
    // May be null for a lossy video whose name fits no format, so users of it test for that, as
    // VideoRefusal does.
    options.videoFormat =
        FindVideoFormat(*options.video, options.lossless || options.archive, options.archive);
  }
  return options;
}

// For a refusal found outside the parser, reported with the same usage text as a parsing error.
// The options and flags exist only because the table's setters must refer to something; no
// argument is parsed, so no setter runs.
int RefuseCaptureRun(std::string_view message, std::ostream& err) {
  CaptureOptions options;
  Given given;
  const VideoHelp help;
  return ReportUsageError(kCaptureProgram, CaptureOptionTable(options, given, help), message, err);
}

}  // namespace velquint
