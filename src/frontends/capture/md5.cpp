/*
 * Computes an MD5 digest over bytes that arrive in pieces of any size. Add hands each whole
 * 64-byte block to Block, which folds it into state_, and keeps the rest in buffer_; length_
 * modulo 64 says how full that buffer is. Finish sends its padding through the same Add, so an
 * object serves for one digest only.
 */
#include "frontends/capture/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velquint {
namespace {

// Each round's shifts, four a round.
constexpr std::array<int, 16> kShifts{7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// K[i] = floor(2^32 |sin(i + 1)|), as RFC 1321 defines them.
constexpr std::array<std::uint32_t, 64> kSines{
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// The casts come before the shifts, since a byte promoted to int would reach the sign bit when
// shifted by 24. Bytes 01 02 03 04 give 0x04030201 on a host of either byte order.
std::uint32_t LittleEndianWord(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

void Md5::Block(const std::uint8_t* block) {
  std::array<std::uint32_t, 16> m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = LittleEndianWord(block + i * 4);
  auto [a, b, c, d] = state_;
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f = 0;
    int g = 0;
    const int round = i / 16;
    if (round == 0) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (round == 1) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (round == 2) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // Worked out before the four words move on, as it needs the old a. Step 17 is in round 1,
    // reads m[6] (86 % 16) and rotates by kShifts[5] = 9.
    const std::uint32_t rotated =
        std::rotl(a + f + kSines[static_cast<std::size_t>(i)] + m[static_cast<std::size_t>(g)],
                  kShifts[static_cast<std::size_t>(round * 4 + i % 4)]);
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::Add(std::span<const std::uint8_t> bytes) {
  std::size_t used = length_ % 64;
  length_ += bytes.size();
  std::size_t at = 0;
  if (used > 0) {
    const std::size_t take = std::min(bytes.size(), 64 - used);
    std::memcpy(buffer_.data() + used, bytes.data(), take);
    at = take;
    if (used + take < 64) return;
    Block(buffer_.data());
  }
  for (; at + 64 <= bytes.size(); at += 64) Block(bytes.data() + at);
  std::memcpy(buffer_.data(), bytes.data() + at, bytes.size() - at);
}

std::string Md5::Finish() {
  // Read before the padding goes in, because Add counts that into length_ too.
  const std::uint64_t bits = length_ * 8;
  // A one bit, zeros to 56 bytes into a block, then the length in bits.
  std::array<std::uint8_t, 72> pad{0x80};
  const std::size_t used = length_ % 64;
  // Includes the 0x80 byte, so it runs from 1 to 64: 55 used bytes take 1, while 56 take 64 and
  // spill into another block. Either way the buffer then holds 56 bytes and the 8 length bytes
  // complete it.
  const std::size_t zeros = used < 56 ? 56 - used : 120 - used;
  Add(std::span(pad.data(), zeros));
  std::array<std::uint8_t, 8> length{};
  for (int i = 0; i < 8; ++i)
    length[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  Add(length);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint32_t word : state_) {
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<std::uint8_t>(word >> (8 * i));
      hex += kHex[byte >> 4];
      hex += kHex[byte & 0xF];
    }
  }
  return hex;
}

std::string Md5Hex(std::span<const std::uint8_t> bytes) {
  Md5 md5;
  md5.Add(bytes);
  return md5.Finish();
}

}  // namespace velquint
