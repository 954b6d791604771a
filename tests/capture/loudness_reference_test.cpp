// The capture's loudness meter against libebur128, the reference Debian ships, on generated
// tones and on the song as the capture mixes it. Where the build has no libebur128 (the cross
// builds), the comparison is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/capture_checks.h"
#include "frontends/capture/loudness.h"
#include "support/process.h"
#include "support/test_signals.h"

#if defined(VELQUINT_HAVE_EBUR128)
#include <ebur128.h>
#endif

namespace velquint {
namespace {

using testing::TonePart;

// Plain numbers, so they stay 0 where the build has no libebur128; both tests skip there before
// these zeros could be compared with the meter's figures.
struct Reference {
  double lufs = 0;
  double rangeLu = 0;
  double truePeakDbtp = 0;
};

// libebur128's figures for the same interleaved samples.
Reference ReferenceFigures(std::uint32_t rateHz, const std::vector<float>& samples) {
  Reference figures;
#if defined(VELQUINT_HAVE_EBUR128)
  // The loudness, range and peak queries below each need their mode set here, before the samples
  // go in.
  ebur128_state* state =
      ebur128_init(2, rateHz, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
  // The count is in frames, not samples: a stereo frame is two floats, so 96000 floats are 48000
  // frames.
  ebur128_add_frames_float(state, samples.data(), samples.size() / 2);
  ebur128_loudness_global(state, &figures.lufs);
  ebur128_loudness_range(state, &figures.rangeLu);
  double peak = 0;
  // The true peak comes for one channel at a time, as a linear amplitude; the larger is kept and
  // then turned into decibels, so 0.5 becomes about -6 dBTP.
  for (unsigned channel = 0; channel < 2; ++channel) {
    double p = 0;
    ebur128_true_peak(state, channel, &p);
    peak = std::max(peak, p);
  }
  figures.truePeakDbtp = Decibels(peak);
  ebur128_destroy(&state);
#else
  (void)rateHz;
  (void)samples;
#endif
  return figures;
}

void ExpectAgreement(std::uint32_t rateHz, const std::vector<float>& samples) {
  LoudnessMeter meter({rateHz, 2, true});
  meter.Add(samples);
  const LoudnessFigures ours = meter.Figures();
  const Reference reference = ReferenceFigures(rateHz, samples);
  // These stop the function before an empty figure is dereferenced below, but they return only
  // from here: the caller's loop goes on to its next signal.
  ASSERT_TRUE(ours.integratedLufs);
  ASSERT_TRUE(ours.truePeakDbtp);
  EXPECT_NEAR(*ours.integratedLufs, reference.lufs, 0.05);
  EXPECT_NEAR(ours.rangeLu, reference.rangeLu, 0.2);
  EXPECT_NEAR(*ours.truePeakDbtp, reference.truePeakDbtp, 0.2);
}

TEST(LoudnessReference, TonesMeasureAsLibebur128MeasuresThem) {
#if !defined(VELQUINT_HAVE_EBUR128)
  GTEST_SKIP() << "built without libebur128";
#endif
  // The last signal's 11363.5 Hz is a quarter of 45454, so at that rate the samples fall on the
  // same four phases and miss the crests: the peak must be found between them.
  const std::vector<std::vector<TonePart>> signals = {
      {{20, 997, -23}},
      {{20, 997, -20}, {20, 997, -30}, {20, 997, -20}},
      {{10, 60, -10}, {10, 4000, -30}, {10, 14000, -12}},
      {{4, 997, 0, 0, true}, {20, 200, -18}, {4, 997, 0, 0, true}},
      {{5, 11363.5, -3, 0.7}},
  };
  for (const std::uint32_t rate : {45454u, 48000u}) {
    for (std::size_t i = 0; i < signals.size(); ++i) {
      SCOPED_TRACE("signal " + std::to_string(i) + " at " + std::to_string(rate) + " Hz");
      ExpectAgreement(rate, testing::StereoTones(rate, signals[i]));
    }
  }
}

TEST(LoudnessReference, TheSongMeasuresAsLibebur128MeasuresIt) {
#if !defined(VELQUINT_HAVE_EBUR128)
  GTEST_SKIP() << "built without libebur128";
#endif
  testing::ScratchFolder folder;
  const auto run = testing::RunIn(folder.path(), testing::kCapture +
                                                     " --out out --seed 5 --frames none --wav "
                                                     "--key-at 60000 --quiet");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string wav = testing::ReadFile(folder.path() / "out" / "music.wav");
  ASSERT_GT(wav.size(), 44u);
  // 8-bit unsigned stereo, as the demo mixes it.
  std::vector<float> samples;
  // The samples start after the header's 44 bytes. Byte 0 becomes -1, 128 becomes 0 (silence) and
  // 255 becomes 127/128.
  for (std::size_t i = 44; i < wav.size(); ++i) {
    samples.push_back((static_cast<std::uint8_t>(wav[i]) - 128) / 128.0F);
  }
  // Bytes 24 to 27 of the WAV header hold the sample rate, so both meters run at the file's own.
  ExpectAgreement(testing::Le32(wav, 24), samples);
}

}  // namespace
}  // namespace velquint
