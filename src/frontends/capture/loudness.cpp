#include "frontends/capture/loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace velquint {
namespace {

// BS.1770's K-weighting as analogue prototypes, made digital for any rate by the bilinear
// transform (the published 48 kHz coefficients are these at 48 kHz): a high shelf of +4 dB
// above about 1.7 kHz (the head's effect), then a high pass at about 38 Hz.
constexpr double kShelfHz = 1681.974450955533;
constexpr double kShelfGainDb = 3.999843853973347;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kShelfBandExponent = 0.4996667741545416;
constexpr double kHighPassHz = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;

// A block's loudness: -0.691 + 10 log10 of its weighted mean square (the offset makes a 1 kHz
// sine read its RMS level).
constexpr double kLoudnessOffset = -0.691;
constexpr double kAbsoluteGateLufs = -70;
constexpr double kIntegratedRelativeGateLu = -10;
constexpr double kRangeRelativeGateLu = -20;
constexpr double kRangeLowPercentile = 0.10;
constexpr double kRangeHighPercentile = 0.95;
constexpr std::size_t kStepsPerBlock = 4;           // 400 ms
constexpr std::size_t kStepsPerShortTerm = 30;      // 3 s
constexpr std::size_t kStepsBetweenShortTerm = 10;  // a window every second
constexpr std::uint32_t kStepsPerSecond = 10;

// The true peak's interpolation: a Hann-windowed sinc of 12 zero crossings each side over the
// finer rate, an odd length so that its middle phase gives the samples themselves.
constexpr int kTapsPerPhase = 12;
constexpr std::size_t kHistory = kTapsPerPhase + 1;

double Loudness(double energy) {
  return kLoudnessOffset + 10 * std::log10(energy);
}
double Energy(double loudness) {
  return std::pow(10.0, (loudness - kLoudnessOffset) / 10);
}

// The mean energy of the blocks at or above `gate` LUFS, or none.
std::optional<double> GatedMean(const std::vector<double>& energies, double gate) {
  const double least = Energy(gate);
  double sum = 0;
  std::size_t count = 0;
  for (const double e : energies) {
    if (e >= least) sum += e, ++count;
  }
  if (count == 0) return std::nullopt;
  return sum / static_cast<double>(count);
}

// The mean energy of each window of `length` steps, one every `hop` steps.
std::vector<double> Windows(const std::vector<double>& steps, std::size_t length, std::size_t hop) {
  std::vector<double> windows;
  for (std::size_t end = length; end <= steps.size(); end += hop) {
    double sum = 0;
    for (std::size_t i = end - length; i < end; ++i) sum += steps[i];
    windows.push_back(sum / static_cast<double>(length));
  }
  return windows;
}

}  // namespace

std::optional<SoundGain> GainTo(const LoudnessFigures& figures, double targetLufs) {
  if (!figures.integratedLufs) return std::nullopt;
  SoundGain gain{targetLufs - *figures.integratedLufs, false};
  if (figures.truePeakDbtp && *figures.truePeakDbtp + gain.db > kMostTruePeakDbtp) {
    gain = {kMostTruePeakDbtp - *figures.truePeakDbtp, true};
  }
  return gain;
}

std::string LoudnessText(const LoudnessFigures& figures, const std::optional<SoundGain>& gain) {
  if (!figures.integratedLufs) return "no loudness (silence)";
  char text[200];
  int n = std::snprintf(text, sizeof text, "%.1f LUFS, range %.1f LU, true peak %.1f dBTP",
                        *figures.integratedLufs, figures.rangeLu, figures.truePeakDbtp.value_or(0));
  if (gain) {
    n += std::snprintf(text + n, sizeof text - n, ", turned by %+.1f dB to %.1f LUFS", gain->db,
                       *figures.integratedLufs + gain->db);
    if (gain->held) {
      std::snprintf(text + n, sizeof text - n, " (held by the true peak at %.0f dBTP)",
                    kMostTruePeakDbtp);
    }
  }
  return text;
}

double GainFactor(double decibels) {
  return std::pow(10.0, decibels / 20);
}

double Decibels(double factor) {
  return 20 * std::log10(factor);
}

double LoudnessMeter::Biquad::Step(double x, std::array<double, 2>& state) const {
  const double v = x - a[1] * state[0] - a[2] * state[1];
  const double y = b[0] * v + b[1] * state[0] + b[2] * state[1];
  state[1] = state[0];
  state[0] = v;
  return y;
}

