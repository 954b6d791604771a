/*
 * Turns a source picture, palette-indexed or already in RGB, into the bytes of one video frame:
 * 4:2:0 planes or 32-bit colour words, as chosen at construction. Both ways in fill source buffers
 * at the source's own size and scale them with scalers picked by its width. Where the picture is
 * smaller than the frame, the scaled result is copied between black bars painted once by the
 * constructor. The output buffer outlives each call, so an unchanged indexed picture costs
 * nothing, and a returned span shows whatever was written last.
 */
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

// Clamping comes before the cast, so a value just outside the range cannot wrap around in eight
// bits.
std::uint8_t Rounded(double v, double low, double high) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, low, high)));
}

}  // namespace

VideoColour Bt709Colour(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
  const double r = r8 / 255.0;
  const double g = g8 / 255.0;
  const double b = b8 / 255.0;
  const double y = kRedWeight * r + (1 - kRedWeight - kBlueWeight) * g + kBlueWeight * b;
  // The divisors bring both differences into -0.5..0.5. Pure blue has y = 0.0722, so cb = 0.9278 /
  // 1.8556 = 0.5 and is stored as 128 + 112 = 240, beside a luma of 32 and a cr of 118.
  const double cb = (b - y) / (2 * (1 - kBlueWeight));
  const double cr = (r - y) / (2 * (1 - kRedWeight));
  return {Rounded(kLumaBlack + kLumaSteps * y, 16, 235),
          Rounded(kChromaZero + kChromaSteps * cb, 16, 240),
          Rounded(kChromaZero + kChromaSteps * cr, 16, 240)};
}

// Fitted at half size and then doubled, so that every edge is even and the chroma planes' area is
// exactly half of this one.
PictureRect VideoPictures::PictureArea(PictureSize size) {
  const PictureRect half = AspectRect({size.width / 2, size.height / 2});
  return {half.x * 2, half.y * 2, half.width * 2, half.height * 2};
}

namespace {
PictureSize SizeOf(PictureRect area) {
  return {area.width, area.height};
}
PictureRect Halved(PictureRect area) {
  return {area.x / 2, area.y / 2, area.width / 2, area.height / 2};
}
}  // namespace

// Members are initialised in the order the class declares them, not in this list's: area_ must
// come before halfArea_, framed_ and the scalers, which are worked out from it.
VideoPictures::VideoPictures(PictureSize size, VideoPixels kind)
    : size_(size),
      area_(PictureArea(size)),
      halfArea_(Halved(area_)),
      framed_(SizeOf(area_) != size),
      rgb_(kind == VideoPixels::kRgb),
      graphics_{{{kScreenWidth, kScreenHeight}, SizeOf(area_)},
                {{kScreenWidth, kScreenHeight}, SizeOf(halfArea_)}},
      text_{{{kTextPictureWidth, kTextPictureHeight}, SizeOf(area_)},
            {{kTextPictureWidth, kTextPictureHeight}, SizeOf(halfArea_)}} {
  const auto pixels = static_cast<std::size_t>(size.width * size.height);
  // The bars stay black: only the picture's area is written again.
  const VideoColour black = Bt709Colour(0, 0, 0);
  if (rgb_) {
    rgbOut_.assign(pixels, 0);
  } else {
    // One fill serves both chroma planes because black has cb = cr = 128. At 960x720 this is
    // 691200 bytes of luma and 172800 for each chroma plane.
    bytes_.assign(pixels + pixels / 2, black.cb);  // Y, then Cb and Cr a quarter each
    std::fill_n(bytes_.begin(), pixels, black.y);
  }
}

// The scaled rows are packed without gaps, while those of `out` are outputWidth pixels apart. The
// area must lie inside `out`, as nothing is checked here.
template <typename Pixel>
void VideoPictures::Place(std::span<const Pixel> scaled, PictureRect area, int outputWidth,
                          std::span<Pixel> out) const {
  const auto width = static_cast<std::size_t>(area.width);
  for (int row = 0; row < area.height; ++row) {
    std::copy_n(scaled.begin() + static_cast<std::ptrdiff_t>(row * width), width,
                out.begin() + (area.y + row) * outputWidth + area.x);
  }
}

// Only the width decides: any other width than the screen's is taken for a text picture.
VideoPictures::Scalers& VideoPictures::ScalersFor(PictureSize source) {
  return source.width == kScreenWidth ? graphics_ : text_;
}

