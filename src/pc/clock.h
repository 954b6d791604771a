// The clocks the PC's timeline runs on: the wall clock for the window, a virtual one for
// captures and tests, where every wait takes no real time at all.
#pragma once

#include <chrono>

#include "pc/pc_time.h"

namespace velquint {

class Clock {
 public:
  virtual ~Clock() = default;
  // Time since the machine started.
  virtual PcTime Now() const = 0;
  // Returns at once when `t` has passed already.
  virtual void SleepUntil(PcTime t) = 0;
  // Stops the machine's time until Release, as the Pause key held a PC: the time in between
  // is no one's, so nothing falls behind and catches up afterwards.
  virtual void Hold() {}
  virtual void Release() {}
};

class VirtualClock final : public Clock {
 public:
  PcTime Now() const override { return now_; }
  void SleepUntil(PcTime t) override {
    if (t > now_) now_ = t;
  }

 private:
  PcTime now_{};
};

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  PcTime Now() const override;
  void SleepUntil(PcTime t) override;
  void Hold() override;
  void Release() override;

 private:
  std::chrono::steady_clock::time_point start_;
  bool held_ = false;
  std::chrono::steady_clock::time_point heldAt_{};
};

}  // namespace velquint
