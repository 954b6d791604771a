// The program's icon, for the desktop's menus and the window: the logo's first letter, the gold
// "V" with its raised sides, on a transparent square. It is made from the logo picture, so it
// follows every change to the art.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velquint {

// The sizes of the hicolor icon theme that the program installs.
inline constexpr std::array<int, 6> kAppIconSizes = {16, 32, 48, 64, 128, 256};

// A margin of 1/16 of the size on each side, at least one pixel, as icon themes expect.
inline constexpr int kAppIconMarginDivisor = 16;

struct AppIcon {
  int size = 0;
  // size x size pixels, rows from the top, 0xAARRGGBB, not premultiplied.
  std::vector<std::uint32_t> pixels;
};

// The letter in the logo picture: the columns of the first letter, the rows above the plaque.
struct LogoBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

LogoBox AppIconLetterBox();

// size >= 1.
AppIcon MakeAppIcon(int size);

}  // namespace velquint
