// The window's picture scaled on the CPU and handed over as finished pixels through the window
// surface, for displays without a GPU: there a software rasterizer would draw the whole window
// with linear filtering for every picture, while this rescales and hands over only what changed.
// The scaler is the one of screenshots and the capture's video, so the look is the same.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "frontends/common/picture_geometry.h"
#include "frontends/common/sharp_scaler.h"
#include "pc/vga.h"

namespace velquint {

// Whether a renderer draws on the CPU: SDL's "software" one, or OpenGL whose renderer string
// names Mesa's llvmpipe, softpipe or swrast (every VM, remote desktop and GPU-less machine).
bool IsSoftwareRasterizer(std::string_view rendererName, std::string_view glRenderer);

// Whether a surface holds pixels as the scaler writes them (0xRRGGBB in 32 bits).
bool IsScalerFormat(const SDL_PixelFormat& format);

// What a present did: failed, found the picture as it was shown (nothing handed over), or
// handed over what changed.
enum class PresentOutcome { kFailed, kUnchanged, kShown };

class SurfacePresenter {
 public:
  // `maxPixels`: the most pixels a picture can have.
  explicit SurfacePresenter(std::size_t maxPixels);

  // Shows `picture` (DAC indexes, `size`) through `dac` in the window's surface. `whole` starts
  // afresh (the letterbox cleared, every pixel scaled), as after the window's size or mode
  // changed; otherwise only what differs from the last picture is scaled and handed over.
  // kFailed when SDL gives no surface of the scaler's format.
  PresentOutcome Present(SDL_Window* window, std::span<const std::uint8_t> picture,
                         PictureSize size, const PaletteBuffer& dac, bool whole);
  // How many rectangles the last present handed over.
  std::size_t HandedOverAreas() const { return updates_.size(); }

 private:
  std::optional<SharpScaler> scaler_;
  PictureSize surfaceSize_{};
  // The picture shown, as DAC indexes with its DAC and as colours; `recoloured_` takes the
  // colours of a new DAC to compare with.
  std::vector<std::uint8_t> shown_;
  PaletteBuffer shownDac_{};
  std::vector<std::uint32_t> colours_;
  std::vector<std::uint32_t> recoloured_;
  std::vector<PictureRect> changed_;
  std::vector<SDL_Rect> updates_;
};

}  // namespace velquint
