/*
 * Checks the one-bit-per-pixel collision mask in two stages. The first tests write mask bytes by
 * hand and read them back through IsSolid, which fixes the layout. The later ones let DrawLogo
 * fill screen and mask together, then compare both, pixel by pixel, with the built-in picture.
 * Most tests share a fixture whose mask is a view of a plain byte array, so a test can set or
 * inspect raw bytes beside the calls.
 */
#include "effects/collision_mask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/logo_picture.h"

namespace velquint {
namespace {

// Edges are inclusive, hence the - 1 on the right and bottom: a width of 181 from column 65 ends
// at 245.
constexpr int kLeft = kLogoX;
constexpr int kRight = kLogoX + kLogoWidth - 1;  // 245
constexpr int kTop = kLogoY;
constexpr int kBottom = kLogoY + kLogoHeight - 1;  // 198

struct CollisionMaskTest : ::testing::Test {
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  std::array<std::uint8_t, kCollisionMaskBytes> storage{};
  // Views storage rather than holding bytes of its own, so storage must be declared, and thus
  // constructed, first.
  CollisionMask mask{storage};

  bool LogoSolidAt(int x, int row) const {
    // Outside the rectangle the index below would leave the picture or hit a pixel of another row.
    if (x < kLeft || x > kRight || row < kTop || row > kBottom) return false;
    return BuiltInLogoPicture()[(row - kTop) * kLogoWidth + (x - kLeft)] != 0;
  }
  std::uint8_t Pixel(int x, int y) const { return (*screen)[y * kScreenWidth + x]; }
};

TEST_F(CollisionMaskTest, ClearedMaskHasNoSolidPixel) {
  // Starts from all bits set, since the fixture's zeroed bytes would pass without any clearing.
  storage.fill(0xFF);
  ClearCollisionMask(mask);
  for (int x = 0; x < kScreenWidth; ++x) {
    for (int row = 0; row < kScreenHeight; ++row)
      ASSERT_FALSE(IsSolid(mask, x, row)) << x << "," << row;
  }
}

// The byte is (x / 8) * 200 + row and the bit 0x80 >> (x % 8). For (65, 130) that is 8 * 200 + 130
// = 1730 and 0x40.
TEST_F(CollisionMaskTest, AddressesByteColumnsOfRowsWithTheLeftmostPixelHighest) {
  const struct {
    int x, row;
    std::size_t byte;
    std::uint8_t bit;
  } cases[] = {{0, 0, 0, 0x80},     {7, 0, 0, 0x01},        {8, 0, 200, 0x80},
               {3, 199, 199, 0x10}, {319, 199, 7999, 0x01}, {65, 130, 1730, 0x40}};
  for (const auto& c : cases) {
    storage.fill(0);
    storage[c.byte] = c.bit;
    EXPECT_TRUE(IsSolid(mask, c.x, c.row)) << c.x << "," << c.row;
    // Flipping the lowest bit of x gives a neighbour in the same byte, so a test of the whole byte
    // would fail here.
    EXPECT_FALSE(IsSolid(mask, c.x ^ 1, c.row)) << c.x << "," << c.row;
    storage[c.byte] = static_cast<std::uint8_t>(~c.bit);
    EXPECT_FALSE(IsSolid(mask, c.x, c.row)) << c.x << "," << c.row;
  }
}

TEST_F(CollisionMaskTest, OffTheScreenIsNeverSolid) {
  storage.fill(0xFF);
  // Unchecked, some of these would still hit a byte of the mask: (100, 200) gives 12 * 200 + 200 =
  // 2600, which is row 0 of the next byte column.
  const struct { int x, row; } cases[] = {{-1, 100}, {320, 100}, {100, -1}, {100, 200}, {-8, -1}};
  for (const auto& c : cases) EXPECT_FALSE(IsSolid(mask, c.x, c.row)) << c.x << "," << c.row;
}

TEST_F(CollisionMaskTest, LogoMarksExactlyItsNonZeroPixelsAndOverwritesItsRectangle) {
  // A non-zero backdrop shows that the picture's zero pixels are written to the screen too, though
  // they set no mask bit.
  screen->fill(0x77);
  DrawLogo(*screen, mask, kLogoX, kLogoY);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      ASSERT_EQ(IsSolid(mask, x, y), LogoSolidAt(x, y)) << x << "," << y;
      const bool inside = x >= kLeft && x <= kRight && y >= kTop && y <= kBottom;
      const std::uint8_t expected =
          inside ? BuiltInLogoPicture()[(y - kTop) * kLogoWidth + (x - kLeft)] : 0x77;
      ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
    }
  }
  // The bottom row of the screen stays outside the picture.
  for (int x = 0; x < kScreenWidth; ++x) EXPECT_EQ(Pixel(x, 199), 0x77);
}

