// Time on the PC's timeline. Ticks of 1/3,000,000 s hold milliseconds (3,000 ticks) and the
// rain loop's pass of 1/150 s (20,000 ticks) exactly, so virtual runs never drift.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace velquint {

using PcTime = std::chrono::duration<std::int64_t, std::ratio<1, 3'000'000>>;

inline constexpr PcTime kNever{std::numeric_limits<std::int64_t>::max()};

constexpr PcTime Milliseconds(std::int64_t ms) {
  return PcTime{ms * 3'000};
}

// The VGA's refresh rate in both modes (70.086 Hz on the hardware).
inline constexpr std::int64_t kVgaRefreshHz = 70;

// How many refreshes have begun by time `t`.
constexpr std::uint64_t RefreshesAt(PcTime t) {
  return static_cast<std::uint64_t>(t.count() * kVgaRefreshHz / PcTime::period::den);
}

// The time refresh `k` begins: the first tick at or after k/70 s.
constexpr PcTime RefreshTime(std::uint64_t k) {
  const auto den = static_cast<std::uint64_t>(PcTime::period::den);
  return PcTime{static_cast<std::int64_t>((k * den + kVgaRefreshHz - 1) / kVgaRefreshHz)};
}

// Milliseconds as a floating value, for traces and progress lines.
constexpr double ToMilliseconds(PcTime t) {
  return static_cast<double>(t.count()) / 3'000.0;
}

}  // namespace velquint
