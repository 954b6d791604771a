#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontends/capture/capture.h"
#include "frontends/capture/capture_audio.h"
#include "frontends/common/command_line.h"
#include "frontends/common/standard_descriptors.h"

int main(int argc, char** argv) {
  velquint::OpenClosedStandardDescriptors();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto parsed = velquint::ParseCaptureOptions(args, std::cout, std::cerr);
  if (const int* code = std::get_if<int>(&parsed)) return *code;
  const auto& options = std::get<velquint::CaptureOptions>(parsed);
  velquint::CaptureMusic music(options);
  if (!music.error().empty()) {
    std::cerr << "velquint-capture: " << music.error() << '\n';
    return velquint::kUsageExitCode;
  }
  const int code = velquint::RunCapture(options, music.player(), &music.output());
  std::string error;
  if (!music.Finish(error)) {
    std::cerr << "velquint-capture: " << error << '\n';
    return code == 0 ? 1 : code;
  }
  return code;
}
