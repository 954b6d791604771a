/*
 * Steps present targets by the refresh period: with 16 ms, a present 8 ms late keeps the grid, one
 * 9 ms late restarts it.
 */
#include "frontends/common/present_pacing.h"

namespace velquint {
namespace {

constexpr int kFallbackRefreshHz = 60;

}  // namespace

PcTime RefreshPeriod(int refreshHz) {
  return Milliseconds(1000) / (refreshHz > 0 ? refreshHz : kFallbackRefreshHz);
}

PcTime NextPresentTarget(PcTime target, PcTime presentedAt, PcTime period) {
  const bool stalled = presentedAt - target > period / 2;
  return (stalled ? presentedAt : target) + period;
}

}  // namespace velquint
