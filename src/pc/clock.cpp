#include "pc/clock.h"

#include <thread>

namespace velquint {

PcTime RealClock::Now() const {
  return std::chrono::duration_cast<PcTime>(std::chrono::steady_clock::now() - start_);
}

void RealClock::SleepUntil(PcTime t) {
  std::this_thread::sleep_until(start_ + std::chrono::duration_cast<std::chrono::nanoseconds>(t));
}

}  // namespace velquint
