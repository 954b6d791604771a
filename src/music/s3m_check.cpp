#include "music/s3m_check.h"

#include <algorithm>
#include <cstring>

#include "music/s3m_writer.h"

namespace velquint {
namespace {

constexpr std::size_t kMaxOrders = 254;
constexpr std::size_t kMaxInstruments = 255;
constexpr std::size_t kMaxPatterns = 255;
constexpr std::uint8_t kMaxSampleType = 7;  // 2..7 are AdLib instruments
constexpr std::uint8_t kStereoFlag = 2;
constexpr std::uint8_t kSixteenBitFlag = 4;
constexpr std::uint8_t kMaxOctave = 7;
constexpr std::uint8_t kMaxSemitone = 11;
constexpr std::uint8_t kMinInitialTempo = 32;

std::string Numbered(const char* what, std::size_t i, const char* problem) {
  return std::string(what) + " " + std::to_string(i + 1) + " " + problem;
}

bool ValidNote(std::uint8_t note) {
  return note == kS3mNoNote || note == kS3mNoteCut ||
         ((note >> 4) <= kMaxOctave && (note & 0x0F) <= kMaxSemitone);
}

// The packed rows of one pattern: 64 row ends inside its own length, valid notes.
std::string CheckPattern(std::span<const std::uint8_t> file, std::size_t index,
                         std::size_t offset) {
  if (offset + 2 > file.size()) return Numbered("pattern", index, "lies outside the file");
  const std::size_t length = ReadLe16(&file[offset]);
  if (length < 2 || offset + length > file.size()) {
    return Numbered("pattern", index, "runs past the end of the file");
  }
  const std::span<const std::uint8_t> packed = file.subspan(offset + 2, length - 2);
  std::size_t at = 0;
  int rows = 0;
  while (rows < kS3mRowsPerPattern) {
    if (at >= packed.size()) return Numbered("pattern", index, "has too few rows");
    const std::uint8_t what = packed[at++];
    if (what == 0) {
      ++rows;
      continue;
    }
    const std::size_t need = ((what & kS3mEntryHasNote) ? 2 : 0) +
                             ((what & kS3mEntryHasVolume) ? 1 : 0) +
                             ((what & kS3mEntryHasCommand) ? 2 : 0);
    if (at + need > packed.size()) return Numbered("pattern", index, "has a cut-off entry");
    if ((what & kS3mEntryHasNote) && !ValidNote(packed[at])) {
      return Numbered("pattern", index, "has an invalid note");
    }
    at += need;
  }
  return {};
}

std::string CheckInstrument(std::span<const std::uint8_t> file, std::size_t index,
                            std::size_t offset) {
  if (offset == 0 || offset + kS3mInstrumentBytes > file.size()) {
    return Numbered("instrument", index, "lies outside the file");
  }
  const std::uint8_t* header = &file[offset];
  const std::uint8_t type = header[0];
  if (type > kMaxSampleType) return Numbered("instrument", index, "has an unknown type");
  if (type != kS3mSampleType) return {};
  const std::uint32_t length = ReadLe32(header + 0x10);
  const std::uint32_t loopBegin = ReadLe32(header + 0x14);
  const std::uint32_t loopEnd = ReadLe32(header + 0x18);
  const std::uint8_t flags = header[0x1F];
  const std::uint64_t dataAt =
      (static_cast<std::uint64_t>(header[0x0D]) << 16 | ReadLe16(header + 0x0E)) *
      kS3mParagraphBytes;
  std::uint64_t bytes = length;
  if (flags & kSixteenBitFlag) bytes *= 2;
  if (flags & kStereoFlag) bytes *= 2;
  if (length > 0 && dataAt + bytes > file.size()) {
    return Numbered("sample", index, "runs past the end of the file");
  }
  if ((flags & kS3mLoopFlag) && length > 0 && (loopBegin >= loopEnd || loopEnd > length)) {
    return Numbered("sample", index, "has a loop outside its data");
  }
  return {};
}

}  // namespace

bool HasS3mSignature(std::span<const std::uint8_t> file) {
  return file.size() >= kS3mHeaderBytes && file[kS3mTypeOffset] == kS3mModuleType &&
         std::memcmp(&file[kS3mSignatureOffset], "SCRM", 4) == 0;
}

std::string CheckS3mStructure(std::span<const std::uint8_t> file) {
  if (!HasS3mSignature(file)) return "not an S3M module";
  const std::size_t orders = ReadLe16(&file[kS3mOrderCountOffset]);
  const std::size_t instruments = ReadLe16(&file[kS3mInstrumentCountOffset]);
  const std::size_t patterns = ReadLe16(&file[kS3mPatternCountOffset]);
  if (orders == 0 || orders > kMaxOrders || instruments > kMaxInstruments ||
      patterns > kMaxPatterns) {
    return "has impossible counts of orders, instruments or patterns";
  }
  if (file[kS3mInitialSpeedOffset] == 0 || file[kS3mInitialSpeedOffset] == 0xFF ||
      file[kS3mInitialTempoOffset] < kMinInitialTempo) {
    return "has an impossible initial speed or tempo";
  }
  const std::size_t instrumentPointers = kS3mHeaderBytes + orders;
  const std::size_t patternPointers = instrumentPointers + 2 * instruments;
  std::size_t tablesEnd = patternPointers + 2 * patterns;
  if (file[kS3mPanTableFlagOffset] == kS3mPanTableFollows) tablesEnd += kS3mPanTableBytes;
  if (tablesEnd > file.size()) return "has its tables cut off";

  bool playable = false;
  for (std::size_t i = 0; i < orders; ++i) {
    const std::uint8_t order = file[kS3mHeaderBytes + i];
    if (order == kS3mOrderMarker || order == kS3mOrderEnd) continue;
    if (order >= patterns) return Numbered("order", i, "names a pattern that is not there");
    playable = true;
  }
  if (!playable) return "has no pattern to play";
  for (std::size_t i = 0; i < instruments; ++i) {
    const std::size_t at = ReadLe16(&file[instrumentPointers + 2 * i]) * kS3mParagraphBytes;
    if (std::string problem = CheckInstrument(file, i, at); !problem.empty()) return problem;
  }
  for (std::size_t i = 0; i < patterns; ++i) {
    const std::size_t at = ReadLe16(&file[patternPointers + 2 * i]) * kS3mParagraphBytes;
    if (at == 0) continue;  // an empty pattern
    if (std::string problem = CheckPattern(file, i, at); !problem.empty()) return problem;
  }
  return {};
}

std::string S3mTitle(std::span<const std::uint8_t> file) {
  const auto title = file.first(std::min(file.size(), kS3mTitleBytes));
  const auto end = std::find(title.begin(), title.end(), 0);
  return std::string(title.begin(), end);
}

double S3mTrackerVersion(std::uint16_t word) {
  return ((word >> 8) & 0x0F) + ((word >> 4) & 0x0F) / 10.0 + (word & 0x0F) / 100.0;
}

}  // namespace velquint
