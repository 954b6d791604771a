/*
 * Turns velquint's command line into a VelquintOptions, or into the code to end with.
 * VelquintOptionTable pairs each option with a handler that writes straight into the caller's
 * options and answers false for a value it refuses. ParseVelquintOptions builds that table over
 * its own locals, hands it to ParseCommandLine and then checks the one rule that spans two
 * options: the window's size may be given once.
 */
#include "frontends/sdl/window_options.h"

#include <vector>

#include "frontends/common/command_line.h"
#include "frontends/common/picture_geometry.h"
#include "frontends/common/version.h"

namespace velquint {
namespace {

constexpr CommandLineProgram kVelquintProgram{
    .name = "velquint",
    .synopsis = "[OPTION]...",
    .summary =
        "Plays the demo VELDAR QUINT in a window, with its music.\n\n"
        "The window's own keys, none of them a key for the demo:\n"
        "  F11, Alt+Enter              fullscreen on and off\n"
        "  Pause                       hold the demo; the next key goes on\n"
        "  Ctrl+F5, PrintScreen        save the picture in the pictures folder\n"
        "  F1                          show these keys in the title\n"
        "Any other key ends the rain scene, as the demo asks.",
    .version = kVelquintVersion,
};

constexpr std::array<std::pair<std::string_view, WindowScaling>, 2> kScalings{
    {{"sharp", WindowScaling::kSharp}, {"integer", WindowScaling::kInteger}}};
constexpr std::array<std::pair<std::string_view, PresentSync>, 2> kSyncs{
    {{"display", PresentSync::kDisplay}, {"demo", PresentSync::kDemo}}};

// Both limits are inclusive: 1 and 16384 pass, 0 and 16385 do not. On false, side may already hold
// the refused number.
bool TakeSide(std::string_view text, int& side) {
  return ParseWholeNumber(text, side) && side >= 1 && side <= kLargestWindowSide;
}

// "WxH", both sides whole numbers.
bool TakeWindowSize(std::string_view text, std::optional<PictureSize>& size) {
  const auto x = text.find('x');
  PictureSize taken{};
  // The npos test has to come first: x + 1 would wrap round to 0, and "800" alone would be read as
  // 800x800.
  if (x == std::string_view::npos || !TakeSide(text.substr(0, x), taken.width) ||
      !TakeSide(text.substr(x + 1), taken.height)) {
    return false;
  }
  size = taken;
  return true;
}

bool TakeScale(std::string_view text, std::optional<PictureSize>& size) {
  int scale = 0;
  // Dividing the limit, instead of multiplying the scale, keeps a huge number from overflowing.
  // With a 320x240 unit the largest scale is 16384 / 320 = 51, a window of 16320x12240; the height
  // is the shorter side and needs no test.
  if (!ParseWholeNumber(text, scale) || scale < 1 ||
      scale > kLargestWindowSide / kAspectUnit.width) {
    return false;
  }
  size = PictureSize{kAspectUnit.width * scale, kAspectUnit.height * scale};
  return true;
}

// The handlers hold references to o and sizesGiven, so both must outlive the table. A switch's
// handler returns its assignment's value, true, which accepts the option.
std::vector<CommandLineOption> VelquintOptionTable(VelquintOptions& o, int& sizesGiven) {
  return {
      {"fullscreen", "", "open on the whole screen (F11 or Alt+Enter switches back and forth)",
       [&](std::string_view) { return o.window.fullscreen = true; }},
      {"window", "WxH", "open the window at W by H pixels; the picture stays 4:3",
       [&](std::string_view v) {
         // Both size options write the same field, which alone cannot show that a second one
         // replaced the first; hence the count.
         ++sizesGiven;
         return TakeWindowSize(v, o.window.size);
       }},
      {"scale", "N", "open the window at N times 320x240",
       [&](std::string_view v) {
         ++sizesGiven;
         return TakeScale(v, o.window.size);
       }},
      {"scaling", "sharp|integer",
       "sharp: 4:3 at any size (the default); integer: whole multiples, black bars",
       [&](std::string_view v) { return TakeName(v, kScalings, o.window.scaling); }},
      {"sync", "display|demo",
       "present at the display's refresh (the default) or at each of the demo's 70 a second",
       [&](std::string_view v) { return TakeName(v, kSyncs, o.window.sync); }},
      {"raw-screenshots", "", "save each screenshot also as the raw 320x200 (or 720x400) picture",
       [&](std::string_view) { return o.window.rawScreenshots = true; }},
      {"nosound", "", "play silently on purpose (without a sound output it does so anyway)",
       [&](std::string_view) { return o.noSound = true; }},
      {"no-sound-card", "", "run on a PC without a sound card: the demo ends, as it did in 1995",
       [&](std::string_view) { return o.noSoundCard = true; }},
      {"no-linger", "", "end when the demo ends, instead of keeping its last screen up",
       [&](std::string_view) { return o.noLinger = true; }},
  };
}

}  // namespace

std::variant<VelquintOptions, int> ParseVelquintOptions(std::span<const std::string_view> args,
                                                        std::ostream& out, std::ostream& err) {
  VelquintOptions options;
  int sizesGiven = 0;
  const auto table = VelquintOptionTable(options, sizesGiven);
  const ParsedCommandLine parsed = ParseCommandLine(kVelquintProgram, table, args, out, err);
  if (parsed.exitCode) return *parsed.exitCode;
  // "--window 800x600 --scale 2" counts 2 and is refused here, where otherwise the later size
  // would silently win.
  if (sizesGiven > 1) {
    return ReportUsageError(kVelquintProgram, table,
                            "give the window's size once: --window or --scale", err);
  }
  return options;
}

}  // namespace velquint
