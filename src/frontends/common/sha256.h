// SHA-256 (FIPS 180-4), the digest a build checks what it makes against, as sha256sum prints it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velquint {

class Sha256 {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  void Add(std::string_view text);
  // The digest of everything added, in lowercase hexadecimal; nothing is added after it.
  std::string Finish();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace velquint
