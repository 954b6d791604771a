// The whole run against a recorded expectation, in the manner of faithful source ports: a hash of
// the Screen and the DAC at every wait and every rain pass, with a fixed seed and a scripted key.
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

#include "support/demo_run.h"
#include "support/process.h"

namespace velquint {
namespace {

constexpr std::uint64_t kSeed = 1995;
constexpr std::uint32_t kRainPasses = 3000;  // 20 s of rain: scroller text, bolts, bounces

std::uint64_t Fnv1a(std::uint64_t hash, const std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
  return hash;
}

class HashingObserver : public testing::RecordingObserver {
 public:
  std::vector<std::string> lines;
  void OnWait(Pc& pc, std::uint32_t ms) override {
    Record(pc, "wait " + std::to_string(ms));
    RecordingObserver::OnWait(pc, ms);
  }
  void OnPass(Pc& pc, std::uint32_t pass) override {
    Record(pc, "pass " + std::to_string(pass));
    RecordingObserver::OnPass(pc, pass);
  }

 private:
  void Record(Pc& pc, const std::string& what) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    hash = Fnv1a(hash, pc.vga.screen.data(), pc.vga.screen.size());
    hash = Fnv1a(hash, pc.vga.dac.entries.data(), pc.vga.dac.entries.size());
    char line[96];
    std::snprintf(line, sizeof line, "%.3f %s %016llx", ToMilliseconds(pc.clock->Now()),
                  what.c_str(), static_cast<unsigned long long>(hash));
    lines.push_back(line);
  }
};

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
  HashingObserver observer;
  observer.keyAfterPass = kRainPasses;
  std::ostringstream out;
  SilentPlayer player;
  pc.observer = &observer;
  pc.console.out = &out;
  pc.fixedSeed = kSeed;
  RunDemo(pc, player);

  const std::string path = std::string(VELQUINT_SOURCE_DIR) + "/tests/expected/regression.txt";
  const std::vector<std::string> expected = testing::Lines(testing::ReadFile(path));
  if (std::getenv("VELQUINT_UPDATE_EXPECTED") != nullptr) {
    std::ofstream file(path);
    for (const auto& line : observer.lines) file << line << '\n';
    ASSERT_TRUE(file.flush()) << "cannot write " << path;
    // Never green: a recording made under a fault would pass from then on.
    FAIL() << ChangedLines(expected, observer.lines) << " of " << observer.lines.size()
           << " lines changed in " << path << ": recorded anew: review the diff";
  }
  ASSERT_FALSE(expected.empty()) << "no recording at " << path;
  ASSERT_EQ(observer.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(observer.lines[i], expected[i]) << "first difference at time point " << i;
  }
}

}  // namespace
}  // namespace velquint
