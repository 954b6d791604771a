#include "music/s3m_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "music/s3m_format.h"

namespace velquint {
namespace {

constexpr std::size_t kMaxOrders = 255;  // libxmp 4.5.0 takes no more
constexpr std::size_t kMaxInstruments = 255;
constexpr std::size_t kMaxPatterns = 255;
constexpr std::uint64_t kMaxParapointer = 0xFFFF;
constexpr std::uint64_t kMaxDataParapointer = 0xFFFFFF;
constexpr std::size_t kMaxPatternBytes = 0xFFFF;  // what its length word can say

std::string Numbered(const char* what, std::size_t i, const char* problem) {
  return std::string(what) + " " + std::to_string(i + 1) + " " + problem;
}

bool ValidNote(std::uint8_t note) {
  return note == kS3mNoNote || note == kS3mNoteCut ||
         ((note >> 4) <= kS3mMaxOctave && (note & 0x0F) <= kS3mMaxSemitone);
}

struct PackedRows {
  int rows = 0;           // rows ended, at most 64
  std::size_t bytes = 0;  // the bytes of those rows and of any whole entries after them
  const char* problem = nullptr;
};

// The rows in `packed`, up to the 64th row's end or the end of the bytes.
PackedRows ReadRows(std::span<const std::uint8_t> packed) {
  PackedRows found;
  std::size_t at = 0;
  while (found.rows < kS3mRowsPerPattern && at < packed.size()) {
    const std::uint8_t what = packed[at++];
    if (what == kS3mEndOfRow) {
      ++found.rows;
      found.bytes = at;
      continue;
    }
    const std::size_t need = ((what & kS3mEntryHasNote) ? 2 : 0) +
                             ((what & kS3mEntryHasVolume) ? 1 : 0) +
                             ((what & kS3mEntryHasCommand) ? 2 : 0);
    if (at + need > packed.size()) return found;  // cut off: the data ends before it
    if ((what & kS3mEntryHasNote) && !ValidNote(packed[at])) {
      found.problem = "has an invalid note";
      return found;
    }
    at += need;
    found.bytes = at;
  }
  return found;
}

class Reader {
 public:
  explicit Reader(S3mSource& source) : source_(source) {}

  S3mModule Read() {
    S3mModule module;
    module.problem = ReadAll();
    if (source_.Failed()) module.problem = "cannot be read";
    if (module.problem.empty()) module.bytes = std::move(out_);
    return module;
  }

 private:
  struct SampleData {
    std::size_t header;  // where its instrument header is in the rebuilt module
    std::uint64_t at;    // where its data is in the source
    std::uint64_t bytes;
  };

  bool Fetch(std::uint64_t at, std::size_t n) {
    const std::size_t end = out_.size();
    out_.resize(end + n);
    return source_.Read(at, std::span(out_).subspan(end));
  }

  std::string ReadAll() {
    if (!Fetch(0, kS3mHeaderBytes) || !HasS3mSignature(out_)) return "not an S3M module";
    orders_ = ReadLe16(&out_[kS3mOrderCountOffset]);
    instruments_ = ReadLe16(&out_[kS3mInstrumentCountOffset]);
    patterns_ = ReadLe16(&out_[kS3mPatternCountOffset]);
    if (orders_ == 0 || orders_ > kMaxOrders || instruments_ > kMaxInstruments ||
        patterns_ > kMaxPatterns) {
      return "the header has impossible counts of orders, instruments or patterns";
    }
    const bool panTable = out_[kS3mPanTableFlagOffset] == kS3mPanTableFollows;
    instrumentPointers_ = kS3mHeaderBytes + orders_;
    patternPointers_ = instrumentPointers_ + 2 * instruments_;
    const std::size_t tablesEnd =
        patternPointers_ + 2 * patterns_ + (panTable ? kS3mPanTableBytes : 0);
    if (!Fetch(kS3mHeaderBytes, tablesEnd - kS3mHeaderBytes))
      return "the tables after the header are cut off";
    if (std::string problem = CheckOrders(); !problem.empty()) return problem;
    for (std::size_t i = 0; i < instruments_; ++i) {
      if (std::string problem = ReadInstrument(i); !problem.empty()) return problem;
    }
    for (std::size_t i = 0; i < patterns_; ++i) {
      if (std::string problem = ReadPattern(i); !problem.empty()) return problem;
    }
    for (const SampleData& sample : samples_) {
      const std::uint64_t at = PadToParagraph(out_);
      if (at > kMaxDataParapointer) return "the samples are too many bytes to address";
      out_[sample.header + kS3mDataPointerHighOffset] = static_cast<std::uint8_t>(at >> 16);
      WriteLe16(&out_[sample.header + kS3mDataPointerOffset], static_cast<std::uint16_t>(at));
      if (!Fetch(sample.at, static_cast<std::size_t>(sample.bytes))) return "cannot be read";
    }
    PadToParagraph(out_);
    return {};
  }

