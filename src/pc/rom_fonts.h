// The video BIOS's fonts: the 8x8 table the graphics modes use (INT 43h) and the 8x16 table the
// text mode is drawn with. 8 or 16 bytes a character, top row first, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace velquint {

inline constexpr int kFont8x8Bytes = 256 * 8;
inline constexpr int kFont8x16Bytes = 256 * 16;

const std::array<std::uint8_t, kFont8x8Bytes>& RomFont8x8();
const std::array<std::uint8_t, kFont8x16Bytes>& RomFont8x16();

// INT 10h AX=1130h pointer selectors (BH). In mode 13h the INT 43h vector holds the whole 8x8
// table; INT 1Fh holds its upper half, codes 80h..FFh, as on the CGA.
inline constexpr std::uint8_t kFontSelectorInt1F = 0;
inline constexpr std::uint8_t kFontSelectorInt43 = 1;
inline constexpr std::uint8_t kFontSelector8x8 = 3;
inline constexpr std::uint8_t kFontSelector8x8Upper = 4;
inline constexpr std::uint8_t kFontSelector8x16 = 6;

// INT 10h AX=1130h: the font table a pointer selector names; a null table for the ones this
// machine has no font for (8x14, the 9-dot alternates).
struct FontInformation {
  const std::uint8_t* table = nullptr;
  std::uint16_t bytesPerCharacter = 0;
};
FontInformation GetFontInformation(std::uint8_t selector);

}  // namespace velquint
