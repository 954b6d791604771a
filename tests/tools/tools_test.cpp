// The tools' command lines: --help and --version, no file made from a bad command line, and a
// file that cannot be written said so with the reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frontends/common/version.h"
#include "support/png_aspect.h"
#include "support/process.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::RunIn;
using testing::ScratchFolder;

// Runs the built programs as child processes in scratch folders and checks their exit codes, what
// they print and the files they leave. Tool turns a program's name into a quoted path under
// VELQUINT_BINARY_DIR; each test appends the arguments as plain text and hands the whole line to
// RunIn. The quotes cover the path alone, so spaces in the appended text still part one argument
// from the next.
std::string Tool(const char* name) {
  // Appended, not "'" + string: g++ 12 at -O3 warns falsely (-Wrestrict) about the latter.
  std::string quoted = (fs::path(VELQUINT_BINARY_DIR) / name).string();
  quoted.insert(0, 1, '\'').push_back('\'');
  return quoted;
}

constexpr const char* kTools[] = {"velquint-compose", "velquint-logo"};

TEST(Tools, HelpAndVersionGoToStandardOutput) {
  ScratchFolder folder;
  for (const char* tool : kTools) {
    SCOPED_TRACE(tool);
    const auto help = RunIn(folder.path(), Tool(tool) + " --help");
    EXPECT_EQ(help.exitCode, 0);
    // A search from the back that may start no later than 0 matches only at the very beginning, so
    // the help has to open with the usage line.
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + tool + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const auto version = RunIn(folder.path(), Tool(tool) + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string(tool) + " " + kVelquintVersion + "\n");
  }
}

TEST(Tools, ABadCommandLineWritesNothingAndEndsWithCode2) {
  const char* const lines[] = {"--out.dat", "-o x.dat",          "--bogus x.dat",
                               "",          "a.dat b.dat c.dat", "--help=x"};
  for (const char* tool : kTools) {
    for (const char* line : lines) {
      SCOPED_TRACE(std::string(tool) + " " + line);
      ScratchFolder folder;
      // The check below counts every entry in the folder, so this one has to go first; remove does
      // not fail when there is nothing to remove.
      fs::remove(folder.path() / "velquint.dat");
      const auto run = RunIn(folder.path(), Tool(tool) + " " + line);
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find(std::string("usage: ") + tool), std::string::npos) << run.err;
      EXPECT_TRUE(fs::is_empty(folder.path())) << "a file was written";
    }
  }
  ScratchFolder folder;
  // A name and a scale are an accepted form (the art test below runs with 1 and 3), so here it is
  // the value 17 alone that has to be refused, with the same code 2.
  const auto scale = RunIn(folder.path(), Tool("velquint-logo") + " logo.png 17");
  EXPECT_EQ(scale.exitCode, 2);
  EXPECT_FALSE(fs::exists(folder.path() / "logo.png"));
}

TEST(Tools, AFileThatCannotBeWrittenIsRefusedWithTheReason) {
  ScratchFolder folder;
  for (const char* tool : kTools) {
    SCOPED_TRACE(tool);
    // The command line itself is well formed, hence code 1 and not 2: only the missing folder
    // makes the run fail.
    const auto run = RunIn(folder.path(), Tool(tool) + " no-such-folder/out");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write no-such-folder/out: No such file or directory"),
              std::string::npos)
        << run.err;
  }
}

TEST(Tools, ArtInTheGraphicsModesPixelsSaysTheirShapeAtAnyScale) {
  const char* const lines[] = {"velquint-logo art.png 1", "velquint-logo art.png 3",
                               "velquint-glyphs art.png", "velquint-glyphs --scale 2 art.png"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    ScratchFolder folder;
    const std::string command(line);
    const auto space = command.find(' ');
    // The second part keeps its leading space, so "velquint-logo art.png 1" becomes the quoted
    // path followed by " art.png 1".
    const auto run =
        RunIn(folder.path(), Tool(command.substr(0, space).c_str()) + command.substr(space));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Six pixels to the unit across and five down make a pixel taller than it is wide: 320x200
    // shown so is 320/6 by 200/5, which is 4:3. Enlarging multiplies both directions alike, so the
    // scale must not change the pair.
    EXPECT_EQ(testing::PngPixelsPerUnit(folder.path() / "art.png"), std::make_pair(6u, 5u));
  }
}

// The Windows programs' icon: every size of the icon theme in one .ico, each entry the very PNG
// drawn for the theme, at the place and of the length its entry says.
TEST(Tools, TheIconToolPacksEverySizeIntoOneIco) {
  ScratchFolder folder;
  const auto run = RunIn(folder.path(), Tool("velquint-icon") + " icons");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string ico = read(folder.path() / "icons" / "velquint.ico");
  // Reads a little-endian number from its highest byte down: 34 12 (hex) gives 0x1234. The cast
  // keeps bytes from 0x80 up from turning negative, and at() throws on a short file instead of
  // reading past its end.
  const auto number = [&](std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
      value = value << 8 | static_cast<unsigned char>(ico.at(at + static_cast<std::size_t>(i)));
    }
    return value;
  };
  // Entry i is compared with sides[i], so the order of the images in the file matters as well as
  // their number.
  const int sides[] = {16, 32, 48, 64, 128, 256};
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(number(0, 2), 0u);
  EXPECT_EQ(number(2, 2), 1u) << "an icon, not a cursor";
  ASSERT_EQ(number(4, 2), std::size(sides));
  for (std::size_t i = 0; i < std::size(sides); ++i) {
    const int side = sides[i];
    SCOPED_TRACE(side);
    const std::size_t entry = 6 + 16 * i;
    // A single byte cannot hold 256, so that side is expected as 0; the smaller ones stand as they
    // are.
    EXPECT_EQ(number(entry, 1), static_cast<std::uint32_t>(side % 256));
    EXPECT_EQ(number(entry + 1, 1), static_cast<std::uint32_t>(side % 256));
    EXPECT_EQ(number(entry + 6, 2), 32u);
    const std::string square = std::to_string(side) + "x" + std::to_string(side);
    const std::string png = read(folder.path() / "icons" / square / "apps" / "velquint.png");
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(number(entry + 8, 4), png.size());
    EXPECT_EQ(ico.substr(number(entry + 12, 4), png.size()), png);
  }
}

}  // namespace
}  // namespace velquint
