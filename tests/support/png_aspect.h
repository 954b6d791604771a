// The pixel's shape a PNG file says in its pHYs chunk, read back with libpng.
#pragma once

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

namespace velquint::testing {

// Pixels per unit across and down, or nothing when the file has no pHYs chunk or is no PNG.
inline std::optional<std::pair<std::uint32_t, std::uint32_t>> PngPixelsPerUnit(
    const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> found;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 across = 0;
    png_uint_32 down = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &across, &down, &unit) != 0) found.emplace(across, down);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return found;
}

}  // namespace velquint::testing
