// The one random generator of the machine. Our own (SplitMix64), so that a seed gives the same
// sequence with every compiler and standard library.
#pragma once

#include <cstdint>

#include "pc/extended.h"

namespace velquint {

// What the effects draw their random numbers from; tests script it.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform integer in 0..n-1 (0 when n is 0).
  virtual std::uint32_t Below(std::uint32_t n) = 0;
  // A uniform real in [0, 1), a multiple of 2^-32.
  virtual Extended Real() = 0;
};

class Random final : public RandomSource {
 public:
  explicit Random(std::uint64_t seed = 0) : state_(seed) {}
  void Seed(std::uint64_t seed) { state_ = seed; }
  std::uint32_t Below(std::uint32_t n) override;
  Extended Real() override;

 private:
  std::uint32_t Next32();
  std::uint64_t state_;
};

// A seed from the time of day, as a DOS program's Randomize takes it.
std::uint64_t SeedFromTimeOfDay();

}  // namespace velquint
