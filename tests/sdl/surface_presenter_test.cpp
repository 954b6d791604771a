/*
 * Checks SurfacePresenter by comparing the window surface, pixel by pixel, with a picture built
 * afresh from the same frame and palette. One presenter lives through the whole test, so each step
 * starts from what the previous one left on the surface, and a missed update shows up as a wrong
 * pixel. Present's result and HandedOverAreas are checked as well, to see that unchanged parts are
 * not sent again.
 */
#include "frontends/sdl/surface_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "frontends/common/frame_picture.h"

namespace velquint {
namespace {

// SDL's dummy video driver keeps a window surface in memory, so the presenter's pixels can be
// read back: after every present they must be the whole picture scaled by the shared scaler,
// centred in black, whatever changed (indexes, the palette, the window's size, the mode).
class SurfacePresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hint must be set before SDL_Init, which is when the video driver is chosen.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // 800x640 is taller than 4:3: the picture takes 800x600 and leaves 20 black rows above and
    // below, so the borders are tested too.
    window_ = SDL_CreateWindow("test", 0, 0, 800, 640, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }
  // Runs even when an assertion in SetUp failed, so the window may still be null. Resetting the
  // hint keeps the dummy driver from carrying over to later tests in the same process.
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }

  // The surface against the slow way: every colour through the DAC, scaled whole, letterboxed.
  void ExpectWholeLook(const FramePicture& frame, const PaletteBuffer& dac, const char* step) {
    // Fetched anew at each call, because resizing the window makes an earlier surface invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    ASSERT_NE(surface, nullptr);
    const auto colours = DacColours(dac);
    const auto picture = frame.shown();
    const PictureSize size = frame.size();
    std::vector<std::uint32_t> rgb(picture.size());
    for (std::size_t i = 0; i < picture.size(); ++i) rgb[i] = colours[picture[i]];
    const PictureRect rect = AspectRect({surface->w, surface->h});
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(rect.width * rect.height));
    SharpScale(rgb, size, scaled, {rect.width, rect.height});
    const auto* pixels = static_cast<const std::uint32_t*>(surface->pixels);
    // The pitch is in bytes and may include padding after each row, so rows are stepped by pitch
    // and not by width.
    const int pitch = surface->pitch / 4;
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        const bool inside =
            x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
        const std::uint32_t expected =
            inside ? scaled[static_cast<std::size_t>((y - rect.y) * rect.width + x - rect.x)] : 0;
        // The top byte of a pixel carries no colour and is left out of the comparison.
        ASSERT_EQ(pixels[y * pitch + x] & 0xFFFFFFu, expected)
            << step << ", at " << x << ',' << y << " of " << surface->w << 'x' << surface->h;
      }
    }
  }

  SDL_Window* window_ = nullptr;
};

TEST_F(SurfacePresenterTest, EveryPresentShowsTheWholeScalesPicture) {
  // A fixed seed gives the same noise on every run, so a failure can be repeated. The top byte is
  // used because the low bits of such a generator repeat after short periods.
  std::uint32_t state = 7;
  const auto noise = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
  };
  PaletteBuffer dac{};
  // DAC components have six bits, hence 0 to 63.
  for (auto& c : dac) c = static_cast<std::uint8_t>(noise() % 64);
  auto frame = std::make_unique<FramePicture>();
  frame->width = 320;
  frame->height = 200;
  auto& picture = frame->pixels;
  for (auto& p : std::span(picture).first(64'000)) p = noise();
  SurfacePresenter presenter(window_, kTextPicturePixels);
  ASSERT_EQ(presenter.Present(*frame, dac, true), PresentOutcome::kShown);
  ExpectWholeLook(*frame, dac, "first picture");

  for (int pass = 0; pass < 3; ++pass) {
    for (int i = 0; i < 200; ++i) picture[(noise() << 8 | noise()) % 64'000] = noise();
    ASSERT_EQ(presenter.Present(*frame, dac, false), PresentOutcome::kShown);
    ExpectWholeLook(*frame, dac, "scattered pixels");
  }
  ASSERT_EQ(presenter.Present(*frame, dac, false), PresentOutcome::kUnchanged);
  ExpectWholeLook(*frame, dac, "nothing changed");
  // The count is for the latest present, not a running total: it is 0 here after several presents
  // that showed changes.
  EXPECT_EQ(presenter.HandedOverAreas(), 0u) << "an unchanged picture is never handed over";

  for (int step = 0; step < 2; ++step) {  // a fade: every entry one step down
    for (auto& c : dac) c = c > 0 ? c - 1 : 0;
    ASSERT_EQ(presenter.Present(*frame, dac, false), PresentOutcome::kShown);
    ExpectWholeLook(*frame, dac, "fade");
  }
  // Each entry has three bytes, so this is the first component of the colour pixel 100 uses, which
  // makes the change visible. Flipping 0x20 moves it by 32 and keeps it within 0 to 63.
  dac[picture[100] * 3] ^= 0x20;  // one entry: a flash
  picture[5] = noise();
  ASSERT_EQ(presenter.Present(*frame, dac, false), PresentOutcome::kShown);
  ExpectWholeLook(*frame, dac, "one entry and a pixel");

  // 1000x500 is wider than 4:3, so the black bars move from top and bottom to the sides.
  SDL_SetWindowSize(window_, 1000, 500);
  ASSERT_EQ(presenter.Present(*frame, dac, false), PresentOutcome::kShown);
  ExpectWholeLook(*frame, dac, "resized");
  // Adding one, with 255 wrapping to 0, always gives a different index, where new noise might
  // repeat the old one.
  picture[63'999] = static_cast<std::uint8_t>(picture[63'999] + 1);
  ASSERT_EQ(presenter.Present(*frame, dac, false), PresentOutcome::kShown);
  ExpectWholeLook(*frame, dac, "the last pixel after resizing");
  EXPECT_EQ(presenter.HandedOverAreas(), 1u) << "one pixel is one area";

  // The picture grows from 64,000 to 288,000 pixels, and the same presenter has to follow without
  // being built again.
  frame->width = 720;
  frame->height = 400;
  for (auto& p : picture) p = noise() % 16;
  ASSERT_EQ(presenter.Present(*frame, dac, false), PresentOutcome::kShown);
  ExpectWholeLook(*frame, dac, "text mode");
}

}  // namespace
}  // namespace velquint
