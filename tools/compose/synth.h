// The instruments of the project's song, synthesised from nothing: sine and harmonic sums, noise
// from a seeded generator, and simple envelopes. Every sample is 8-bit unsigned mono.
#pragma once

#include "music/s3m_writer.h"

namespace velquint::compose {

// Tonal samples hold whole 64-sample periods, so C-4 plays at 64 x 261.63 Hz and every loop is
// seamless.
inline constexpr int kPeriodSamples = 64;
inline constexpr std::uint32_t kTonalC2SpdHz = 16744;
// Drums and the rain are made at this rate and play at C-4 as made.
inline constexpr std::uint32_t kNoiseRateHz = 22050;

S3mSample MakeKick();
S3mSample MakeSnare();
S3mSample MakeHat();
S3mSample MakeBass();
S3mSample MakePad();
S3mSample MakeLead();
S3mSample MakeRain();

}  // namespace velquint::compose
