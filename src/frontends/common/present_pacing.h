// When the window presents: on a grid of the display's refresh period, planned from the ideal
// times rather than from when a present returned. A present that blocks for the vertical blank
// and one that returns at once (a software rasterizer, or a driver that claims vsync and does not
// wait) then give the same steady rate, and a late present is taken back from the next interval.
#pragma once

#include "pc/pc_time.h"

namespace velquint {

// The refresh period of a display reporting `refreshHz`; one of 60 Hz when it reports none
// (Xvfb reports 0).
PcTime RefreshPeriod(int refreshHz);

// The target time of the next present, after the present due at `target` began at `presentedAt`.
// A present up to half a period late keeps the grid (the next follows one period after its
// target, so the rate catches up); a later one (a stall) drops the missed pictures and starts
// the grid anew at `presentedAt`, so no burst of presents follows.
PcTime NextPresentTarget(PcTime target, PcTime presentedAt, PcTime period);

}  // namespace velquint