LoudnessMeter::LoudnessMeter(const AudioFormat& format)
    : format_(format),
      samplesPerStep_((format.rateHz + kStepsPerSecond / 2) / kStepsPerSecond),
      factor_(format.rateHz < 96000    ? 4
              : format.rateHz < 192000 ? 2
                                       : 1) {
  const double rate = format.rateHz;
  double k = std::tan(std::numbers::pi * kShelfHz / rate);
  const double vh = std::pow(10.0, kShelfGainDb / 20);
  const double vb = std::pow(vh, kShelfBandExponent);
  double a0 = 1 + k / kShelfQ + k * k;
  shelf_.b = {(vh + vb * k / kShelfQ + k * k) / a0, 2 * (k * k - vh) / a0,
              (vh - vb * k / kShelfQ + k * k) / a0};
  shelf_.a = {1, 2 * (k * k - 1) / a0, (1 - k / kShelfQ + k * k) / a0};
  k = std::tan(std::numbers::pi * kHighPassHz / rate);
  a0 = 1 + k / kHighPassQ + k * k;
  highPass_.b = {1, -2, 1};
  highPass_.a = {1, 2 * (k * k - 1) / a0, (1 - k / kHighPassQ + k * k) / a0};
  // A low pass at the original rate's half, at `factor_` times the rate, cut into its phases:
  // each gives the signal at one of the points between the samples, half the filter's length
  // back.
  const int taps = kTapsPerPhase * factor_ + 1;
  const double centre = (taps - 1) / 2.0;
  phases_.assign(static_cast<std::size_t>(factor_), {});
  for (int n = 0; n < taps; ++n) {
    const double t = (n - centre) / factor_;
    const double sinc = t == 0 ? 1 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (taps - 1));
    phases_[static_cast<std::size_t>(n % factor_)].push_back(static_cast<float>(sinc * window));
  }
  for (auto& h : history_) h.assign(kHistory, 0.0F);
}

void LoudnessMeter::Add(std::span<const std::uint8_t> bytes) {
  const std::size_t frameBytes = format_.BytesPerFrame();
  const int channels = std::min<int>(format_.channels, kMostChannels);
  std::array<float, kMostChannels> frame{};
  for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    for (int c = 0; c < channels; ++c) {
      if (format_.sixteenBit) {
        std::int16_t s = 0;
        std::copy_n(&bytes[at + static_cast<std::size_t>(c) * 2], 2,
                    reinterpret_cast<std::uint8_t*>(&s));
        frame[static_cast<std::size_t>(c)] = static_cast<float>(s) / 32768.0F;
      } else {
        frame[static_cast<std::size_t>(c)] =
            static_cast<float>(bytes[at + static_cast<std::size_t>(c)] - 128) / 128.0F;
      }
    }
    AddFrame(frame.data());
  }
}

void LoudnessMeter::Add(std::span<const float> samples) {
  const std::size_t channels = format_.channels;
  for (std::size_t at = 0; at + channels <= samples.size(); at += channels) {
    AddFrame(&samples[at]);
  }
}

void LoudnessMeter::AddFrame(const float* frame) {
  const int channels = std::min<int>(format_.channels, kMostChannels);
  historyAt_ = (historyAt_ + 1) % kHistory;
  for (int c = 0; c < channels; ++c) {
    const auto ch = static_cast<std::size_t>(c);
    const double weighted =
        highPass_.Step(shelf_.Step(frame[c], shelfState_[ch]), highPassState_[ch]);
    stepEnergy_ += weighted * weighted;
    Oversample(c, frame[c]);
  }
  if (++stepSamples_ == samplesPerStep_) {
    stepEnergies_.push_back(stepEnergy_ / samplesPerStep_);
    stepEnergy_ = 0;
    stepSamples_ = 0;
  }
}

void LoudnessMeter::Oversample(int channel, float sample) {
  std::vector<float>& history = history_[static_cast<std::size_t>(channel)];
  history[historyAt_] = sample;
  for (const std::vector<float>& phase : phases_) {
    float value = 0;
    // Tap i meets the sample i steps back from the newest.
    for (std::size_t i = 0; i < phase.size(); ++i) {
      value += phase[i] * history[(historyAt_ + kHistory - i) % kHistory];
    }
    peak_ = std::max(peak_, std::abs(value));
  }
}

LoudnessFigures LoudnessMeter::Figures() const {
  LoudnessFigures figures;
  const std::vector<double> blocks = Windows(stepEnergies_, kStepsPerBlock, 1);
  if (const auto above = GatedMean(blocks, kAbsoluteGateLufs)) {
    const double gate = Loudness(*above) + kIntegratedRelativeGateLu;
    if (const auto gated = GatedMean(blocks, std::max(gate, kAbsoluteGateLufs))) {
      figures.integratedLufs = Loudness(*gated);
    }
  }
  std::vector<double> shortTerm =
      Windows(stepEnergies_, kStepsPerShortTerm, kStepsBetweenShortTerm);
  if (const auto above = GatedMean(shortTerm, kAbsoluteGateLufs)) {
    const double gate = std::max(Loudness(*above) + kRangeRelativeGateLu, kAbsoluteGateLufs);
    std::erase_if(shortTerm, [&](double e) { return e < Energy(gate); });
    std::sort(shortTerm.begin(), shortTerm.end());
    const auto at = [&](double share) {
      return shortTerm[static_cast<std::size_t>(
          std::lround(static_cast<double>(shortTerm.size() - 1) * share))];
    };
    figures.rangeLu = Loudness(at(kRangeHighPercentile)) - Loudness(at(kRangeLowPercentile));
  }
  if (peak_ > 0) figures.truePeakDbtp = Decibels(peak_);
  return figures;
}

}  // namespace velquint
