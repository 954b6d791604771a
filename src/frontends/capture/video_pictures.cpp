#include "frontends/capture/video_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velquint {
namespace {

// BT.709's weights of red and blue in the luma; green has the rest.
constexpr double kRedWeight = 0.2126;
constexpr double kBlueWeight = 0.0722;
// Limited range: luma 16..235 (219 steps), chroma 16..240 (224 steps) around 128.
constexpr double kLumaBlack = 16;
constexpr double kLumaSteps = 219;
constexpr double kChromaZero = 128;
constexpr double kChromaSteps = 224;

std::uint8_t Rounded(double v, double low, double high) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, low, high)));
}

}  // namespace

VideoColour Bt709Colour(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
  const double r = r8 / 255.0;
  const double g = g8 / 255.0;
  const double b = b8 / 255.0;
  const double y = kRedWeight * r + (1 - kRedWeight - kBlueWeight) * g + kBlueWeight * b;
  const double cb = (b - y) / (2 * (1 - kBlueWeight));
  const double cr = (r - y) / (2 * (1 - kRedWeight));
  return {Rounded(kLumaBlack + kLumaSteps * y, 16, 235),
          Rounded(kChromaZero + kChromaSteps * cb, 16, 240),
          Rounded(kChromaZero + kChromaSteps * cr, 16, 240)};
}

VideoPictures::VideoPictures(PictureSize size, bool rgb)
    : size_(size),
      rgb_(rgb),
      graphics_{{{kScreenWidth, kScreenHeight}, size},
                {{kScreenWidth, kScreenHeight}, {size.width / 2, size.height / 2}}},
      text_{{{kTextPictureWidth, kTextPictureHeight}, size},
            {{kTextPictureWidth, kTextPictureHeight}, {size.width / 2, size.height / 2}}} {
  const auto pixels = static_cast<std::size_t>(size.width * size.height);
  if (rgb) {
    rgb_out_.resize(pixels);
  } else {
    bytes_.resize(pixels + pixels / 2);  // Y, then Cb and Cr a quarter each
  }
}

VideoPictures::Scalers& VideoPictures::ScalersFor(PictureSize source) {
  return source.width == kScreenWidth ? graphics_ : text_;
}

std::span<const std::uint8_t> VideoPictures::Make(const FramePicture& picture,
                                                  const PaletteBuffer& dac) {
  const PictureSize source{picture.width, picture.height};
  const auto pixels = static_cast<std::size_t>(source.width * source.height);
  const bool same =
      made_ && source == lastSize_ && dac == lastDac_ &&
      std::equal(picture.pixels.begin(), picture.pixels.begin() + pixels, lastPixels_.begin());
  if (!same) {
    if (rgb_) {
      MakeRgb(picture, dac, ScalersFor(source));
    } else {
      MakePlanes(picture, dac, ScalersFor(source));
    }
    made_ = true;
    lastSize_ = source;
    lastDac_ = dac;
    lastPixels_.assign(picture.pixels.begin(), picture.pixels.begin() + pixels);
  }
  if (rgb_) {
    return {reinterpret_cast<const std::uint8_t*>(rgb_out_.data()),
            rgb_out_.size() * sizeof(std::uint32_t)};
  }
  return bytes_;
}

void VideoPictures::MakeRgb(const FramePicture& picture, const PaletteBuffer& dac,
                            Scalers& scalers) {
  const auto colours = DacColours(dac);
  const auto pixels = static_cast<std::size_t>(picture.width * picture.height);
  sourceRgb_.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) sourceRgb_[i] = colours[picture.pixels[i]];
  scalers.full.Scale(sourceRgb_, rgb_out_);
}

// The colours are worked out per palette entry, at the source's size; scaling the three planes
// then is the same as scaling the colours (both are linear) and costs a fraction.
void VideoPictures::MakePlanes(const FramePicture& picture, const PaletteBuffer& dac,
                               Scalers& scalers) {
  std::array<VideoColour, kPaletteEntries> colours{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    colours[i] = Bt709Colour(DacChannelTo8Bit(dac[i * 3]), DacChannelTo8Bit(dac[i * 3 + 1]),
                             DacChannelTo8Bit(dac[i * 3 + 2]));
  }
  const auto pixels = static_cast<std::size_t>(picture.width * picture.height);
  for (auto& plane : sourcePlanes_) plane.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const VideoColour c = colours[picture.pixels[i]];
    sourcePlanes_[0][i] = c.y;
    sourcePlanes_[1][i] = c.cb;
    sourcePlanes_[2][i] = c.cr;
  }
  const auto luma = static_cast<std::size_t>(size_.width * size_.height);
  const std::size_t chroma = luma / 4;
  const std::span<std::uint8_t> out(bytes_);
  scalers.full.Scale(sourcePlanes_[0], out.subspan(0, luma));
  scalers.half.Scale(sourcePlanes_[1], out.subspan(luma, chroma));
  scalers.half.Scale(sourcePlanes_[2], out.subspan(luma + chroma, chroma));
}

}  // namespace velquint
