// The player's reading of an S3M module before libxmp sees it, and the two header fields the
// demo reports. The module is read as Scream Tracker read it: the header first, then only the
// blocks it addresses, each pattern within its own block (missing rows are empty). libxmp 4.5.0
// trusts counts and parapointers and has known faults on malformed modules, so what it is given
// is the module rebuilt from those blocks, with nothing pointing outside it: no sample's loop
// reaches past the sample's data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace velquint {

// Where a module's bytes come from: a file read piece by piece, or bytes in memory.
class S3mSource {
 public:
  virtual ~S3mSource() = default;
  virtual std::uint64_t Size() const = 0;
  // The out.size() bytes at `offset`; false when the source does not hold them all.
  virtual bool Read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  // True once a read inside the source has failed (an input error, not a short file).
  virtual bool Failed() const { return false; }
};

class S3mMemorySource final : public S3mSource {
 public:
  explicit S3mMemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

class S3mFileSource final : public S3mSource {
 public:
  explicit S3mFileSource(const std::filesystem::path& path);
  bool IsOpen() const { return open_; }
  std::uint64_t Size() const override { return size_; }
  bool Read(std::uint64_t offset, std::span<std::uint8_t> out) override;
  bool Failed() const override { return failed_; }

 private:
  std::ifstream in_;
  bool open_ = false;
  bool failed_ = false;
  std::uint64_t size_ = 0;
};

struct S3mModule {
  std::vector<std::uint8_t> bytes;  // the module rebuilt; empty when refused
  std::string problem;              // empty when read; otherwise what is wrong, for diagnostics
};

// Reads the module. Its memory is what the blocks hold, whatever the source's size; running out
// of memory throws std::bad_alloc.
S3mModule ReadS3m(S3mSource& source);

// True for the "SCRM" signature at 44 and the module type 16 at 29.
bool HasS3mSignature(std::span<const std::uint8_t> file);

// Empty when ReadS3m takes the bytes; otherwise what is wrong.
std::string CheckS3mStructure(std::span<const std::uint8_t> file);

// The title: the 28 bytes at 0 up to the first zero byte.
std::string S3mTitle(std::span<const std::uint8_t> file);

// The version word at 28h as a number: bits 8..11 major, 4..7 and 0..3 the minor digits.
double S3mTrackerVersion(std::uint16_t word);

}  // namespace velquint
