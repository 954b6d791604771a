// `velquint-capture`: the demo on a virtual clock, recorded into a folder.
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontends/capture/capture.h"
#include "frontends/capture/capture_audio.h"
#include "frontends/capture/capture_files.h"
#include "frontends/capture/capture_folder.h"
#include "frontends/capture/capture_options.h"
#include "frontends/capture/self_check.h"
#include "frontends/capture/video_encoder.h"
#include "frontends/common/platform.h"
#include "frontends/common/standard_descriptors.h"
#include "frontends/common/stop_signals.h"

int main(int argc, char** argv) {
  velquint::OpenClosedStandardDescriptors();
  // Noted, then acted on at the next time point: the files are finished, the codes 128 + signal.
  // A closed terminal or SSH session (SIGHUP) and SIGQUIT end the run as SIGTERM does.
  velquint::InstallStopSignals({SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT});
  // A file-size limit is a full disk found early: the run stops with its files whole.
  velquint::FailWritesPastFileSizeLimit();
  const std::vector<std::string> arguments = velquint::CommandLineArguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin(), arguments.end());
  // Alone on the command line: the reference run in memory, no folder (self_check.h).
  if (args.size() == 1 && args[0] == "--self-check") return velquint::RunSelfCheck(std::cout);
  auto parsed = velquint::ParseCaptureOptions(args, std::cout, std::cerr);
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  // Not an exit code, so the options: nothing here can throw out of main.
  const auto& options = *std::get_if<velquint::CaptureOptions>(&parsed);
  // What the run needs before it starts, refused as a command line is: ffmpeg for a video, then
  // DIR ready and taken for the run (and nothing made when it is refused).
  if (options.video && velquint::FfmpegProgram().empty()) {
    return velquint::RefuseCaptureRun(std::string(velquint::NoFfmpegRefusal()), std::cerr);
  }
  velquint::CaptureFolderLock lock;
  std::string error;
  std::vector<std::string> notes;
  if (options.stillMs) {
    // A still makes no folder: only its own file, and never over another without --force.
    std::error_code ec;
    if (!options.force &&
        std::filesystem::exists(std::filesystem::symlink_status(options.stillPath, ec))) {
      return velquint::RefuseCaptureRun(
          options.stillPath.string() + " exists: choose another name, or add --force to replace it",
          std::cerr);
    }
  } else if (!velquint::PrepareCaptureFolder(options, lock, error, notes)) {
    return velquint::RefuseCaptureRun(error, std::cerr);
  }
  for (const std::string& note : notes) {
    std::cerr << velquint::kCaptureProgramName << ": " << note << '\n';
  }
  velquint::WriteFailure failure;
  velquint::CaptureMusic music(options, failure);
  return velquint::RunCapture(options, music);
}
