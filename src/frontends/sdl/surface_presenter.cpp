/*
 * Keeps the last picture as indexes, palette and colours, and uses them to work out which
 * rectangles of the next one must be rescaled into the window surface. Present first settles the
 * geometry, then brings the kept copies up to date, and only then locks the surface, scales and
 * hands over. A change of size turns a partial present into a whole one.
 */
#include "frontends/sdl/surface_presenter.h"

#include <algorithm>

#include "frontends/common/frame_picture.h"
#include "frontends/sdl/changed_areas.h"

namespace velquint {
// Alpha is not compared, so a 32-bit format passes with or without an alpha mask.
bool IsScalerFormat(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rmask == 0xFF0000u && format.Gmask == 0xFF00u &&
         format.Bmask == 0xFFu;
}

// The pixel buffers are sized once here, and each present uses only their first width * height
// entries, so no picture may exceed maxPixels.
SurfacePresenter::SurfacePresenter(SDL_Window* window, std::size_t maxPixels, WindowScaling scaling)
    : window_(window),
      scaling_(scaling),
      shown_(maxPixels),
      colours_(maxPixels),
      recoloured_(maxPixels) {
  // A rain pass changes a few hundred places; a fade every pixel, in one area.
  changed_.reserve(1024);
  updates_.reserve(1024);
}

PresentOutcome SurfacePresenter::Present(const FramePicture& frame, const PaletteBuffer& dac,
                                         bool whole) {
  const std::span<const std::uint8_t> picture = frame.shown();
  const PictureSize size = frame.size();
  SDL_Window* window = window_;
  // Fetched at each present, because SDL invalidates the surface when the window is resized.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || !IsScalerFormat(*surface->format)) return PresentOutcome::kFailed;
  const auto pixels = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  const PictureSize surfaceSize{surface->w, surface->h};
  const PictureRect rect = PlacedPicture(surfaceSize, size, scaling_);
  const PictureSize target{rect.width, rect.height};
  if (!scaler_ || scaler_->source() != size || scaler_->target() != target) {
    scaler_.emplace(size, target);
    whole = true;
  }
  // A resize can change only the letterbox and leave the target size alone, so the scaler check
  // does not cover it.
  if (surfaceSize != surfaceSize_) whole = true;
  surfaceSize_ = surfaceSize;
  const auto colours = DacColours(dac);
  std::span<std::uint32_t> now(colours_.data(), pixels);
  const PictureRect entire{0, 0, size.width, size.height};
  const auto width = static_cast<std::size_t>(size.width);
  if (whole) {
    ColourArea(picture, size.width, entire, colours, now, width);
    std::copy(picture.begin(), picture.end(), shown_.begin());
  } else if (dac != shownDac_) {
    // A new palette: compare colours, as a fade changes every one of them and a flash only some.
    ColourArea(picture, size.width, entire, colours, recoloured_, width);
    // Must come before the swap, while `now` still views the old colours.
    FindChangedAreas(now, std::span(recoloured_.data(), pixels), size, changed_);
    colours_.swap(recoloured_);  // the new colours are the ones shown from now on
    // The swap exchanges the vectors' storage, so the old span would still view the previous
    // colours.
    now = std::span(colours_.data(), pixels);
    std::copy(picture.begin(), picture.end(), shown_.begin());
  } else {
    // The same palette: where the indexes changed, and only there new colours and indexes.
    FindChangedAreas(std::span(shown_.data(), pixels), picture, size, changed_);
    for (const PictureRect& area : changed_) {
      ColourArea(picture, size.width, area, colours, now, width);
      for (int y = area.y; y < area.y + area.height; ++y) {
        const std::size_t from =
            static_cast<std::size_t>(y) * width + static_cast<std::size_t>(area.x);
        std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>(from), area.width,
                    shown_.begin() + static_cast<std::ptrdiff_t>(from));
      }
    }
  }
  shownDac_ = dac;
  updates_.clear();  // nothing handed over yet by this present
  // A whole present does not refresh changed_, which may hold an earlier present's areas, so
  // `whole` is tested first.
  if (!whole && changed_.empty()) return PresentOutcome::kUnchanged;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return PresentOutcome::kFailed;
  // SDL gives the pitch in bytes and rows may be padded: 6400 bytes make a step of 1600 pixels.
  const auto pitch = static_cast<std::size_t>(surface->pitch) / sizeof(std::uint32_t);
  const std::span<std::uint32_t> all(static_cast<std::uint32_t*>(surface->pixels),
                                     pitch * static_cast<std::size_t>(surface->h));
  // With that step, a picture placed at x 160, y 10 starts at 10 * 1600 + 160 = 16160.
  const std::span<std::uint32_t> inPicture =
      all.subspan(static_cast<std::size_t>(rect.y) * pitch + static_cast<std::size_t>(rect.x));
  if (whole) {
    std::fill(all.begin(), all.end(), 0u);
    scaler_->ScaleArea(now, {0, 0, target.width, target.height}, inPicture, pitch);
  } else {
    for (const PictureRect& area : changed_) {
      const PictureRect out = scaler_->OutputAreaOf(area);
      scaler_->ScaleArea(now, out, inPicture, pitch);
      // `out` is relative to the picture, while SDL wants surface coordinates.
      updates_.push_back({rect.x + out.x, rect.y + out.y, out.width, out.height});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // A whole present leaves updates_ empty, so HandedOverAreas() is then 0.
  const int failed = whole ? SDL_UpdateWindowSurface(window)
                           : SDL_UpdateWindowSurfaceRects(window, updates_.data(),
                                                          static_cast<int>(updates_.size()));
  return failed == 0 ? PresentOutcome::kShown : PresentOutcome::kFailed;
}

}  // namespace velquint
