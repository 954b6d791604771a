/*
 * Compares whole progress lines with the text expected, so spacing, rounding and line endings all
 * count. The first test varies the figures and keeps to the log form. The second keeps the figures
 * and varies the form, then adds a closing note.
 */
#include "frontends/capture/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace velquint {
namespace {

// The share stops at 100% but the speed is not capped: 126000 ms in 10 s reads 12.6x. From the
// key's own millisecond on, the share gives way to "the key pressed at".
TEST(ProgressLine, TellsTheShareOfTheRunNeverPast100AndWhereTheKeyIs) {
  struct Case {
    const char* name;
    // In order: the run's milliseconds, the real seconds gone, the frames, the stop's or key's
    // millisecond, whether it is the key's, then the rain passes come and asked for. 30000 ms in
    // 2.4 s is 12.5x, and 30000 of 120000 is 25%.
    ProgressFigures figures;
    const char* line;
  };
  // clang-format off
  const Case cases[] = {
      {"to the stop",
       {30000, 2.4, 2100, 120000, false},
       "velquint-capture: 30.0 s of 120.0 s (25%), 2100 frames, 12.5x real time"},
      {"at the stop",
       {120000, 10, 8400, 120000, false},
       "velquint-capture: 120.0 s of 120.0 s (100%), 8400 frames, 12.0x real time"},
      {"past the stop's time",
       {126000, 10, 8820, 120000, false},
       "velquint-capture: 126.0 s of 120.0 s (100%), 8820 frames, 12.6x real time"},
      {"on the way to the key",
       {10000, 1, 700, 25000, true},
       "velquint-capture: 10.0 s (40% of the way to the key at 25.0 s), 700 frames, 10.0x real time"},
      {"the key's very moment",
       {25000, 2, 1750, 25000, true},
       "velquint-capture: 25.0 s (the key pressed at 25.0 s), 1750 frames, 12.5x real time"},
      {"through the fades and credits after the key",
       {27300, 2.1, 1911, 25000, true},
       "velquint-capture: 27.3 s (the key pressed at 25.0 s), 1911 frames, 13.0x real time"},
      {"a key after a number of passes",
       {16760, 1, 1173, std::nullopt, false, 3, 10},
       "velquint-capture: 16.8 s, rain pass 3 of 10, 1173 frames, 16.8x real time"},
      {"before the first pass has come",
       {2000, 1, 140, std::nullopt, false, 0, 10},
       "velquint-capture: 2.0 s, rain pass 0 of 10, 140 frames, 2.0x real time"},
      {"a stop at 0: no share of nothing",
       {0, 0.5, 0, 0, false},
       "velquint-capture: 0.0 s, 0 frames, 0.0x real time"},
      {"no time gone yet: no speed",
       {0, 0, 0, 120000, false},
       "velquint-capture: 0.0 s of 120.0 s (0%), 0 frames"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgressLine(c.figures, ProgressForm::kLog), std::string(c.line) + '\n');
  }
}

// On a terminal, \r goes back to the line's start and \033[K, after the text, erases what a longer
// earlier line left to its right.
TEST(ProgressLine, IsRewrittenInPlaceOnATerminalAndALineOfItsOwnInALog) {
  struct Case {
    ProgressForm form;
    const char* text;
  };
  const std::string line = "velquint-capture: 1.0 s of 2.0 s (50%), 70 frames";
  const Case cases[] = {
      {ProgressForm::kTerminal, "\r%s\033[K"},
      {ProgressForm::kTerminalLast, "\r%s\033[K\n"},
      {ProgressForm::kLog, "%s\n"},
  };
  // No real time has gone, so the line ends at the frames, with no speed.
  const ProgressFigures figures{1000, 0, 70, 2000, false};
  for (const Case& c : cases) {
    std::string expected = c.text;
    expected.replace(expected.find("%s"), 2, line);
    EXPECT_EQ(ProgressLine(figures, c.form), expected) << c.text;
  }
  // The last line ends with the music's loudness.
  EXPECT_EQ(ProgressLine(figures, ProgressForm::kTerminalLast, "-13.5 LUFS"),
            "\r" + line + "; -13.5 LUFS\033[K\n");
}

}  // namespace
}  // namespace velquint
