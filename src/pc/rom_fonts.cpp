#include "pc/rom_fonts.h"

// The tables themselves are drawn in rom_font_8x8_art.cpp and rom_font_8x16_art.cpp.

namespace velquint {
namespace {

constexpr int kHalfFont8x8Bytes = kFont8x8Bytes / 2;

}  // namespace

FontInformation GetFontInformation(std::uint8_t selector) {
  switch (selector) {
    case kFontSelectorInt43:
    case kFontSelector8x8:
      return {RomFont8x8().data(), 8};
    case kFontSelectorInt1F:
    case kFontSelector8x8Upper:
      return {RomFont8x8().data() + kHalfFont8x8Bytes, 8};
    case kFontSelector8x16:
      return {RomFont8x16().data(), 16};
    default:  // the 8x14 and 9-dot tables: this machine has none
      return {};
  }
}

}  // namespace velquint
