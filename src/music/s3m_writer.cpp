/*
 * Turns a song into the bytes of an S3M module in one forward pass. WriteS3m puts down the header,
 * the order list and zeroed pointer tables, then the sample headers, the patterns and the sample
 * data, each block aligned to 16 bytes. A block's address is known only once the blocks before it
 * are written, so the tables and the sample headers' data pointers are patched as each block is
 * placed. Positions to patch are kept as indexes because the vector may move as it grows.
 */
#include "music/s3m_writer.h"

#include <algorithm>
#include <cstring>

namespace velquint {
namespace {

constexpr std::uint8_t kUltraClick = 16;
constexpr std::uint8_t kNoPanTable = 0;

class Writer {
 public:
  std::vector<std::uint8_t> bytes;

  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void Text(const std::string& text, std::size_t width) {
    // Longer text is cut and shorter text is filled up with zeros, so the field takes exactly
    // width bytes.
    for (std::size_t i = 0; i < width; ++i) U8(i < text.size() ? text[i] : 0);
  }
  void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
  // Pads to the next paragraph and returns its parapointer.
  std::uint32_t Align() { return static_cast<std::uint32_t>(PadToParagraph(bytes)); }
  // Overwrites two bytes written earlier, so at + 1 must already lie inside bytes.
  void Put16(std::size_t at, std::uint16_t v) { WriteLe16(&bytes[at], v); }
};

bool IsEmpty(const S3mCell& cell) {
  return cell.note == kS3mNoNote && cell.instrument == 0 && cell.volume == kS3mNoVolume &&
         cell.command == 0;
}

void WritePattern(Writer& w, const S3mPattern& pattern, int channelCount, bool lengthCountsItself) {
  const std::size_t start = w.bytes.size();
  w.U16(0);
  const int rows = std::clamp(pattern.savedRows, 0, kS3mRowsPerPattern);
  for (int r = 0; r < rows; ++r) {
    const S3mRow& row = pattern.rows[r];
    for (int c = 0; c < channelCount; ++c) {
      const S3mCell& cell = row[c];
      // An empty cell costs nothing, so a wholly empty row is just its end-of-row byte.
      if (IsEmpty(cell)) continue;
      std::uint8_t what = static_cast<std::uint8_t>(c);
      // Note and instrument share one flag: an instrument alone still writes kS3mNoNote as its
      // note byte, which keeps the entry's layout.
      if (cell.note != kS3mNoNote || cell.instrument != 0) what |= kS3mEntryHasNote;
      if (cell.volume != kS3mNoVolume) what |= kS3mEntryHasVolume;
      if (cell.command != 0) what |= kS3mEntryHasCommand;
      w.U8(what);
      if (what & kS3mEntryHasNote) {
        w.U8(cell.note);
        w.U8(cell.instrument);
      }
      if (what & kS3mEntryHasVolume) w.U8(cell.volume);
      if (what & kS3mEntryHasCommand) {
        w.U8(cell.command);
        w.U8(cell.info);
      }
    }
    w.U8(kS3mEndOfRow);
  }
  const std::size_t length = w.bytes.size() - start;
  // With 64 empty rows the block is 2 + 64 = 66 bytes, so the field holds 66, or 64 when it leaves
  // itself out.
  w.Put16(start, static_cast<std::uint16_t>(lengthCountsItself ? length
                                                               : length - kS3mPatternLengthBytes));
  w.bytes.insert(w.bytes.end(), pattern.trailing.begin(), pattern.trailing.end());
}

// The sample's bytes as the file holds them.
std::vector<std::uint8_t> SampleBytes(const S3mSample& s, bool signedSamples) {
  std::vector<std::uint8_t> bytes = s.data;
  if (!signedSamples) return bytes;
  const std::size_t step = s.sixteenBit ? 2 : 1;
  // Only the byte with the sign bit changes: 80h becomes 00h, and a 16-bit 8000h, stored as 00 80,
  // becomes 00 00 because the walk starts at index 1 and steps by 2.
  for (std::size_t i = step - 1; i < bytes.size(); i += step) bytes[i] ^= 0x80;
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> WriteS3m(const S3mSong& song) {
  std::vector<std::uint8_t> orders = song.orders;
  // Padding comes before the header is written, since the count there includes it: 3 orders are
  // stored as 4.
  if (song.evenOrderCount && orders.size() % 2 != 0) orders.push_back(kS3mOrderEnd);
  const int channels = std::clamp(song.channelCount, 0, kS3mMaxChannels);

  Writer w;
  w.Text(song.title, kS3mTitleBytes);
  w.U8(kS3mEndOfText);
  w.U8(kS3mModuleType);
  w.U16(0);
  w.U16(static_cast<std::uint16_t>(orders.size()));
  w.U16(static_cast<std::uint16_t>(song.samples.size()));
  w.U16(static_cast<std::uint16_t>(song.patterns.size()));
  w.U16(0);  // flags
  w.U16(song.trackerVersion);
  w.U16(song.signedSamples ? kS3mSignedSamples : kS3mUnsignedSamples);
  w.Text(kS3mSignature, 4);
  w.U8(song.globalVolume);
  w.U8(song.initialSpeed);
  w.U8(song.initialTempo);
  w.U8(song.masterVolume);
  w.U8(kUltraClick);
  w.U8(song.panTable ? kS3mPanTableFollows : kNoPanTable);
  w.Zeros(8);
  w.U16(0);  // special
  for (int c = 0; c < kS3mMaxChannels; ++c) {
    // Left channels 1..8 are settings 0..7, right ones 8..15.
    w.U8(c < channels
             ? static_cast<std::uint8_t>(c % 2 == 0 ? c / 2 : kS3mRightChannelsFirst + c / 2)
             : kS3mUnusedChannel);
  }
  w.bytes.insert(w.bytes.end(), orders.begin(), orders.end());
  const std::size_t instrumentPointers = w.bytes.size();
  w.Zeros(2 * song.samples.size());
  const std::size_t patternPointers = w.bytes.size();
  w.Zeros(2 * song.patterns.size());
  for (int c = 0; song.panTable && c < kS3mMaxChannels; ++c) {
    w.U8(c < channels ? static_cast<std::uint8_t>(kS3mPanGiven | (song.pan[c] & 0x0F)) : 0);
  }

  std::vector<std::size_t> sampleHeaders;
  for (std::size_t i = 0; i < song.samples.size(); ++i) {
    const S3mSample& s = song.samples[i];
    w.Put16(instrumentPointers + 2 * i, static_cast<std::uint16_t>(w.Align()));
    sampleHeaders.push_back(w.bytes.size());
    // A sample without data keeps its header, so the instrument numbers in the patterns still
    // match; it gets type 0, no signature and a zero data pointer.
    const bool used = !s.data.empty();
    w.U8(used ? kS3mSampleType : 0);
    w.Text(s.fileName, kS3mFileNameBytes);
    w.Zeros(3);  // data parapointer, filled in below
    // The header counts samples, not bytes: 1000 bytes of 16-bit data give 500.
    w.U32(static_cast<std::uint32_t>(s.data.size() / (s.sixteenBit ? 2 : 1)));
    w.U32(s.loop ? s.loopBegin : 0);
    w.U32(s.loop ? s.loopEnd : 0);
    w.U8(s.volume);
    w.U8(0);
    w.U8(0);  // not packed
    w.U8(static_cast<std::uint8_t>((s.loop ? kS3mLoopFlag : 0) |
                                   (s.sixteenBit ? kS3mSixteenBitFlag : 0)));
    w.U32(s.c2spdHz);
    w.Zeros(4);
    w.U16(used ? 1 : 0);  // Int:Gp
    w.U16(0);
    w.U32(0);
    w.Text(s.name, kS3mSampleNameBytes);
    w.Text(used ? kS3mSampleSignature : "", 4);
  }
  for (std::size_t i = 0; i < song.patterns.size(); ++i) {
    w.Put16(patternPointers + 2 * i, static_cast<std::uint16_t>(w.Align()));
    WritePattern(w, song.patterns[i], channels, song.patternLengthCountsItself);
  }
  for (std::size_t i = 0; i < song.samples.size(); ++i) {
    const S3mSample& s = song.samples[i];
    if (s.data.empty()) continue;
    const std::uint32_t at = w.Align();
    // The parapointer is split into a high byte and a low word: data at 123450h has parapointer
    // 12345h, stored as 01h and 2345h.
    w.bytes[sampleHeaders[i] + kS3mDataPointerHighOffset] = static_cast<std::uint8_t>(at >> 16);
    w.Put16(sampleHeaders[i] + kS3mDataPointerOffset, static_cast<std::uint16_t>(at));
    const std::vector<std::uint8_t> bytes = SampleBytes(s, song.signedSamples);
    w.bytes.insert(w.bytes.end(), bytes.begin(), bytes.end());
  }
  w.Align();
  // bytes is a member, not a local, so without std::move the return would copy the whole module.
  return std::move(w.bytes);
}

}  // namespace velquint
