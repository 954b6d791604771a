#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velquint::compose {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A small generator of our own, so the song is the same on every machine.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  double Next() {  // -1 .. 1
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// Scales to a peak of `peak` (of 1.0) and stores as unsigned bytes.
std::vector<std::uint8_t> ToUnsigned(const std::vector<double>& wave, double peak = 0.95) {
  double most = 1e-9;
  for (double v : wave) most = std::max(most, std::abs(v));
  std::vector<std::uint8_t> bytes(wave.size());
  for (std::size_t i = 0; i < wave.size(); ++i) {
    const double v = std::round(128.0 + 127.0 * peak * wave[i] / most);
    bytes[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  }
  return bytes;
}

S3mSample Sample(const char* name, const char* fileName, std::vector<std::uint8_t> data,
                 std::uint32_t c2spd, std::uint8_t volume) {
  S3mSample s;
  s.name = name;
  s.fileName = fileName;
  s.data = std::move(data);
  s.c2spdHz = c2spd;
  s.volume = volume;
  return s;
}

void Loop(S3mSample& s, std::size_t begin, std::size_t end) {
  s.loop = true;
  s.loopBegin = static_cast<std::uint32_t>(begin);
  s.loopEnd = static_cast<std::uint32_t>(end);
}

// A sum of harmonics of a wave with `cycles` periods in `length` samples; harmonic n has
// amplitude rolloff(n), and no harmonic passes half the sample rate.
template <typename Rolloff>
double Harmonics(std::size_t i, double cycles, std::size_t length, int most, Rolloff rolloff) {
  double v = 0;
  const auto samples = static_cast<double>(length);
  for (int n = 1; n <= most && n * cycles < samples / 2.0; ++n) {
    v += rolloff(n) * std::sin(kTwoPi * n * cycles * static_cast<double>(i) / samples);
  }
  return v;
}

}  // namespace

S3mSample MakeKick() {
  const std::size_t length = kNoiseRateHz * 35 / 100;
  std::vector<double> wave(length);
  double phase = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kNoiseRateHz;
    const double hz = 42.0 + 118.0 * std::exp(-t * 28.0);
    phase += kTwoPi * hz / kNoiseRateHz;
    const double body = std::sin(phase) * std::exp(-t * 7.5);
    const double click = std::exp(-t * 400.0) * 0.4;
    wave[i] = std::tanh(1.6 * (body + click));
  }
  return Sample("Kick, a falling sine", "KICK.SMP", ToUnsigned(wave), kNoiseRateHz, 60);
}

S3mSample MakeSnare() {
  const std::size_t length = kNoiseRateHz * 32 / 100;
  std::vector<double> wave(length);
  Noise noise(0x5EED01u);
  double low = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kNoiseRateHz;
    const double n = noise.Next();
    low += 0.35 * (n - low);  // a soft low-pass: brushed rather than bright
    const double tone = std::sin(kTwoPi * 185.0 * t) * std::exp(-t * 30.0);
    wave[i] = (0.8 * low + 0.2 * n) * std::exp(-t * 13.0) + 0.6 * tone;
  }
  return Sample("Snare, noise and a tone", "SNARE.SMP", ToUnsigned(wave), kNoiseRateHz, 44);
}

S3mSample MakeHat() {
  const std::size_t length = kNoiseRateHz * 9 / 100;
  std::vector<double> wave(length);
  Noise noise(0x5EED02u);
  double previous = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kNoiseRateHz;
    const double n = noise.Next();
    wave[i] = (n - previous) * std::exp(-t * 45.0);  // a first difference keeps the highs
    previous = n;
  }
  return Sample("Hat, ticking", "HAT.SMP", ToUnsigned(wave), kNoiseRateHz, 26);
}

S3mSample MakeBass() {
  // A plucked start that mellows into a steady round tone, which loops.
  constexpr std::size_t kHeadPeriods = 48;
  constexpr std::size_t kLoopPeriods = 16;
  const std::size_t length = (kHeadPeriods + kLoopPeriods) * kPeriodSamples;
  std::vector<double> wave(length);
  for (std::size_t i = 0; i < length; ++i) {
    const std::size_t wholePeriods = i / kPeriodSamples;
    const auto period = static_cast<double>(wholePeriods);
    const double bright = 0.15 + 0.85 * std::max(0.0, 1.0 - period / kHeadPeriods);
    wave[i] = Harmonics(i % kPeriodSamples, 1.0, kPeriodSamples, 10,
                        [&](int n) { return n == 1 ? 1.0 : bright * 0.7 / (n * n * 0.5); });
  }
  S3mSample s = Sample("Bass, round", "BASS.SMP", ToUnsigned(wave), kTonalC2SpdHz, 50);
  Loop(s, kHeadPeriods * kPeriodSamples, length);
  return s;
}

