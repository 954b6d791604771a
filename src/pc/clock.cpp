/*
 * Measures machine time from start_ on the steady clock, and leaves held spells out by moving
 * start_ later.
 */
#include "pc/clock.h"

#include <thread>

namespace velquint {

PcTime RealClock::Now() const {
  const auto now = held_ ? heldAt_ : std::chrono::steady_clock::now();
  return std::chrono::duration_cast<PcTime>(now - start_);
}

void RealClock::SleepUntil(PcTime t) {
  std::this_thread::sleep_until(start_ + std::chrono::duration_cast<std::chrono::nanoseconds>(t));
}

void RealClock::Hold() {
  if (held_) return;
  heldAt_ = std::chrono::steady_clock::now();
  held_ = true;
}

void RealClock::Release() {
  if (!held_) return;
  // Held at 5 s and released at 8 s, start_ moves 3 s, so Now goes on from 5 s.
  start_ += std::chrono::steady_clock::now() - heldAt_;
  held_ = false;
}

}  // namespace velquint
