// The loudness of a mix as ITU-R BS.1770-4 and EBU R128 measure it: the integrated loudness
// (K-weighted 400 ms blocks every 100 ms, gated at -70 LUFS and 10 LU below the blocks above
// that), the loudness range (EBU Tech 3342: 3 s windows every second, gated at -70 LUFS and 20 LU
// below, from the 10th to the 95th percentile) and the true peak (the samples 4 times
// oversampled below 96 kHz, twice below 192 kHz). Every channel weighs 1, as BS.1770 weighs left
// and right. One thread; the samples are given in order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "music/audio_output.h"

namespace velquint {

struct LoudnessFigures {
  std::optional<double> integratedLufs;  // none when no block passes the gates (silence)
  double rangeLu = 0;
  std::optional<double> truePeakDbtp;  // none when every sample is 0
};

// The highest true peak a gain may bring the sound to: what video sites and EBU R128 ask of a
// file, leaving room for the lossy encoders' overshoot.
inline constexpr double kMostTruePeakDbtp = -1;

// The one gain that brings the sound to a loudness, held lower where the true peak would pass
// kMostTruePeakDbtp.
struct SoundGain {
  double db = 0;
  bool held = false;  // by the true peak: the sound ends quieter than asked
};
// None when the sound has no loudness (silence): it is left as it is.
std::optional<SoundGain> GainTo(const LoudnessFigures& figures, double targetLufs);

// "-13.5 LUFS, range 4.0 LU, true peak -0.3 dBTP", "no loudness (silence)"; with a gain,
// ", turned by -0.5 dB to -14.0 LUFS" and, when held, " (held by the true peak at -1 dBTP)".
std::string LoudnessText(const LoudnessFigures& figures, const std::optional<SoundGain>& gain);

// A gain in decibels as a factor, and back.
double GainFactor(double decibels);
double Decibels(double factor);

class LoudnessMeter {
 public:
  // Up to kMostChannels channels.
  explicit LoudnessMeter(const AudioFormat& format);

  // Samples in `format`'s bytes, whole frames.
  void Add(std::span<const std::uint8_t> bytes);
  // Interleaved samples of -1..1.
  void Add(std::span<const float> samples);

  LoudnessFigures Figures() const;

  static constexpr int kMostChannels = 2;

 private:
  // A second-order section, direct form II.
  struct Biquad {
    std::array<double, 3> b{};
    std::array<double, 3> a{};  // a[0] is 1
    double Step(double x, std::array<double, 2>& state) const;
  };
  void AddFrame(const float* frame);
  // The true peak's interpolation of one channel's newest sample.
  void Oversample(int channel, float sample);

  AudioFormat format_;
  Biquad shelf_;
  Biquad highPass_;
  std::array<std::array<double, 2>, kMostChannels> shelfState_{};
  std::array<std::array<double, 2>, kMostChannels> highPassState_{};
  std::uint32_t samplesPerStep_;  // 100 ms
  std::uint32_t stepSamples_ = 0;
  double stepEnergy_ = 0;             // the K-weighted squares of this 100 ms, all channels summed
  std::vector<double> stepEnergies_;  // each 100 ms's mean square, all channels summed
  // The interpolation filter's taps, phase by phase, and each channel's latest samples.
  int factor_;
  std::vector<std::vector<float>> phases_;
  std::array<std::vector<float>, kMostChannels> history_;
  std::size_t historyAt_ = 0;
  float peak_ = 0;
};

}  // namespace velquint
