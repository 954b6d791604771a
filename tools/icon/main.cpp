// velquint-icon DIR: the program's icon at every size of the icon theme, as
// DIR/<size>x<size>/apps/velquint.png (the layout of share/icons/hicolor).
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "assets/app_icon.h"
#include "frontends/common/command_line.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/version.h"

// Turns one operand, a theme folder, into one PNG for each entry of kAppIconSizes. Parsing comes
// first and may end the run; after that each size gets its folder, then its picture, then its
// file. The first failure returns 1, and files written for earlier sizes stay in place.
int main(int argc, char** argv) {
  using namespace velquint;
  constexpr CommandLineProgram kProgram{
      .name = "velquint-icon",
      .synopsis = "DIR",
      .summary =
          "Draws the program's icon from the logo at every size of the icon theme, "
          "as DIR/<size>x<size>/apps/velquint.png.",
      .version = kVelquintVersion,
      .minOperands = 1,
      .maxOperands = 1,
  };
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = ParseCommandLine(kProgram, {}, args, std::cout, std::cerr);
  // operands[0] is read below only when parsing left exitCode unset.
  if (parsed.exitCode) return *parsed.exitCode;
  for (const int size : kAppIconSizes) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder =
        std::filesystem::path(parsed.operands[0]) / square / "apps";
    // With an error_code, create_directories reports a file system failure here instead of
    // throwing. Folders that already exist are not an error.
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
      std::cerr << "velquint-icon: cannot make " << folder.string() << ": " << made.message()
                << "\n";
      return 1;
    }
    const AppIcon icon = MakeAppIcon(size);
    std::string error;
    if (!WriteArgbPng(folder / "velquint.png", icon.size, icon.size, icon.pixels.data(), error)) {
      std::cerr << "velquint-icon: " << error << "\n";
      return 1;
    }
  }
  return 0;
}
