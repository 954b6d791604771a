/*
 * Draws each picture in two passes on SDL's renderer: the colours go into a source texture, that
 * is enlarged into a prescaled target texture, and the target is scaled into the window's
 * rectangle over black. Both textures are kept between pictures and made anew only when their size
 * changes. Upload must come first in Present, since the prescale size is worked out from the
 * source size it records.
 */
#include "frontends/sdl/renderer_presenter.h"

#include <algorithm>

#include "frontends/common/frame_picture.h"
#include "frontends/common/picture_geometry.h"

namespace velquint {
namespace {

// Keeps `texture` at `size`, making it anew when the size changes; false when SDL cannot.
bool FitTexture(SDL_Renderer* renderer, SdlTextureHandle& texture, PictureSize& textureSize,
                PictureSize size, int access, SDL_ScaleMode scaleMode) {
  // The old texture is freed before the new one is made, so both never take memory together. After
  // a failure the handle is empty, which makes the next call try again even though `textureSize`
  // still holds the former size.
  if (texture && textureSize == size) return true;
  texture.reset();
  texture.reset(
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, size.width, size.height));
  if (!texture) return false;
  SDL_SetTextureScaleMode(texture.get(), scaleMode);
  textureSize = size;
  return true;
}

}  // namespace

RendererPresenter::RendererPresenter(SDL_Window* window, SdlRendererHandle renderer,
                                     WindowScaling scaling)
    : renderer_(std::move(renderer)), scaling_(scaling) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_.get(), &info);
  maxTextureSize_ = {info.max_texture_width, info.max_texture_height};
  SDL_DisplayMode desktop{};
  // SDL gives a negative index when it cannot tell the window's display; the first display stands
  // in then. If the mode is not known either, `displaySize_` stays 0x0.
  if (SDL_GetDesktopDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &desktop) == 0) {
    displaySize_ = {desktop.w, desktop.h};
  }
}

bool RendererPresenter::Upload(std::span<const std::uint8_t> picture, PictureSize size,
                               const PaletteBuffer& dac) {
  if (!FitTexture(renderer_.get(), source_, sourceSize_, size, SDL_TEXTUREACCESS_STREAMING,
                  SDL_ScaleModeNearest)) {
    return false;
  }
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(source_.get(), nullptr, &texels, &pitch) != 0) return false;
  // SDL counts the pitch in bytes and may pad rows, while ColourArea is given it in pixels: a
  // 320-pixel row with a pitch of 1536 bytes steps by 384 words, not 320.
  const auto pitchPixels = static_cast<std::size_t>(pitch) / sizeof(std::uint32_t);
  ColourArea(
      picture, size.width, {0, 0, size.width, size.height}, DacColours(dac, PixelLayout::kArgb),
      {static_cast<std::uint32_t*>(texels), pitchPixels * static_cast<std::size_t>(size.height)},
      pitchPixels);
  SDL_UnlockTexture(source_.get());
  return true;
}

// The renderer draws the whole window for every picture: `whole` changes nothing.
PresentOutcome RendererPresenter::Present(const FramePicture& picture, const PaletteBuffer& dac,
                                          bool /*whole*/) {
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &outputWidth, &outputHeight);
  // The drawable's own pixels, which on a high-DPI output are more than the window's size.
  const PictureRect rect = PlacedPicture({outputWidth, outputHeight}, picture.size(), scaling_);
  if (!Upload(picture.shown(), picture.size(), dac)) return PresentOutcome::kFailed;
  // Sized from this frame's rectangle, so resizing the window can change the prescaled texture
  // too, while the source texture depends on the picture alone.
  const PictureSize scaled =
      GpuPrescaleSize(sourceSize_, {rect.width, rect.height}, displaySize_, maxTextureSize_);
  if (!FitTexture(renderer_.get(), prescaled_, prescaledSize_, scaled, SDL_TEXTUREACCESS_TARGET,
                  SDL_ScaleModeLinear)) {
    return PresentOutcome::kFailed;
  }
  SDL_Renderer* renderer = renderer_.get();
  // First pass: fills the whole prescaled texture, with nearest-neighbour sampling as set on
  // `source_`. The target must go back to null before the clear, or the black and the second pass
  // would land in the texture instead of the window.
  SDL_SetRenderTarget(renderer, prescaled_.get());
  SDL_RenderCopy(renderer, source_.get(), nullptr, nullptr);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
  // Second pass: the linear mode of `prescaled_` smooths the remaining scale to the rectangle;
  // what lies outside it keeps the black of the clear.
  SDL_RenderCopy(renderer, prescaled_.get(), nullptr, &target);
  SDL_RenderPresent(renderer);
  return PresentOutcome::kShown;
}

}  // namespace velquint
