// The whole run against a recorded expectation, in the manner of faithful source ports: a hash of
// the Screen and the DAC at every wait and every rain pass, with a fixed seed and a scripted key
// (the reference run, which velquint-capture --self-check checks by its digest).
// A change that moves a single pixel or palette value shows here. To record anew after a
// deliberate change: VELQUINT_UPDATE_EXPECTED=1 build/tests/velquint_demo_tests
// --gtest_filter=Regression.*, which says how many lines changed and fails, then review the diff
// and commit tests/expected/regression.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/capture/self_check.h"
#include "support/demo_run.h"
#include "support/process.h"

namespace velquint {
namespace {

// Lines that differ, position by position, and those only one of the two has.
std::size_t ChangedLines(const std::vector<std::string>& before,
                         const std::vector<std::string>& after) {
  const std::size_t common = std::min(before.size(), after.size());
  std::size_t changed = std::max(before.size(), after.size()) - common;
  for (std::size_t i = 0; i < common; ++i) changed += before[i] != after[i];
  return changed;
}

TEST(Regression, ScreenAndPaletteAtEveryTimePointMatchTheRecording) {
  Pc pc;
  ReferenceObserver observer;
  std::ostringstream out;
  SilentPlayer player;
  pc.observer = &observer;
  pc.console.out = &out;
  pc.fixedSeed = kReferenceSeed;
  RunDemo(pc, player);

  const std::string path = std::string(VELQUINT_SOURCE_DIR) + "/tests/expected/regression.txt";
  const std::vector<std::string> expected = testing::Lines(testing::ReadFile(path));
  if (std::getenv("VELQUINT_UPDATE_EXPECTED") != nullptr) {
    std::ofstream file(path);
    for (const auto& line : observer.lines()) file << line << '\n';
    ASSERT_TRUE(file.flush()) << "cannot write " << path;
    // Never green: a recording made under a fault would pass from then on.
    FAIL() << ChangedLines(expected, observer.lines()) << " of " << observer.lines().size()
           << " lines changed in " << path << ": recorded anew: review the diff";
  }
  ASSERT_FALSE(expected.empty()) << "no recording at " << path;
  ASSERT_EQ(observer.lines().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(observer.lines()[i], expected[i]) << "first difference at time point " << i;
  }
}

}  // namespace
}  // namespace velquint
