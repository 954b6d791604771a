// The window's picture scaled on the GPU: the indexes as colours in a streaming texture, scaled up
// by whole pixels into a target texture (nearest neighbour), and that one smoothly to the 4:3
// rectangle, so no pixel comes out wider than its neighbours.
#pragma once

#include "frontends/sdl/presenter.h"

namespace velquint {

class RendererPresenter final : public Presenter {
 public:
  // Draws with `renderer`, made for `window`, as `scaling` places the picture.
  RendererPresenter(SDL_Window* window, SdlRendererHandle renderer,
                    WindowScaling scaling = WindowScaling::kSharp);

  PresentOutcome Present(const FramePicture& picture, const PaletteBuffer& dac,
                         bool whole) override;

 private:
  bool Upload(std::span<const std::uint8_t> picture, PictureSize size, const PaletteBuffer& dac);

  // In this order, so that the textures go before their renderer.
  SdlRendererHandle renderer_;
  WindowScaling scaling_;
  SdlTextureHandle source_;
  SdlTextureHandle prescaled_;
  PictureSize sourceSize_{};
  PictureSize prescaledSize_{};
  PictureSize maxTextureSize_{};
  PictureSize displaySize_{};
};

}  // namespace velquint