// The palette is not compared with the last one, so a change of `dac` alone must also come with
// `changed` set.
std::span<const std::uint8_t> VideoPictures::Make(const FramePicture& picture,
                                                  const PaletteBuffer& dac, bool changed) {
  if (changed || !made_) {
    Scalers& scalers = ScalersFor({picture.width, picture.height});
    if (rgb_) {
      MakeRgb(picture, dac, scalers);
    } else {
      MakePlanes(picture, dac, scalers);
    }
    made_ = true;
  }
  return Bytes();
}

// The span points into this object's buffer, which the next picture overwrites. In RGB the words
// go out in memory order, which on a little-endian machine is blue, green, red, zero, as bgr0
// wants.
std::span<const std::uint8_t> VideoPictures::Bytes() const {
  if (rgb_) {
    return {reinterpret_cast<const std::uint8_t*>(rgbOut_.data()),
            rgbOut_.size() * sizeof(std::uint32_t)};
  }
  return bytes_;
}

std::span<const std::uint8_t> VideoPictures::MakeFromRgb(std::span<const std::uint32_t> rgb,
                                                         PictureSize size) {
  Scalers& scalers = ScalersFor(size);
  if (rgb_) {
    sourceRgb_.assign(rgb.begin(), rgb.end());
    ScaleRgb(scalers);
  } else {
    // Colour by colour: a blend has more colours than a palette.
    for (auto& plane : sourcePlanes_) plane.resize(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      const VideoColour c =
          Bt709Colour(static_cast<std::uint8_t>(rgb[i] >> 16),
                      static_cast<std::uint8_t>(rgb[i] >> 8), static_cast<std::uint8_t>(rgb[i]));
      sourcePlanes_[0][i] = c.y;
      sourcePlanes_[1][i] = c.cb;
      sourcePlanes_[2][i] = c.cr;
    }
    ScalePlanes(scalers);
  }
  // Otherwise Make with `changed` false would return this picture in place of the indexed one.
  made_ = false;  // the next indexed picture is made again
  return Bytes();
}

void VideoPictures::MakeRgb(const FramePicture& picture, const PaletteBuffer& dac,
                            Scalers& scalers) {
  sourceRgb_.resize(static_cast<std::size_t>(picture.width * picture.height));
  ColourPicture(picture, dac, PixelLayout::kRgb, sourceRgb_,
                static_cast<std::size_t>(picture.width));
  ScaleRgb(scalers);
}

void VideoPictures::ScaleRgb(Scalers& scalers) {
  if (!framed_) {
    scalers.full.Scale(sourceRgb_, rgbOut_);
    return;
  }
  scaledRgb_.resize(static_cast<std::size_t>(area_.width * area_.height));
  scalers.full.Scale(sourceRgb_, scaledRgb_);
  // The pixel type is named because it cannot be deduced from a vector passed as a span.
  Place<std::uint32_t>(scaledRgb_, area_, size_.width, rgbOut_);
}

// The colours are worked out per palette entry, at the source's size; scaling the three planes
// then is the same as scaling the colours (both are linear) and costs a fraction.
void VideoPictures::MakePlanes(const FramePicture& picture, const PaletteBuffer& dac,
                               Scalers& scalers) {
  std::array<VideoColour, kPaletteEntries> colours{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Each entry is three channels in a row: entry 5 is read from dac[15], dac[16] and dac[17].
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
  ScalePlanes(scalers);
}

void VideoPictures::ScalePlanes(Scalers& scalers) {
  const auto luma = static_cast<std::size_t>(size_.width * size_.height);
  const std::size_t chroma = luma / 4;
  const std::span<std::uint8_t> out(bytes_);
  const std::span<std::uint8_t> planes[3] = {out.subspan(0, luma), out.subspan(luma, chroma),
                                             out.subspan(luma + chroma, chroma)};
  for (int p = 0; p < 3; ++p) {
    // The source planes are all of full size; chroma is brought to half the width and height here,
    // by the scaler alone.
    SharpScaler& scaler = p == 0 ? scalers.full : scalers.half;
    if (!framed_) {
      scaler.Scale(sourcePlanes_[p], planes[p]);
      continue;
    }
    const PictureRect area = p == 0 ? area_ : halfArea_;
    scaledPlane_.resize(static_cast<std::size_t>(area.width * area.height));
    scaler.Scale(sourcePlanes_[p], scaledPlane_);
    Place<std::uint8_t>(scaledPlane_, area, p == 0 ? size_.width : size_.width / 2, planes[p]);
  }
}

}  // namespace velquint
