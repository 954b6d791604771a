/*
 * Checks ParseVelquintOptions, which turns the command line into either options to run with or an
 * exit code to leave with. The tests go through Parse, which catches what would be printed to
 * standard output and standard error. Good command lines must print nothing, bad ones put the
 * usage on standard error, and help and version write to standard output with code 0.
 */
#include "frontends/sdl/window_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontends/common/command_line.h"
#include "frontends/common/version.h"

namespace velquint {
namespace {

struct Parsed {
  // Holds the options when the program should go on, or an exit code when it should stop: 0 after
  // help or version, kUsageExitCode after a bad command line.
  std::variant<VelquintOptions, int> result;
  std::string out;
  std::string err;
};

// Both streams are local to the call, so no text carries over from one command line to the next.
Parsed Parse(const std::vector<std::string_view>& args) {
  std::ostringstream out;
  std::ostringstream err;
  auto result = ParseVelquintOptions(args, out, err);
  return {std::move(result), out.str(), err.str()};
}

TEST(VelquintOptions, EachOptionSetsWhatItNames) {
  struct Case {
    std::vector<std::string_view> args;
    // Empty when no size was asked for, which is not the same as a default size. A scale of N
    // stands for N times 320x240, so 3 gives 960x720 and 51 gives 16320x12240. 51 is the largest
    // allowed, since 52 would be 16640 wide, over the limit of 16384.
    std::optional<PictureSize> size;
    bool fullscreen;
    // Set by --nosound or an unambiguous beginning of it: --nos is enough, while --no would also
    // begin --no-linger.
    bool noSound;
    bool noLinger;
  };
  // clang-format off
  const Case cases[] = {
      {{},                              std::nullopt,             false, false, false},
      {{"--window", "800x500"},         PictureSize{800, 500},    false, false, false},
      {{"--window=1x1"},                PictureSize{1, 1},        false, false, false},
      {{"--window", "16384x16384"},     PictureSize{16384, 16384}, false, false, false},
      {{"--scale", "3"},                PictureSize{960, 720},    false, false, false},
      {{"--scale=51"},                  PictureSize{16320, 12240}, false, false, false},
      {{"--fullscreen", "--nosound"},   std::nullopt,             true,  true,  false},
      {{"--no-linger", "--scale", "2"}, PictureSize{640, 480},    false, false, true},
      {{"--nos"},                       std::nullopt,             false, true,  false},
  };
  // clang-format on
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.args);
    const auto* options = std::get_if<VelquintOptions>(&parsed.result);
    // Stops the test here if parsing was refused, as the checks below would otherwise read through
    // a null pointer.
    ASSERT_NE(options, nullptr) << parsed.err;
    EXPECT_EQ(options->window.size, c.size);
    EXPECT_EQ(options->window.fullscreen, c.fullscreen);
    EXPECT_EQ(options->noSound, c.noSound);
    EXPECT_EQ(options->noLinger, c.noLinger);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, "");
  }
}

TEST(VelquintOptions, TheScalingTheSyncAndRawScreenshotsAreChosen) {
  struct Case {
    std::vector<std::string_view> args;
    // The row without arguments fixes the defaults: sharp scaling, in step with the display. Each
    // other row must leave the settings it does not name at these values.
    WindowScaling scaling;
    PresentSync sync;
    bool raw;
  };
  // clang-format off
  const Case cases[] = {
      {{},                                      WindowScaling::kSharp,   PresentSync::kDisplay, false},
      {{"--scaling", "integer"},                WindowScaling::kInteger, PresentSync::kDisplay, false},
      {{"--scaling=sharp"},                     WindowScaling::kSharp,   PresentSync::kDisplay, false},
      {{"--sync", "demo"},                      WindowScaling::kSharp,   PresentSync::kDemo,    false},
      {{"--sync=display", "--raw-screenshots"}, WindowScaling::kSharp,   PresentSync::kDisplay, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.args);
    const auto* options = std::get_if<VelquintOptions>(&parsed.result);
    ASSERT_NE(options, nullptr) << parsed.err;
    EXPECT_EQ(options->window.scaling, c.scaling);
    EXPECT_EQ(options->window.sync, c.sync);
    EXPECT_EQ(options->window.rawScreenshots, c.raw);
  }
}

TEST(VelquintOptions, ABadCommandLineIsRefusedWithTheUsageOnStandardError) {
  // Sizes need exactly two whole numbers from 1 to 16384, with no sign or leading space. --scale
  // and --window both set the size, so giving both is refused even though each is valid alone.
  // Switches take no value, options that need one cannot go without, and a bare file name is
  // refused as well.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--window", "800"},
      {"--window", "800x"},
      {"--window", "x600"},
      {"--window", "0x600"},
      {"--window", "800x-600"},
      {"--window", "16385x600"},
      {"--window", "800x600x2"},
      {"--window", " 800x600"},
      {"--scale", "0"},
      {"--scale", "52"},
      {"--scale", "2.5"},
      {"--scale"},
      {"--scale", "2", "--window", "800x600"},
      {"--bogus"},
      {"--fullscreen=yes"},
      {"--scaling", "smooth"},
      {"--scaling"},
      {"--sync", "70"},
      {"--raw-screenshots=yes"},
      {"velquint.dat"},
      {"-x"},
  };
  for (const auto& args : cases) {
    // Joins the arguments into one line for the trace, so a failure names the command line it came
    // from.
    std::string line;
    for (std::string_view arg : args) line += std::string(arg) + ' ';
    SCOPED_TRACE(line);
    const Parsed parsed = Parse(args);
    ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
    EXPECT_EQ(std::get<int>(parsed.result), kUsageExitCode);
    EXPECT_EQ(parsed.out, "");
    EXPECT_NE(parsed.err.find("usage: velquint "), std::string::npos) << parsed.err;
  }
}

TEST(VelquintOptions, HelpAndVersionGoToStandardOutputWithCode0) {
  const Parsed help = Parse({"--help"});
  ASSERT_TRUE(std::holds_alternative<int>(help.result));
  EXPECT_EQ(std::get<int>(help.result), 0);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // help begins with the usage line.
  EXPECT_EQ(help.out.rfind("usage: velquint [OPTION]...\n", 0), 0u) << help.out;
  for (const char* option : {"--fullscreen", "--window WxH", "--scale N", "--nosound",
                             "--no-linger", "--scaling sharp|integer", "--sync display|demo",
                             "--raw-screenshots", "F1", "--help", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Parsed version = Parse({"--version"});
  // If parsing had given options instead of a code, std::get would throw and the test would fail.
  EXPECT_EQ(std::get<int>(version.result), 0);
  EXPECT_EQ(version.out, std::string("velquint ") + kVelquintVersion + "\n");
  // Joined, the two texts are empty only if both are.
  EXPECT_EQ(help.err + version.err, "");
}

}  // namespace
}  // namespace velquint
