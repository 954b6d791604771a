// Generated sounds of known loudness: sines and silences, stereo, as interleaved samples of -1..1.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace velquint::testing {

// A part of a signal: `seconds` of a sine of `hz` whose peak is `peakDbfs`, the same in both
// channels, starting at `phase` (radians); a peak of none is silence.
struct TonePart {
  double seconds = 0;
  double hz = 997;
  double peakDbfs = -23;
  double phase = 0;
  bool silent = false;
};

inline std::vector<float> StereoTones(std::uint32_t rateHz, const std::vector<TonePart>& parts) {
  std::vector<float> samples;
  for (const TonePart& part : parts) {
    const auto frames = static_cast<std::size_t>(part.seconds * rateHz);
    const double amplitude = part.silent ? 0 : std::pow(10.0, part.peakDbfs / 20);
    for (std::size_t i = 0; i < frames; ++i) {
      const auto s = static_cast<float>(
          amplitude *
          std::sin(2 * std::numbers::pi * part.hz * static_cast<double>(i) / rateHz + part.phase));
      samples.push_back(s);
      samples.push_back(s);
    }
  }
  return samples;
}

}  // namespace velquint::testing
