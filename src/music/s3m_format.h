// The S3M format's numbers: what the writer writes and the reader checks, named once.
// Little-endian throughout; a parapointer is a file offset in 16-byte paragraphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velquint {

inline constexpr int kS3mRowsPerPattern = 64;
inline constexpr int kS3mMaxChannels = 32;
inline constexpr std::size_t kS3mParagraphBytes = 16;

// The 96-byte header.
inline constexpr std::size_t kS3mHeaderBytes = 96;
inline constexpr std::size_t kS3mTitleBytes = 28;
inline constexpr std::size_t kS3mEndOfTextOffset = 0x1C;
inline constexpr std::uint8_t kS3mEndOfText = 0x1A;
inline constexpr std::size_t kS3mTypeOffset = 0x1D;
inline constexpr std::uint8_t kS3mModuleType = 0x10;
inline constexpr std::size_t kS3mOrderCountOffset = 0x20;
inline constexpr std::size_t kS3mInstrumentCountOffset = 0x22;
inline constexpr std::size_t kS3mPatternCountOffset = 0x24;
inline constexpr std::size_t kS3mFlagsOffset = 0x26;
inline constexpr std::size_t kS3mTrackerVersionOffset = 0x28;
inline constexpr std::size_t kS3mSampleFormatOffset = 0x2A;
inline constexpr std::uint16_t kS3mSignedSamples = 1;
inline constexpr std::uint16_t kS3mUnsignedSamples = 2;
inline constexpr std::size_t kS3mSignatureOffset = 0x2C;
inline constexpr char kS3mSignature[] = "SCRM";
inline constexpr std::size_t kS3mGlobalVolumeOffset = 0x30;
inline constexpr std::size_t kS3mInitialSpeedOffset = 0x31;
inline constexpr std::size_t kS3mInitialTempoOffset = 0x32;
inline constexpr std::size_t kS3mMasterVolumeOffset = 0x33;  // bit 7: stereo
inline constexpr std::size_t kS3mUltraClickOffset = 0x34;
inline constexpr std::size_t kS3mPanTableFlagOffset = 0x35;
inline constexpr std::uint8_t kS3mPanTableFollows = 0xFC;
inline constexpr std::size_t kS3mSpecialOffset = 0x3E;
inline constexpr std::size_t kS3mChannelSettingsOffset = 0x40;
// Channel settings: 0..7 left 1..8, 8..15 right 1..8, FFh unused.
inline constexpr std::uint8_t kS3mRightChannelsFirst = 8;
inline constexpr std::uint8_t kS3mUnusedChannel = 0xFF;

// After the header: the order list, the instruments' and the patterns' parapointers, then the
// pan table when the header says so.
inline constexpr std::uint8_t kS3mOrderMarker = 0xFE;  // skipped
inline constexpr std::uint8_t kS3mOrderEnd = 0xFF;
inline constexpr std::size_t kS3mPanTableBytes = 32;
inline constexpr std::uint8_t kS3mPanGiven = 0x20;

// An instrument header.
inline constexpr std::size_t kS3mInstrumentBytes = 80;
inline constexpr std::uint8_t kS3mEmptyType = 0;
inline constexpr std::uint8_t kS3mSampleType = 1;
inline constexpr std::uint8_t kS3mLastAdLibType = 7;  // 2..7 are AdLib instruments
inline constexpr std::size_t kS3mFileNameOffset = 0x01;
inline constexpr std::size_t kS3mFileNameBytes = 12;
inline constexpr std::size_t kS3mDataPointerHighOffset = 0x0D;
inline constexpr std::size_t kS3mDataPointerOffset = 0x0E;  // the low 16 bits
inline constexpr std::size_t kS3mLengthOffset = 0x10;
inline constexpr std::size_t kS3mLoopBeginOffset = 0x14;
inline constexpr std::size_t kS3mLoopEndOffset = 0x18;  // exclusive
inline constexpr std::size_t kS3mVolumeOffset = 0x1C;
inline constexpr std::size_t kS3mPackOffset = 0x1E;
inline constexpr std::size_t kS3mSampleFlagsOffset = 0x1F;
inline constexpr std::uint8_t kS3mLoopFlag = 1;
inline constexpr std::uint8_t kS3mStereoFlag = 2;
inline constexpr std::uint8_t kS3mSixteenBitFlag = 4;
inline constexpr std::size_t kS3mC2SpdOffset = 0x20;
inline constexpr std::size_t kS3mGravisPointerOffset = 0x28;  // Int:Gp, 1 on used samples
inline constexpr std::size_t kS3mSampleNameOffset = 0x30;
inline constexpr std::size_t kS3mSampleNameBytes = 28;
inline constexpr std::size_t kS3mSampleSignatureOffset = 0x4C;
inline constexpr char kS3mSampleSignature[] = "SCRS";

// A packed pattern: a 16-bit length that counts its own 2 bytes, then the rows, each a series of
// entries ended by a 0 byte. An entry's first byte holds the channel and which fields follow.
inline constexpr std::size_t kS3mPatternLengthBytes = 2;
inline constexpr std::uint8_t kS3mEndOfRow = 0;
inline constexpr std::uint8_t kS3mEntryChannelMask = 0x1F;
inline constexpr std::uint8_t kS3mEntryHasNote = 0x20;  // a note byte and an instrument byte
inline constexpr std::uint8_t kS3mEntryHasVolume = 0x40;
inline constexpr std::uint8_t kS3mEntryHasCommand = 0x80;  // a command byte and its info

inline constexpr std::uint8_t kS3mNoNote = 0xFF;
inline constexpr std::uint8_t kS3mNoteCut = 0xFE;
inline constexpr std::uint8_t kS3mNoVolume = 0xFF;
inline constexpr int kS3mMaxOctave = 8;
inline constexpr int kS3mMaxSemitone = 11;

// Note byte of octave and semitone (0 = C .. 11 = B); C-4 plays a sample at its C2Spd.
constexpr std::uint8_t S3mNote(int octave, int semitone) {
  return static_cast<std::uint8_t>(octave << 4 | semitone);
}

// Command byte of an effect letter: A = set speed, D = volume slide, H = vibrato, ...
constexpr std::uint8_t S3mCommand(char letter) {
  return static_cast<std::uint8_t>(letter - 'A' + 1);
}

inline std::uint16_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(ReadLe16(p)) | static_cast<std::uint32_t>(ReadLe16(p + 2))
                                                       << 16;
}

inline void WriteLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void WriteLe32(std::uint8_t* p, std::uint32_t v) {
  WriteLe16(p, static_cast<std::uint16_t>(v));
  WriteLe16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// Pads a module being built to the next paragraph and gives that paragraph's parapointer.
inline std::size_t PadToParagraph(std::vector<std::uint8_t>& bytes) {
  bytes.resize((bytes.size() + kS3mParagraphBytes - 1) / kS3mParagraphBytes * kS3mParagraphBytes);
  return bytes.size() / kS3mParagraphBytes;
}

}  // namespace velquint