S3mSample MakePad() {
  // Three slightly detuned voices on the root and two on the fifth; over the loop each voice
  // makes a whole number of periods, so the slow beating loops without a seam.
  constexpr std::size_t kLength = 256 * kPeriodSamples;
  constexpr double kRootCycles = 256;
  std::vector<double> wave(kLength);
  const auto soft = [](int n) { return 1.0 / std::pow(n, 1.6); };
  for (std::size_t i = 0; i < kLength; ++i) {
    double v = 0;
    for (double detune : {-1.0, 0.0, 1.0})
      v += Harmonics(i, kRootCycles + detune, kLength, 10, soft);
    for (double detune : {-1.0, 1.0}) {
      v += 0.55 * Harmonics(i, kRootCycles * 1.5 + detune, kLength, 8, soft);
    }
    wave[i] = v;
  }
  S3mSample s = Sample("Pad, cold and wide", "PAD.SMP", ToUnsigned(wave), kTonalC2SpdHz, 40);
  Loop(s, 0, kLength);
  return s;
}

S3mSample MakeLead() {
  // A breathy ocarina: a sine with a little of the second and third harmonic, a short breath of
  // noise at the start, then a loop of the steady tone.
  constexpr std::size_t kHeadPeriods = 24;
  constexpr std::size_t kLoopPeriods = 32;
  const std::size_t length = (kHeadPeriods + kLoopPeriods) * kPeriodSamples;
  std::vector<double> wave(length);
  Noise noise(0x5EED03u);
  for (std::size_t i = 0; i < length; ++i) {
    const double tone = Harmonics(i % kPeriodSamples, 1.0, kPeriodSamples, 3,
                                  [](int n) { return n == 1 ? 1.0 : (n == 2 ? 0.18 : 0.08); });
    const double head = static_cast<double>(i) / (kHeadPeriods * kPeriodSamples);
    const double breath = i < kHeadPeriods * kPeriodSamples ? 0.25 * (1.0 - head) : 0.0;
    const double attack = std::min(1.0, head * 3.0);
    wave[i] = attack * tone + breath * noise.Next();
  }
  S3mSample s =
      Sample("Lead, an ocarina in the rain", "LEAD.SMP", ToUnsigned(wave), kTonalC2SpdHz, 42);
  Loop(s, kHeadPeriods * kPeriodSamples, length);
  return s;
}

S3mSample MakeRain() {
  // Two seconds of soft filtered noise with scattered drops; the end fades into the start.
  const std::size_t length = kNoiseRateHz * 2;
  const std::size_t fade = kNoiseRateHz / 5;
  std::vector<double> raw(length + fade);
  Noise noise(0x5EED04u);
  double low = 0;
  double band = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const double n = noise.Next();
    low += 0.08 * (n - low);
    band += 0.5 * (n - band);
    raw[i] = 0.7 * low + 0.12 * (band - low);
  }
  for (int drop = 0; drop < 60; ++drop) {
    const auto at = static_cast<std::size_t>((noise.Next() + 1.0) / 2.0 * (length - 400));
    const double hz = 1800.0 + 1400.0 * (noise.Next() + 1.0);
    const double level = 0.08 + 0.06 * noise.Next();
    for (std::size_t k = 0; k < 400; ++k) {
      const double t = static_cast<double>(k) / kNoiseRateHz;
      raw[at + k] += level * std::sin(kTwoPi * hz * t) * std::exp(-t * 300.0);
    }
  }
  std::vector<double> wave(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(length));
  for (std::size_t k = 0; k < fade; ++k) {
    const double w = static_cast<double>(k) / fade;
    wave[k] = w * raw[k] + (1.0 - w) * raw[length + k];
  }
  S3mSample s = Sample("Rain on the window", "RAIN.SMP", ToUnsigned(wave, 0.8), kNoiseRateHz, 30);
  Loop(s, 0, length);
  return s;
}

}  // namespace velquint::compose