  std::string CheckOrders() const {
    bool playable = false;
    for (std::size_t i = 0; i < orders_; ++i) {
      const std::uint8_t order = out_[kS3mHeaderBytes + i];
      if (order == kS3mOrderMarker || order == kS3mOrderEnd) continue;
      if (order >= patterns_) return Numbered("order", i, "names a pattern that is not there");
      playable = true;
    }
    return playable ? std::string() : "the order list has no pattern to play";
  }

  std::string ReadInstrument(std::size_t index) {
    const std::size_t pointer = instrumentPointers_ + 2 * index;
    const std::uint64_t at = std::uint64_t{ReadLe16(&out_[pointer])} * kS3mParagraphBytes;
    if (at == 0) return Numbered("instrument", index, "has no header");
    const std::uint64_t header = PadToParagraph(out_);
    const std::size_t h = out_.size();
    if (!Fetch(at, kS3mInstrumentBytes)) {
      return Numbered("instrument", index, "lies outside the file");
    }
    WriteLe16(&out_[pointer], static_cast<std::uint16_t>(header));
    const std::uint8_t type = out_[h];
    if (type > kS3mLastAdLibType) return Numbered("instrument", index, "has an unknown type");
    if (type == kS3mEmptyType) {
      // libxmp would load an empty slot's length as a sample; Scream Tracker ignored it.
      std::fill(&out_[h + kS3mDataPointerHighOffset], &out_[h + kS3mLoopBeginOffset], 0);
    }
    if (type != kS3mSampleType) return {};
    const std::uint32_t length = ReadLe32(&out_[h + kS3mLengthOffset]);
    const std::uint32_t loopBegin = ReadLe32(&out_[h + kS3mLoopBeginOffset]);
    const std::uint32_t loopEnd = ReadLe32(&out_[h + kS3mLoopEndOffset]);
    const std::uint8_t flags = out_[h + kS3mSampleFlagsOffset];
    const std::uint64_t dataAt = (std::uint64_t{out_[h + kS3mDataPointerHighOffset]} << 16 |
                                  ReadLe16(&out_[h + kS3mDataPointerOffset])) *
                                 kS3mParagraphBytes;
    const std::uint64_t bytesPerSample =
        ((flags & kS3mSixteenBitFlag) ? 2 : 1) * ((flags & kS3mStereoFlag) ? 2 : 1);
    // A sample cut off by the file's end ends where the file does, so nothing past the data is
    // read (libxmp itself pads it with silence to the declared length: the same sound unless it
    // loops).
    const std::uint64_t held =
        dataAt >= source_.Size() ? 0 : std::min(length * bytesPerSample, source_.Size() - dataAt);
    const auto kept = static_cast<std::uint32_t>(held / bytesPerSample);
    WriteLe32(&out_[h + kS3mLengthOffset], kept);
    if (flags & kS3mLoopFlag) {
      // A loop past the sample's end ends with the sample; one that ends before it begins is no
      // loop, so libxmp is given nothing outside the data.
      const std::uint32_t end = std::min(loopEnd, kept);
      WriteLe32(&out_[h + kS3mLoopEndOffset], end);
      if (loopBegin >= end) {
        out_[h + kS3mSampleFlagsOffset] &= static_cast<std::uint8_t>(~kS3mLoopFlag);
      }
    }
    if (kept > 0) {
      samples_.push_back({h, dataAt, kept * bytesPerSample});
    } else {
      std::fill(&out_[h + kS3mDataPointerHighOffset], &out_[h + kS3mLengthOffset], 0);
    }
    return {};
  }

