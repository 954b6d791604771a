// One bit per screen pixel, 40 byte-columns of 200 rows: the byte of pixel (x, row) is
// (x / 8) * 200 + row, its bit BitMaskTable[x % 8]. Set bits are where the logo is solid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/vga.h"

namespace velquint {

inline constexpr std::size_t kCollisionMaskBytes = 8000;

using CollisionMask = std::span<std::uint8_t, kCollisionMaskBytes>;

// The bit of pixel x within a byte of eight: the leftmost pixel is the most significant bit.
// NOLINTNEXTLINE(readability-identifier-naming): the 1995 program's name for it.
inline constexpr std::array<std::uint8_t, 8> BitMaskTable = {0x80, 0x40, 0x20, 0x10,
                                                             0x08, 0x04, 0x02, 0x01};

inline constexpr std::uint16_t kLogoX = 65;
inline constexpr std::uint16_t kLogoY = 130;

void ClearCollisionMask(CollisionMask mask);
// Copies the logo to the screen, zeros included, and marks its non-zero pixels solid.
void DrawLogo(Screen& screen, CollisionMask mask, std::uint16_t x, std::uint16_t y);
// Row counted from the top; a pixel off the screen is never solid.
bool IsSolid(CollisionMask mask, int x, int row);

}  // namespace velquint
