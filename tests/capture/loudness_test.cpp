#include "frontends/capture/loudness.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>
#include <string>

#include "support/test_signals.h"

namespace velquint {
namespace {

using testing::StereoTones;
using testing::TonePart;

LoudnessFigures Measure(std::uint32_t rateHz, const std::vector<TonePart>& parts) {
  LoudnessMeter meter({rateHz, 2, true});
  meter.Add(StereoTones(rateHz, parts));
  return meter.Figures();
}

// The EBU's test signals (Tech 3341 and 3342) with the figures they must read, at the broadcast
// rate and at the demo's own.
TEST(Loudness, TonesReadTheLoudnessRangeAndPeakTheyAreMadeWith) {
  struct Case {
    const char* what;
    std::vector<TonePart> parts;
    std::optional<double> lufs;  // none: not the point of the case
    std::optional<double> rangeLu;
    double truePeakDbtp;
  };
  const double quarterRate = 48000 / 4.0;
  const Case cases[] = {
      {"a 1 kHz sine at -23 dBFS reads -23 LUFS", {{20, 997, -23}}, -23, 0, -23},
      {"and at -33 dBFS, -33", {{20, 997, -33}}, -33, 0, -33},
      // The loudness range of a level that steps by 10 dB.
      {"-20 then -30 dBFS", {{20, 997, -20}, {20, 997, -30}}, -22.6, 10, -20},
      {"-20 then -15", {{20, 997, -20}, {20, 997, -15}}, -16.8, 5, -15},
      // Silence around a tone is gated out of the integrated loudness (the range takes the
      // windows that reach into it).
      {"-23 dBFS between silences",
       {{10, 997, 0, 0, true}, {20, 997, -23}, {10, 997, 0, 0, true}},
       -23,
       std::nullopt,
       -23},
      // Sampled 45 degrees off its crests, a sine's samples peak 3 dB below its true peak.
      {"a quarter-rate sine's peak between the samples",
       {{5, quarterRate, -6, std::numbers::pi / 4}},
       std::nullopt,
       std::nullopt,
       -6},
  };
  for (const std::uint32_t rate : {48000u, 45454u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(rate) + " Hz");
      std::vector<TonePart> parts = c.parts;
      // The quarter-rate sine is made at the rate it is measured at.
      for (TonePart& part : parts) {
        if (part.hz == quarterRate) part.hz = rate / 4.0;
      }
      const LoudnessFigures figures = Measure(rate, parts);
      ASSERT_TRUE(figures.integratedLufs);
      if (c.lufs) {
        EXPECT_NEAR(*figures.integratedLufs, *c.lufs, 0.1);
      }
      if (c.rangeLu) {
        EXPECT_NEAR(figures.rangeLu, *c.rangeLu, 1.0);
      }
      ASSERT_TRUE(figures.truePeakDbtp);
      EXPECT_NEAR(*figures.truePeakDbtp, c.truePeakDbtp, 0.3);
    }
  }
}

TEST(Loudness, SilenceHasNoLoudnessAndNoPeak) {
  LoudnessMeter meter({45454, 2, false});
  meter.Add(std::vector<std::uint8_t>(45454 * 2 * 5, 0x80));
  const LoudnessFigures figures = meter.Figures();
  EXPECT_FALSE(figures.integratedLufs);
  EXPECT_EQ(figures.rangeLu, 0);
  EXPECT_FALSE(figures.truePeakDbtp);
}

// The mix's bytes, 8-bit unsigned or 16-bit signed, read as the same samples.
TEST(Loudness, BothSampleFormatsReadAlike) {
  const std::vector<float> tone = StereoTones(45454, {{5, 440, -6}});
  std::vector<std::uint8_t> eight;
  std::vector<std::uint8_t> sixteen;
  for (const float s : tone) {
    eight.push_back(static_cast<std::uint8_t>(std::lround(s * 127) + 128));
    const auto word = static_cast<std::int16_t>(std::lround(s * 32767));
    sixteen.push_back(static_cast<std::uint8_t>(word & 0xFF));
    sixteen.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
  }
  LoudnessMeter eightBit({45454, 2, false});
  LoudnessMeter sixteenBit({45454, 2, true});
  eightBit.Add(eight);
  sixteenBit.Add(sixteen);
  EXPECT_NEAR(*eightBit.Figures().integratedLufs, *sixteenBit.Figures().integratedLufs, 0.1);
  EXPECT_NEAR(*eightBit.Figures().truePeakDbtp, *sixteenBit.Figures().truePeakDbtp, 0.1);
}

// One gain to the loudness asked for, up or down, but never past -1 dBTP: a tone of known
// loudness and peak, turned by the gain, measures as the figures say.
TEST(Loudness, OneGainBringsTheSoundToTheTargetUnlessItsPeakHoldsItLower) {
  struct Case {
    double toneDbfs;  // a 1 kHz sine's peak: its loudness and its true peak
    double target;
    double gain;
    bool held;
  };
  const Case cases[] = {
      {-10, -14, -4, false},  // loud: turned down
      {-23, -14, 9, false},   // quiet: turned up, its peak reaching -14
      {-6, 0, 5, true},       // up to the -1 dBTP ceiling only
      {-0.5, -0.5, -0.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.toneDbfs) + " dBFS to " + std::to_string(c.target));
    const LoudnessFigures figures = Measure(48000, {{10, 997, c.toneDbfs}});
    const auto gain = GainTo(figures, c.target);
    ASSERT_TRUE(gain);
    EXPECT_NEAR(gain->db, c.gain, 0.1);
    EXPECT_EQ(gain->held, c.held);
    // The tone made again with the gain reads the loudness and the peak expected.
    const LoudnessFigures turned = Measure(48000, {{10, 997, c.toneDbfs + gain->db}});
    EXPECT_NEAR(*turned.integratedLufs, c.held ? c.toneDbfs + c.gain : c.target, 0.1);
    EXPECT_LE(*turned.truePeakDbtp, kMostTruePeakDbtp + 0.05);
  }
  EXPECT_FALSE(GainTo(LoudnessFigures{}, -14)) << "silence is left as it is";
  const LoudnessFigures figures{-13.52, 4.03, -2.31};
  EXPECT_EQ(LoudnessText(figures, std::nullopt), "-13.5 LUFS, range 4.0 LU, true peak -2.3 dBTP");
  EXPECT_EQ(LoudnessText(figures, GainTo(figures, -14)),
            "-13.5 LUFS, range 4.0 LU, true peak -2.3 dBTP, turned by -0.5 dB to -14.0 LUFS");
  EXPECT_EQ(LoudnessText(figures, GainTo(figures, -10)),
            "-13.5 LUFS, range 4.0 LU, true peak -2.3 dBTP, turned by +1.3 dB to -12.2 LUFS "
            "(held by the true peak at -1 dBTP)");
  EXPECT_EQ(LoudnessText(LoudnessFigures{}, std::nullopt), "no loudness (silence)");
}

}  // namespace
}  // namespace velquint
