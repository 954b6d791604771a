#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontends/capture/capture.h"
#include "music/silent_player.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto parsed = velquint::ParseCaptureOptions(args);
  std::string error;
  if (const auto* message = std::get_if<std::string>(&parsed)) {
    error = *message;
  } else {
    velquint::PrepareCaptureFolder(std::get<velquint::CaptureOptions>(parsed), error);
  }
  if (!error.empty()) {
    std::cerr << "velquint-capture: " << error << '\n' << velquint::kCaptureUsage;
    return velquint::kUsageExitCode;
  }
  velquint::SilentPlayer player;
  return velquint::RunCapture(std::get<velquint::CaptureOptions>(parsed), player);
}