// Byte-column 8 holds x 64..71 and byte-column 30 x 240..247; the logo covers 65..245.
TEST_F(CollisionMaskTest, EdgeByteColumnsSetOnlyTheLogosBits) {
  DrawLogo(*screen, mask, kLogoX, kLogoY);
  std::uint8_t column8 = 0;
  std::uint8_t column30 = 0;
  for (int row = 0; row < kScreenHeight; ++row) {
    // ORing all 200 rows leaves a bit clear only if no row set it.
    column8 |= storage[8 * 200 + row];
    column30 |= storage[30 * 200 + row];
  }
  EXPECT_EQ(column8 & 0x80, 0) << "x 64 lies left of the logo";
  EXPECT_NE(column8 & 0x40, 0) << "the logo touches its left edge, x 65";
  EXPECT_EQ(column30 & 0x03, 0) << "x 246 and 247 lie right of the logo";
  EXPECT_NE(column30 & 0x04, 0) << "the logo touches its right edge, x 245";
}

TEST_F(CollisionMaskTest, DrawingAgainChangesNothingAndZeroPixelsClearNoBit) {
  // A bit set before, under a zero pixel of the picture (the top-left corner is background).
  ASSERT_EQ(BuiltInLogoPicture()[0], 0);
  storage[(kLeft / 8) * 200 + kTop] |= BitMaskTable[kLeft % 8];
  DrawLogo(*screen, mask, kLogoX, kLogoY);
  // Taken after the first draw, so these copies include the preset bit; the last check shows that
  // it outlived both draws.
  const auto maskOnce = storage;
  const Screen screenOnce = *screen;
  DrawLogo(*screen, mask, kLogoX, kLogoY);
  EXPECT_EQ(storage, maskOnce);
  EXPECT_EQ(*screen, screenOnce);
  EXPECT_TRUE(IsSolid(mask, kLeft, kTop));
}

// Drawn elsewhere, the picture may reach past the right edge or the bottom: the pixels that are
// on the screen set their bits as ever; those past it set none, neither past the mask's end nor
// in another row or column.
TEST(CollisionMaskOffTheScreen, OnlyThePixelsOnTheScreenSetBits) {
  // With a width of 181, x 200 puts columns 320 to 380 off the screen, while x 319 leaves a single
  // column on it.
  const struct {
    std::uint16_t x, y;
  } cases[] = {{200, 170}, {0, 190}, {319, 0}, {kLogoX, 199}, {280, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    auto screen = std::make_unique<Screen>();
    constexpr std::size_t kGuard = 512;
    // The mask covers only the first part of this buffer. A write just past its end, such as row
    // 200 of the last byte column, lands in the zeroed guard, where the final loop finds it.
    std::vector<std::uint8_t> storage(kCollisionMaskBytes + kGuard, 0);
    const CollisionMask mask(storage.data(), kCollisionMaskBytes);
    DrawLogo(*screen, mask, c.x, c.y);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = x >= c.x && x < c.x + kLogoWidth && y >= c.y && y < c.y + kLogoHeight;
        const bool solid = inside && BuiltInLogoPicture()[(y - c.y) * kLogoWidth + (x - c.x)] != 0;
        ASSERT_EQ(IsSolid(mask, x, y), solid) << x << "," << y;
      }
    }
    for (std::size_t i = kCollisionMaskBytes; i < storage.size(); ++i) {
      ASSERT_EQ(storage[i], 0) << "written " << i - kCollisionMaskBytes << " bytes past the mask";
    }
  }
}

}  // namespace
}  // namespace velquint
