// The video's pictures: each frame of the VGA at the video's size, sharp then smooth as the
// window shows it, 4:3 as large as fits and centred between black bars; in the bytes the video's
// format takes (video_formats.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frontends/capture/video_formats.h"
#include "frontends/common/frame_picture.h"
#include "frontends/common/sharp_scaler.h"
#include "pc/vga.h"

namespace velquint {

// One palette entry in BT.709 limited range: Y 16..235, Cb and Cr 16..240.
struct VideoColour {
  std::uint8_t y = 16;
  std::uint8_t cb = 128;
  std::uint8_t cr = 128;
  friend bool operator==(const VideoColour&, const VideoColour&) = default;
};
VideoColour Bt709Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b);

class VideoPictures {
 public:
  // `size` has even sides.
  VideoPictures(PictureSize size, VideoPixels kind);

  // Where the picture lies in the video: even sides and corner, as the half-size chroma needs.
  static PictureRect PictureArea(PictureSize size);

  // The frame's bytes for ffmpeg; made again only when `changed` (the picture is not the one
  // given last) or on the first call.
  // The frame's bytes from a picture of 0xRRGGBB words (a blend of refreshes), made every time.
  std::span<const std::uint8_t> MakeFromRgb(std::span<const std::uint32_t> rgb, PictureSize size);
  std::span<const std::uint8_t> Make(const FramePicture& picture, const PaletteBuffer& dac,
                                     bool changed);

 private:
  struct Scalers {
    SharpScaler full;
    SharpScaler half;  // the chroma planes, half as wide and high
  };
  Scalers& ScalersFor(PictureSize source);
  void MakeRgb(const FramePicture& picture, const PaletteBuffer& dac, Scalers& scalers);
  void MakePlanes(const FramePicture& picture, const PaletteBuffer& dac, Scalers& scalers);
  // sourceRgb_ or sourcePlanes_, scaled into the output.
  void ScaleRgb(Scalers& scalers);
  void ScalePlanes(Scalers& scalers);
  std::span<const std::uint8_t> Bytes() const;

  // The scaled picture into the framed output, when it does not fill the video.
  template <typename Pixel>
  void Place(std::span<const Pixel> scaled, PictureRect area, int outputWidth,
             std::span<Pixel> out) const;

  PictureSize size_;
  PictureRect area_;
  PictureRect halfArea_;
  bool framed_;  // black bars around the picture
  bool rgb_;
  Scalers graphics_;
  Scalers text_;
  std::vector<std::uint32_t> sourceRgb_;
  std::vector<std::uint8_t> sourcePlanes_[3];
  std::vector<std::uint32_t> rgbOut_;
  std::vector<std::uint32_t> scaledRgb_;
  std::vector<std::uint8_t> scaledPlane_;
  std::vector<std::uint8_t> bytes_;
  bool made_ = false;
};

}  // namespace velquint
