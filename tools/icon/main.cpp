// velquint-icon DIR: the program's icon at every size of the icon theme, as
// DIR/<size>x<size>/apps/velquint.png (the layout of share/icons/hicolor), and all of them in
// DIR/velquint.ico, the Windows programs' icon.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "assets/app_icon.h"
#include "frontends/common/command_line.h"
#include "frontends/common/png_writer.h"
#include "frontends/common/version.h"

namespace {

// Draws the icon at each size, writes it as a PNG, and packs the same PNGs into one .ico. main
// collects pairs of side and file bytes in the order of kAppIconSizes, and IcoFile keeps that
// order for both entries and images. PutLittleEndian builds the numbers low byte first whatever
// the machine's own order, so 0x1234 in two bytes becomes 34 12. A reported failure ends the run
// with code 1 and leaves the files written before it in place.
void PutLittleEndian(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An .ico of PNG images (as Windows has read them since Vista): the header, one entry per image
// (a side of 256 is written 0), then the images. `pngs` are (side, file bytes).
std::string IcoFile(const std::vector<std::pair<int, std::string>>& pngs) {
  // These sizes have to agree with the bytes put below: 2+2+2 for the header, 1+1+2+2+2+4+4 for an
  // entry. The offsets are worked out from them.
  constexpr std::uint32_t kHeaderBytes = 6;
  constexpr std::uint32_t kEntryBytes = 16;
  constexpr std::uint32_t kIconType = 1;
  constexpr std::uint32_t kPlanes = 1;
  constexpr std::uint32_t kBitsPerPixel = 32;
  std::string bytes;
  PutLittleEndian(bytes, 0, 2);
  PutLittleEndian(bytes, kIconType, 2);
  PutLittleEndian(bytes, static_cast<std::uint32_t>(pngs.size()), 2);
  // Offsets count from the start of the file, and the first image follows the last entry: with six
  // images it starts at 6 + 16 * 6 = 102.
  auto offset = static_cast<std::uint32_t>(kHeaderBytes + kEntryBytes * pngs.size());
  for (const auto& [side, png] : pngs) {
    const auto written = static_cast<std::uint32_t>(side % 256);
    PutLittleEndian(bytes, written, 1);
    PutLittleEndian(bytes, written, 1);
    PutLittleEndian(bytes, 0, 2);  // no palette
    PutLittleEndian(bytes, kPlanes, 2);
    PutLittleEndian(bytes, kBitsPerPixel, 2);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(png.size()), 4);
    PutLittleEndian(bytes, offset, 4);
    offset += static_cast<std::uint32_t>(png.size());
  }
  // Must run in the same order as the loop above, or the offsets would point at the wrong images.
  for (const auto& entry : pngs) bytes += entry.second;
  return bytes;
}

}  // namespace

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
  if (parsed.exitCode) return *parsed.exitCode;
  std::vector<std::pair<int, std::string>> pngs;
  for (const int size : kAppIconSizes) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder =
        std::filesystem::path(parsed.operands[0]) / square / "apps";
    // With an error code the call reports a failure instead of throwing; a folder that already
    // exists is no error, so the tool can run again over its own output.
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
    // The bytes are read back from the finished file, so the .ico carries exactly what the theme
    // folder holds.
    std::ifstream png(folder / "velquint.png", std::ios::binary);
    pngs.emplace_back(size, std::string(std::istreambuf_iterator<char>(png), {}));
  }
  const std::filesystem::path ico = std::filesystem::path(parsed.operands[0]) / "velquint.ico";
  const std::string bytes = IcoFile(pngs);
  std::ofstream out(ico, std::ios::binary);
  // write may leave bytes in the stream's buffer; flushing here brings out a late failure, such as
  // a full disk, while it can still change the exit code.
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
    std::cerr << "velquint-icon: cannot write " << ico.string() << "\n";
    return 1;
  }
  return 0;
}
