/*
 * Assembles the scroller's length-prefixed text at compile time from runs of spaces and words, and
 * hands out one shared constant.
 */
#include "assets/scroll_text.h"

#include <string_view>

namespace velquint {
namespace {

struct Run {
  std::size_t spacesBefore;
  std::string_view text;
};

// Each run with its spaces takes 39, 33, 33, 46 and 59 characters; the 45 trailing spaces bring
// that to 255, so a longer text needs fewer spaces elsewhere.
constexpr Run kRuns[] = {
    {30, "HI THERE!"},
    {21, "VELDAR QUINT"},
    {14, "MADE BY DORVALIN..."},
    {15, "GREAT MUSIC BY PELTO + SARVONEK"},
    {17, "THATS ALL, NOW LET THE VELDAR BE HEARD...."},
};
constexpr std::size_t kTrailingSpaces = 45;

constexpr ScrollTextString MakeScrollText() {
  ScrollTextString s{};
  s[0] = static_cast<std::uint8_t>(kScrollTextLength);
  // Index 0 holds the length, so a full text ends with `at` at 256.
  std::size_t at = 1;
  for (const Run& run : kRuns) {
    for (std::size_t i = 0; i < run.spacesBefore; ++i) s[at++] = ' ';
    for (char c : run.text) s[at++] = static_cast<std::uint8_t>(c);
  }
  for (std::size_t i = 0; i < kTrailingSpaces; ++i) s[at++] = ' ';
  // Evaluated at compile time, so a run of the wrong length fails the build here.
  if (at != kScrollTextLength + 1) throw "scroll text runs do not add up to 255 characters";
  return s;
}

constexpr ScrollTextString kScrollText = MakeScrollText();

}  // namespace

const ScrollTextString& BuiltInScrollText() {
  return kScrollText;
}

}  // namespace velquint
