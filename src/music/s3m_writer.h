// Writes S3M modules: the project's own song (velquint-compose) and the tests' fixtures.
// Samples are 8-bit unsigned mono; every block starts on a 16-byte boundary, as parapointers need.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velquint {

inline constexpr int kS3mRowsPerPattern = 64;
inline constexpr int kS3mMaxChannels = 32;
inline constexpr std::size_t kS3mTitleBytes = 28;

inline constexpr std::uint8_t kS3mNoNote = 0xFF;
inline constexpr std::uint8_t kS3mNoteCut = 0xFE;
inline constexpr std::uint8_t kS3mNoVolume = 0xFF;
inline constexpr std::uint8_t kS3mOrderMarker = 0xFE;
inline constexpr std::uint8_t kS3mOrderEnd = 0xFF;

// Note byte of octave and semitone (0 = C .. 11 = B); C-4 plays a sample at its C2Spd.
constexpr std::uint8_t S3mNote(int octave, int semitone) {
  return static_cast<std::uint8_t>(octave << 4 | semitone);
}

// Command byte of an effect letter: A = set speed, D = volume slide, H = vibrato, ...
constexpr std::uint8_t S3mCommand(char letter) {
  return static_cast<std::uint8_t>(letter - 'A' + 1);
}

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
};

struct S3mSample {
  std::string name;                // up to 28 bytes
  std::string fileName;            // up to 12 bytes
  std::vector<std::uint8_t> data;  // unsigned: 80h is silence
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
  std::vector<std::uint8_t> orders;  // padded with an end mark to an even count when odd
  std::vector<S3mSample> samples;
  std::vector<S3mPattern> patterns;
};

// Offsets in the 96-byte header the player and the check read.
inline constexpr std::size_t kS3mHeaderBytes = 96;
inline constexpr std::size_t kS3mTypeOffset = 0x1D;
inline constexpr std::size_t kS3mOrderCountOffset = 0x20;
inline constexpr std::size_t kS3mInstrumentCountOffset = 0x22;
inline constexpr std::size_t kS3mPatternCountOffset = 0x24;
inline constexpr std::size_t kS3mTrackerVersionOffset = 0x28;
inline constexpr std::size_t kS3mSampleFormatOffset = 0x2A;
inline constexpr std::size_t kS3mSignatureOffset = 0x2C;
inline constexpr std::size_t kS3mInitialSpeedOffset = 0x31;
inline constexpr std::size_t kS3mInitialTempoOffset = 0x32;
inline constexpr std::size_t kS3mPanTableFlagOffset = 0x35;
inline constexpr std::size_t kS3mChannelSettingsOffset = 0x40;
inline constexpr std::uint8_t kS3mModuleType = 0x10;
inline constexpr std::uint8_t kS3mPanTableFollows = 0xFC;
inline constexpr std::size_t kS3mInstrumentBytes = 80;
inline constexpr std::size_t kS3mParagraphBytes = 16;  // a parapointer's unit
inline constexpr std::uint8_t kS3mSampleType = 1;
inline constexpr std::uint8_t kS3mLoopFlag = 1;
// A packed pattern entry's first byte: the channel, and which fields follow.
inline constexpr std::uint8_t kS3mEntryHasNote = 0x20;
inline constexpr std::uint8_t kS3mEntryHasVolume = 0x40;
inline constexpr std::uint8_t kS3mEntryHasCommand = 0x80;
inline constexpr std::size_t kS3mPanTableBytes = 32;

std::vector<std::uint8_t> WriteS3m(const S3mSong& song);

// Little-endian reads that tests and the check share.
std::uint16_t ReadLe16(const std::uint8_t* p);
std::uint32_t ReadLe32(const std::uint8_t* p);

}  // namespace velquint
