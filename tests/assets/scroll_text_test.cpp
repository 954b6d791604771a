/*
 * Checks the built-in scroll text against a table of runs that must cover it without gap or
 * overlap, from position 1 to its end.
 */
#include "assets/scroll_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velquint {
namespace {

struct TextRun {
  // Both ends are inclusive, so 31 to 39 is nine characters.
  std::size_t first, last;
  std::string content;  // empty: spaces
};

TEST(ScrollText, HoldsItsRunsAtTheirPositions) {
  const TextRun runs[] = {
      {1, 30, ""},    {31, 39, "HI THERE!"},
      {40, 60, ""},   {61, 72, "VELDAR QUINT"},
      {73, 86, ""},   {87, 105, "MADE BY DORVALIN..."},
      {106, 120, ""}, {121, 151, "GREAT MUSIC BY PELTO + SARVONEK"},
      {152, 168, ""}, {169, 210, "THATS ALL, NOW LET THE VELDAR BE HEARD...."},
      {211, 255, ""},
  };
  const ScrollTextString& text = BuiltInScrollText();
  // Position 0 is no part of the runs, which start at 1.
  EXPECT_EQ(text[0], 255);
  std::size_t next = 1;
  for (const TextRun& run : runs) {
    ASSERT_EQ(run.first, next);
    const std::size_t length = run.last - run.first + 1;
    const std::string expected = run.content.empty() ? std::string(length, ' ') : run.content;
    // Catches a slip in the table itself before the text is compared.
    ASSERT_EQ(expected.size(), length) << expected;
    EXPECT_EQ(std::string(text.begin() + static_cast<std::ptrdiff_t>(run.first),
                          text.begin() + static_cast<std::ptrdiff_t>(run.last) + 1),
              expected)
        << "positions " << run.first << ".." << run.last;
    next = run.last + 1;
  }
  // The last run ends at 255, so the size must be 256.
  EXPECT_EQ(next, text.size());
}

}  // namespace
}  // namespace velquint
