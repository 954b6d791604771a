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

}  // namespace
}  // namespace velquint
