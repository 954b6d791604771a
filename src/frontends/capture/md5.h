// MD5 (RFC 1321), for the frame checksums ffmpeg's framemd5 form names: not for anything a
// checksum must withstand on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace velquint {

class Md5 {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  // The digest of everything added, as 32 lower-case hex digits; the state is used up.
  std::string Finish();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 4> state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::array<std::uint8_t, 64> buffer_{};
  std::uint64_t length_ = 0;  // bytes added
};

// The digest of `bytes` at once.
std::string Md5Hex(std::span<const std::uint8_t> bytes);

}  // namespace velquint
