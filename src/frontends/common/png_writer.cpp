/*
 * Encodes 8-bit-a-channel images as PNG through libpng. The indexed writer hands its bytes and a
 * converted palette to WritePng, while the two packed writers share WritePackedPng, which unpacks
 * 32-bit pixels into one reused row. WritePng pulls rows from the top through a callback, one at a
 * time, so no converted copy of the whole picture is held. A failure returns false with a text in
 * `error`, which success leaves as it was.
 */
#include "frontends/common/png_writer.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "frontends/common/platform.h"

namespace velquint {
namespace {

constexpr int kFastCompression = 1;

struct FileCloser {
  // unique_ptr calls its deleter only for a non-null pointer, so fclose is not given null.
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng's faults end the write through its jump buffer, with nothing printed: the caller says
// once what went wrong, with the system's reason.
[[noreturn]] void Fault(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}
void Warning(png_structp /*png*/, png_const_charp /*message*/) {}

std::string CannotWrite(const std::filesystem::path& path, int error) {
  return "cannot write " + path.string() +
         (error != 0 ? ": " + std::string(std::strerror(error)) : "");
}

// Writes the header, an optional palette, the pixel's shape when given and the rows `row(y)`
// gives.
bool WritePng(const std::filesystem::path& path, int width, int height, int colorType,
              const std::array<png_color, kPaletteEntries>* palette,
              std::optional<PixelAspect> aspect, const std::function<const std::uint8_t*(int)>& row,
              std::string& error, bool newFileOnly = false) {
  // Cleared so that a value left by an earlier call is not reported as this write's reason; if it
  // is still 0 at a fault, EIO stands in.
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(CreateFileForUpdate(path, newFileOnly));
  if (!file) {
    error = CannotWrite(path, errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fault, Warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Catches both failures: without png there is no info either, and destroying a null png does
  // nothing.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory writing " + path.string();
    return false;
  }
  // Fault's jump lands here from the libpng calls below, so the buffer must be set before them.
  // png and info keep their values because neither changes between here and a jump.
  if (setjmp(png_jmpbuf(png))) {
    // Read before the cleanup, which may change errno.
    const int reason = errno;
    png_destroy_write_struct(&png, &info);
    error = CannotWrite(path, reason != 0 ? reason : EIO);
    return false;
  }
  png_init_io(png, file.get());
  png_set_compression_level(png, kFastCompression);
  // Unfiltered rows go to the compressor as they are, which spares trying filters on true-colour
  // rows.
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette->data(), kPaletteEntries);
  if (aspect) png_set_pHYs(png, info, aspect->across, aspect->down, PNG_RESOLUTION_UNKNOWN);
  // Writes the chunks that precede the pixel data, so palette and pixel shape must be set by now.
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(row(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A full disk may show only when the last bytes go out, at the close.
  const bool flushed = std::fflush(file.get()) == 0;
  // Saved because fclose may overwrite it; when both calls fail, the flush's reason is the one
  // reported.
  const int reason = errno;
  // release() gives up ownership first, so FileCloser does not close the file a second time.
  const bool closed = std::fclose(file.release()) == 0;
  if (!flushed || !closed) {
    error = CannotWrite(path, !flushed ? reason : errno);
    return false;
  }
  return true;
}

// 0xAARRGGBB pixels as RGB, or as RGBA when `alpha`.
bool WritePackedPng(const std::filesystem::path& path, int width, int height,
                    const std::uint32_t* pixels, bool alpha, std::optional<PixelAspect> aspect,
                    bool newFileOnly, std::string& error) {
  const int channels = alpha ? 4 : 3;
  // Each callback overwrites this row, which works because png_write_row is done with the bytes
  // when it returns. At 320 pixels it is 960 bytes for RGB, 1280 with alpha.
  std::vector<std::uint8_t> line(static_cast<std::size_t>(width) * channels);
  return WritePng(
      path, width, height, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, nullptr, aspect,
      [&](int y) {
        const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
          std::uint8_t* out = line.data() + static_cast<std::ptrdiff_t>(x) * channels;
          // The casts keep the low byte of each shift: 0x80FF4020 gives FF, 40, 20 and, with
          // alpha, 80.
          out[0] = static_cast<std::uint8_t>(in[x] >> 16);
          out[1] = static_cast<std::uint8_t>(in[x] >> 8);
          out[2] = static_cast<std::uint8_t>(in[x]);
          if (alpha) out[3] = static_cast<std::uint8_t>(in[x] >> 24);
        }
        return line.data();
      },
      error, newFileOnly);
}

}  // namespace

bool WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     const std::uint8_t* indexes, const PaletteBuffer& dac, PixelAspect aspect,
                     std::string& error) {
  std::array<png_color, kPaletteEntries> palette{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Each colour is three entries in a row, so colour 2 comes from dac[6] to dac[8].
    palette[i] = {DacChannelTo8Bit(dac[i * 3]), DacChannelTo8Bit(dac[i * 3 + 1]),
                  DacChannelTo8Bit(dac[i * 3 + 2])};
  }
  // Rows are `width` bytes apart with no padding, so the callback points into the caller's buffer
  // without copying.
  return WritePng(
      path, width, height, PNG_COLOR_TYPE_PALETTE, &palette, aspect,
      [&](int y) { return indexes + static_cast<std::ptrdiff_t>(y) * width; }, error);
}

bool WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 const std::uint32_t* pixels, PixelAspect aspect, std::string& error) {
  return WritePackedPng(path, width, height, pixels, false, aspect, true, error);
}

bool WriteArgbPng(const std::filesystem::path& path, int width, int height,
                  const std::uint32_t* pixels, std::string& error) {
  return WritePackedPng(path, width, height, pixels, true, std::nullopt, false, error);
}

}  // namespace velquint
