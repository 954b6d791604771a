// Writes S3M modules: the project's own song (velquint-compose) and the tests' fixtures, which
// can be saved the ways other trackers saved theirs. Samples are mono; every block starts on a
// 16-byte boundary, as parapointers need.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music/s3m_format.h"

namespace velquint {

struct S3mCell {
  std::uint8_t note = kS3mNoNote;
  std::uint8_t instrument = 0;  // 1-based; 0 = none
  std::uint8_t volume = kS3mNoVolume;
  std::uint8_t command = 0;
  std::uint8_t info = 0;
};

using S3mRow = std::array<S3mCell, kS3mMaxChannels>;

struct S3mPattern {
  std::array<S3mRow, kS3mRowsPerPattern> rows{};
  // Impulse Tracker stopped saving a pattern after its last row with an entry, leaving the rest
  // to be read as empty; rows from here on are not written.
  int savedRows = kS3mRowsPerPattern;
  // Bytes written after the pattern's block, not counted in its length.
  std::vector<std::uint8_t> trailing;
};

struct S3mSample {
  std::string name;                // up to 28 bytes
  std::string fileName;            // up to 12 bytes
  std::vector<std::uint8_t> data;  // unsigned: 80h (8000h) is silence
  bool sixteenBit = false;         // data holds 2 bytes a sample, low byte first
  bool loop = false;
  std::uint32_t loopBegin = 0;
  std::uint32_t loopEnd = 0;  // exclusive
  std::uint8_t volume = 64;
  std::uint32_t c2spdHz = 8363;
};

struct S3mSong {
  std::string title;  // up to 28 bytes; 28 leave no terminating zero
  std::uint16_t trackerVersion = 0x1320;
  std::uint8_t globalVolume = 64;
  std::uint8_t initialSpeed = 6;
  std::uint8_t initialTempo = 125;
  std::uint8_t masterVolume = 0xB0;  // bit 7: stereo
  int channelCount = 4;              // channels 0..count-1 are used, alternating left and right
  std::array<std::uint8_t, kS3mMaxChannels> pan{};  // 0 left .. 15 right, per channel
  bool panTable = true;
  bool signedSamples = false;  // the writer flips the data's sign bit
  // ModPlug Tracker 1.17 wrote each pattern's length without its own 2 bytes.
  bool patternLengthCountsItself = true;
  std::vector<std::uint8_t> orders;
  bool evenOrderCount = true;  // Scream Tracker padded the list with an end mark
  std::vector<S3mSample> samples;
  std::vector<S3mPattern> patterns;
};

std::vector<std::uint8_t> WriteS3m(const S3mSong& song);

}  // namespace velquint
