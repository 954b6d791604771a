// The window's picture scaled on the CPU and handed over as finished pixels through the window
// surface, for displays without a GPU: there a software rasterizer would draw the whole window
// with linear filtering for every picture, while this rescales and hands over only what changed.
// The scaler is the one of screenshots and the capture's video, so the look is the same.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "frontends/common/picture_geometry.h"
#include "frontends/common/sharp_scaler.h"
#include "frontends/sdl/presenter.h"
#include "pc/vga.h"

namespace velquint {

// Whether a surface holds pixels as the scaler writes them (0xRRGGBB in 32 bits).
bool IsScalerFormat(const SDL_PixelFormat& format);

class SurfacePresenter final : public Presenter {
 public:
  // Shows in `window`'s surface as `scaling` places it; `maxPixels`: the most pixels a picture
  // can have.
  SurfacePresenter(SDL_Window* window, std::size_t maxPixels,
                   WindowScaling scaling = WindowScaling::kSharp);

  // `whole` clears the letterbox and scales every pixel; otherwise only what differs from the
  // last picture is scaled and handed over. kFailed when SDL gives no surface of the scaler's
  // format.
  PresentOutcome Present(const FramePicture& picture, const PaletteBuffer& dac,
                         bool whole) override;
  // How many rectangles the last present handed over.
  std::size_t HandedOverAreas() const { return updates_.size(); }

 private:
  SDL_Window* window_;
  WindowScaling scaling_;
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
