// velquint-icon OUT.png SIZE: the program's icon at SIZE x SIZE pixels, for the icon theme.
#include <cstdlib>
#include <iostream>
#include <string>

#include "assets/app_icon.h"
#include "frontends/common/png_writer.h"

int main(int argc, char** argv) {
  using namespace velquint;
  constexpr int kLargestSize = 1024;
  if (argc != 3) {
    std::cerr << "usage: velquint-icon OUT.png SIZE\n";
    return 2;
  }
  const int size = std::atoi(argv[2]);
  if (size < 1 || size > kLargestSize) {
    std::cerr << "velquint-icon: SIZE must be 1.." << kLargestSize << "\n";
    return 2;
  }
  const AppIcon icon = MakeAppIcon(size);
  std::string error;
  if (!WriteArgbPng(argv[1], icon.size, icon.size, icon.pixels.data(), error)) {
    std::cerr << "velquint-icon: " << error << "\n";
    return 1;
  }
  return 0;
}
