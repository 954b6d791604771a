#include "pc/rom_fonts.h"

namespace velquint {

// Blank tables until the font drawings land.
const std::array<std::uint8_t, kFont8x8Bytes>& RomFont8x8() {
  static constexpr std::array<std::uint8_t, kFont8x8Bytes> kFont{};
  return kFont;
}

const std::array<std::uint8_t, kFont8x16Bytes>& RomFont8x16() {
  static constexpr std::array<std::uint8_t, kFont8x16Bytes> kFont{};
  return kFont;
}

FontInformation GetFontInformation(std::uint8_t selector) {
  if (selector == 1) return {RomFont8x8().data(), 8};
  return {};
}

}  // namespace velquint
