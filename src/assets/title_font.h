// The big letter font of the title cards: "VGACHA", width, height, count, then the glyphs,
// one shade 0..6 per pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velquint {

inline constexpr std::size_t kTitleFontHeaderBytes = 9;
inline constexpr int kTitleGlyphWidth = 20;
inline constexpr int kTitleGlyphHeight = 31;
inline constexpr int kTitleGlyphBytes = kTitleGlyphWidth * kTitleGlyphHeight;
inline constexpr int kTitleFontGlyphs = 27;
inline constexpr std::size_t kTitleFontBytes =
    kTitleFontHeaderBytes + kTitleFontGlyphs * kTitleGlyphBytes;

using TitleFontBlock = std::array<std::uint8_t, kTitleFontBytes>;

// Made from the title font's text art (assets/title_font_art.h).
const TitleFontBlock& BuiltInTitleFont();

}  // namespace velquint