  // A pattern's rows as Scream Tracker read them: within its block and the file, up to 64 rows,
  // the rest empty (an entry cut off by the block's end is not there). ModPlug Tracker's length
  // word leaves out its own 2 bytes: when the block read that way ends exactly on the 64th row,
  // that is the pattern.
  std::string ReadPattern(std::size_t index) {
    const std::size_t pointer = patternPointers_ + 2 * index;
    const std::uint64_t at = std::uint64_t{ReadLe16(&out_[pointer])} * kS3mParagraphBytes;
    if (at == 0) return {};  // an empty pattern
    if (const auto done = rebuilt_.find(at); done != rebuilt_.end()) {
      WriteLe16(&out_[pointer], done->second);
      return {};
    }
    std::array<std::uint8_t, kS3mPatternLengthBytes> word{};
    if (!source_.Read(at, word)) return Numbered("pattern", index, "lies outside the file");
    const std::size_t length = ReadLe16(word.data());
    std::size_t declared = length > kS3mPatternLengthBytes ? length - kS3mPatternLengthBytes : 0;
    const std::uint64_t first = at + kS3mPatternLengthBytes;
    // A block cut off by the file's end is read as far as it goes.
    declared = static_cast<std::size_t>(std::min<std::uint64_t>(declared, source_.Size() - first));
    std::vector<std::uint8_t> packed(
        static_cast<std::size_t>(std::min<std::uint64_t>(length, source_.Size() - first)));
    if (!source_.Read(first, packed)) return "cannot be read";
    PackedRows rows = ReadRows(std::span(packed).first(declared));
    if (rows.rows < kS3mRowsPerPattern) {
      const PackedRows whole = ReadRows(packed);
      if (packed.size() == length && whole.problem == nullptr && whole.rows == kS3mRowsPerPattern &&
          whole.bytes == length) {
        rows = whole;
      }
    }
    if (rows.problem != nullptr) return Numbered("pattern", index, rows.problem);

    const std::size_t size = kS3mPatternLengthBytes + rows.bytes +
                             static_cast<std::size_t>(kS3mRowsPerPattern - rows.rows);
    if (size > kMaxPatternBytes) {
      return Numbered("pattern", index, "is too long with its missing rows added");
    }
    const std::uint64_t block = PadToParagraph(out_);
    if (block > kMaxParapointer) return "the patterns are too many bytes to address";
    const std::size_t start = out_.size();
    out_.resize(start + size, kS3mEndOfRow);
    WriteLe16(&out_[start], static_cast<std::uint16_t>(size));
    std::copy_n(packed.begin(), rows.bytes, out_.begin() + static_cast<std::ptrdiff_t>(start) + 2);
    WriteLe16(&out_[pointer], static_cast<std::uint16_t>(block));
    rebuilt_[at] = static_cast<std::uint16_t>(block);
    return {};
  }

  S3mSource& source_;
  std::vector<std::uint8_t> out_;
  std::size_t orders_ = 0;
  std::size_t instruments_ = 0;
  std::size_t patterns_ = 0;
  std::size_t instrumentPointers_ = 0;
  std::size_t patternPointers_ = 0;
  std::vector<SampleData> samples_;
  std::map<std::uint64_t, std::uint16_t> rebuilt_;  // a block shared by several patterns
};

}  // namespace

bool S3mMemorySource::Read(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  return true;
}

S3mFileSource::S3mFileSource(const std::filesystem::path& path) : in_(path, std::ios::binary) {
  std::error_code ec;
  size_ = std::filesystem::file_size(path, ec);
  open_ = in_.is_open() && !ec;
  if (!open_) size_ = 0;
}

bool S3mFileSource::Read(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (!open_ || offset > size_ || out.size() > size_ - offset) return false;
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset));
  in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!in_ || in_.gcount() != static_cast<std::streamsize>(out.size())) {
    failed_ = true;
    return false;
  }
  return true;
}

S3mModule ReadS3m(S3mSource& source) {
  return Reader(source).Read();
}

bool HasS3mSignature(std::span<const std::uint8_t> file) {
  return file.size() >= kS3mHeaderBytes && file[kS3mTypeOffset] == kS3mModuleType &&
         std::memcmp(&file[kS3mSignatureOffset], kS3mSignature, 4) == 0;
}

std::string CheckS3mStructure(std::span<const std::uint8_t> file) {
  S3mMemorySource source(file);
  return ReadS3m(source).problem;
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
