/*
 * Checks when the window is to present its next picture, on times that are computed and never
 * slept, so the results are exact. The refresh period and a single planning step are tested
 * directly. The other tests run PresentTimes, a model of the window's loop, with chosen wake-up
 * delays and present durations, and judge the gaps between presents.
 */
#include "frontends/common/present_pacing.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velquint {
namespace {

constexpr PcTime kPeriod = PcTime{50'000};  // 60 Hz

// There are 3,000 ticks in a millisecond, so 60 Hz gives 3,000,000 / 60 = 50,000 ticks. A fraction
// of a tick is cut off.
PcTime Ms(double ms) {
  return PcTime{static_cast<std::int64_t>(ms * 3'000)};
}

TEST(PresentPacing, PeriodFollowsTheReportedRefreshAndFallsBackTo60Hz) {
  EXPECT_EQ(RefreshPeriod(60), kPeriod);
  EXPECT_EQ(RefreshPeriod(0), kPeriod);  // Xvfb
  EXPECT_EQ(RefreshPeriod(-1), kPeriod);
  EXPECT_EQ(RefreshPeriod(75), PcTime{40'000});
  // 3,000,000 / 144 is 20,833.3, cut to whole ticks.
  EXPECT_EQ(RefreshPeriod(144), PcTime{20'833});
}

// Up to half a period late, the next target is the old target plus a period; beyond that it is the
// present's start plus a period. With the target at 3,000,000, a present at 3,025,000 gives
// 3,050,000, but one at 3,025,001 gives 3,075,001.
TEST(PresentPacing, NextTargetKeepsTheGridUnlessAStallDropsIt) {
  struct Case {
    const char* what;
    PcTime target;
    PcTime presentedAt;
    PcTime next;
  };
  const PcTime t = Ms(1000);
  const Case cases[] = {
      {"on time", t, t, t + kPeriod},
      {"woken 0.3 ms late: taken back from the next interval", t, t + Ms(0.3), t + kPeriod},
      {"late by just half a period: still on the grid", t, t + kPeriod / 2, t + kPeriod},
      {"later: the grid starts anew", t, t + kPeriod / 2 + PcTime{1},
       t + kPeriod / 2 + PcTime{1} + kPeriod},
      {"a stall of a second drops the missed pictures", t, t + Ms(1000), t + Ms(1000) + kPeriod},
      {"first picture of a mode (due at 0)", PcTime{}, t, t + kPeriod},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextPresentTarget(c.target, c.presentedAt, kPeriod), c.next) << c.what;
  }
}

// The window's loop on a simulated clock: sleep until the target, wake `wakeLate(i)` after it,
// present for `presentTakes(i)`, plan the next. Returns when each present began.
std::vector<PcTime> PresentTimes(int count, const std::function<PcTime(int)>& wakeLate,
                                 const std::function<PcTime(int)>& presentTakes) {
  std::vector<PcTime> times;
  PcTime now{};
  PcTime target{};
  for (int i = 0; i < count; ++i) {
    // A present that ran past the target leaves nothing to sleep for, so the next one starts at
    // once.
    now = std::max(now, target) + wakeLate(i);
    times.push_back(now);
    // Taken before the present's duration is added: a present that blocks for 15 ms must not count
    // as 15 ms late.
    const PcTime at = now;
    now += presentTakes(i);
    target = NextPresentTarget(target, at, kPeriod);
  }
  return times;
}

TEST(PresentPacing, SteadyRateWhateverThePresentCostsBelowAPeriod) {
  struct Case {
    const char* what;
    std::function<PcTime(int)> wakeLate;
    std::function<PcTime(int)> presentTakes;
  };
  const Case cases[] = {
      {"returns at once (a software present)", [](int) { return PcTime{}; },
       [](int) { return Ms(0.4); }},
      {"blocks for most of a period (vsync)", [](int) { return PcTime{}; },
       [](int) { return Ms(15); }},
      {"uneven wake-ups of up to 1.5 ms", [](int i) { return Ms(i % 4 * 0.5); },
       [](int i) { return Ms(2 + i % 3); }},
  };
  for (const Case& c : cases) {
    // 601 presents make 600 intervals.
    const auto times = PresentTimes(601, c.wakeLate, c.presentTakes);
    for (std::size_t i = 1; i < times.size(); ++i) {
      const PcTime interval = times[i] - times[i - 1];
      ASSERT_LE(interval, kPeriod + Ms(1.5)) << c.what << ", present " << i;
      ASSERT_GE(interval, kPeriod - Ms(1.5)) << c.what << ", present " << i;
    }
    // No drift: 600 periods later, not 600 late wake-ups later.
    EXPECT_LE(times.back() - times.front(), 600 * kPeriod + Ms(1.5)) << c.what;
  }
}

TEST(PresentPacing, AfterAStallThePictureGoesOutAtOnceAndNoBurstFollows) {
  constexpr int kStalled = 10;
  for (const bool inThePresent : {false, true}) {
    for (const PcTime stall : {kPeriod / 2, Ms(20), Ms(100), Ms(2000)}) {
      const auto times = PresentTimes(
          40, [&](int i) { return !inThePresent && i == kStalled + 1 ? stall : PcTime{}; },
          [&](int i) { return inThePresent && i == kStalled ? stall + Ms(0.4) : Ms(0.4); });
      // A stall inside a present counts from that present's start plus its normal 0.4 ms. A stall
      // before a present is a late wake-up, so it counts from the target one period on.
      const PcTime stallEnds = times[kStalled] + (inThePresent ? Ms(0.4) : kPeriod) + stall;
      const char* where = inThePresent ? "in a present" : "before a present";
      // The picture after the stall goes out as soon as the stall is over and it is due...
      EXPECT_EQ(times[kStalled + 1], std::max(times[kStalled] + kPeriod, stallEnds))
          << where << ", " << ToMilliseconds(stall) << " ms";
      // ...the next one catches up at most to the grid, never in a burst...
      const PcTime catchUp = times[kStalled + 2] - times[kStalled + 1];
      // The lower bound is met by a half-period stall before a present: the picture goes out
      // 25,000 ticks late, still on the grid, and the next follows 25,000 ticks later.
      EXPECT_GE(catchUp, kPeriod / 2) << where << ", " << ToMilliseconds(stall) << " ms";
      EXPECT_LE(catchUp, kPeriod) << where << ", " << ToMilliseconds(stall) << " ms";
      // ...and every later one is a period after the one before.
      for (int i = kStalled + 3; i < 40; ++i) {
        EXPECT_EQ(times[i] - times[i - 1], kPeriod)
            << where << ", " << ToMilliseconds(stall) << " ms, present " << i;
      }
    }
  }
}

TEST(PresentPacing, ShortLatenessIsCaughtUpWithinOneInterval) {
  const PcTime late = Ms(6);
  const auto times = PresentTimes(
      8, [&](int i) { return i == 3 ? late : PcTime{}; }, [](int) { return Ms(0.4); });
  // 6 ms is 18,000 ticks, under half a period, so the grid holds: the intervals are 68,000, then
  // 32,000, then 50,000 again.
  EXPECT_EQ(times[3] - times[2], kPeriod + late);
  EXPECT_EQ(times[4] - times[3], kPeriod - late);
  EXPECT_EQ(times[5] - times[4], kPeriod);
  EXPECT_EQ(times[7], 7 * kPeriod);
}

// A present of 75,000 ticks outlasts the period of 50,000, so the target has already passed when
// it returns and the loop never sleeps.
TEST(PresentPacing, PresentsSlowerThanAPeriodFollowEachOtherAtTheirOwnPace) {
  const auto times = PresentTimes(
      20, [](int) { return PcTime{}; }, [](int) { return Ms(25); });
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], Ms(25)) << i;
}

}  // namespace
}  // namespace velquint
