#include "effects/collision_mask.h"

#include <algorithm>

#include "assets/logo_picture.h"

namespace velquint {
namespace {

constexpr int kMaskRows = kScreenHeight;
constexpr int kPixelsPerByte = 8;

constexpr std::size_t MaskByteIndex(int x, int row) {
  return static_cast<std::size_t>(x / kPixelsPerByte) * kMaskRows + row;
}

}  // namespace

void ClearCollisionMask(CollisionMask mask) {
  std::fill(mask.begin(), mask.end(), std::uint8_t{0});
}

void DrawLogo(Screen& screen, CollisionMask mask, std::uint16_t x, std::uint16_t y) {
  const LogoPicture& logo = BuiltInLogoPicture();
  for (int r = 0; r < kLogoHeight; ++r) {
    for (int c = 0; c < kLogoWidth; ++c) {
      const std::uint8_t v = logo[r * kLogoWidth + c];
      const int screenX = x + c;
      const int screenY = y + r;
      // Zeros too: the whole rectangle is overwritten.
      PutPixel(screen, static_cast<std::uint16_t>(screenX), static_cast<std::uint16_t>(screenY), v);
      // The one call keeps the picture on the screen; a pixel off it has no mask bit to set.
      if (v == 0 || screenX >= kScreenWidth || screenY >= kMaskRows) continue;
      mask[MaskByteIndex(screenX, screenY)] |= BitMaskTable[screenX % kPixelsPerByte];
    }
  }
}

bool IsSolid(CollisionMask mask, int x, int row) {
  if (x < 0 || x >= kScreenWidth || row < 0 || row >= kMaskRows) return false;
  return (mask[MaskByteIndex(x, row)] & BitMaskTable[x % kPixelsPerByte]) != 0;
}

}  // namespace velquint
