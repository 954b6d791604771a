#include "pc/random.h"

#include <chrono>

namespace velquint {

std::uint32_t Random::Next32() {
  state_ += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

std::uint32_t Random::Below(std::uint32_t n) {
  // Multiply-shift: the bias for the small ranges used here is below 1e-7.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Next32()) * n) >> 32);
}

Extended Random::Real() {
  return ScaledByPowerOfTwo(ExtendedFromInteger(Next32()), -32);
}

std::uint64_t SeedFromTimeOfDay() {
  // Where the time of day moves in steps of milliseconds (Windows), the steady clock's finer
  // ticks still tell two calls apart.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
             std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) +
         static_cast<std::uint64_t>(
             std::chrono::duration_cast<std::chrono::nanoseconds>(ticks).count());
}

}  // namespace velquint
