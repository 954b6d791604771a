// The capture's output frames at `fps` a second of virtual time against the VGA's refreshes at
// 70 Hz: when each frame begins, which refreshes are shown during it and for how long, and the
// mix of those refreshes weighted by their time, in linear light (a blended frame, so that at a
// rate below the refresh no refresh is lost and a flash of one refresh still shows).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "frontends/common/picture_geometry.h"
#include "pc/pc_time.h"

namespace velquint {

// Frame `k` of `fps` a second: the first tick at or after k/fps s.
PcTime FrameTime(std::uint64_t k, std::uint32_t fps);

// A refresh shown during an output frame, and for how many ticks of it.
struct RefreshShare {
  std::uint64_t refresh = 0;
  std::int64_t ticks = 0;
  friend bool operator==(const RefreshShare&, const RefreshShare&) = default;
};

// The refreshes shown during frame `k` (refresh j from its start to the next one's), in order;
// their ticks add up to the frame's length.
std::vector<RefreshShare> RefreshesDuring(std::uint64_t k, std::uint32_t fps);

// sRGB's transfer: an 8-bit channel as linear light 0..1, and linear light back to the nearest
// 8-bit channel.
double LinearLight(std::uint8_t channel);
std::uint8_t EncodedChannel(double linear);

// Sums pictures of 0xRRGGBB words of one size, each weighted by its time, and gives their mix;
// a mix of one picture is that picture. The transfer is looked up, not computed, per pixel.
class FrameBlend {
 public:
  FrameBlend();
  // A new mix of pictures of `pixels` pixels.
  void Start(std::size_t pixels);
  void Add(std::span<const std::uint32_t> rgb, std::int64_t weight);
  bool empty() const { return weight_ == 0; }
  // The weighted mean of what was added (the top byte 0), encoded again.
  void Mix(std::span<std::uint32_t> out) const;

 private:
  std::uint8_t Encoded(float linear) const;

  std::array<float, 256> linear_{};
  // Where each 8-bit value's rounding range ends, in linear light: 255 ascending bounds.
  std::array<float, 255> bounds_{};
  std::vector<float> sums_;  // red, green, blue of each pixel, in linear light times weight
  std::int64_t weight_ = 0;
};

// "5+6": the refreshes a frame holds, as frames.txt and the trace name them.
std::string RefreshesText(const std::vector<RefreshShare>& shares);

// The frames of a blended capture: each refresh's picture, given in turn from refresh 0, is added
// to the output frames it is shown in for its time there, and a frame is made once its last
// refresh is in. A frame during which the mode changes holds the refreshes of the new mode only.
class RefreshBlender {
 public:
  // Frame `k`, the refreshes in it and their mix.
  using Made = std::function<void(std::uint64_t k, const std::vector<RefreshShare>& held,
                                  std::span<const std::uint32_t> rgb, PictureSize size)>;

  explicit RefreshBlender(std::uint32_t fps);

  // When the next refresh to give begins.
  PcTime NextRefreshAt() const { return RefreshTime(refresh_); }
  // The next refresh's picture, 0xRRGGBB words of `size`.
  void Add(std::span<const std::uint32_t> rgb, PictureSize size, const Made& made);

 private:
  void StartFrame();

  std::uint32_t fps_;
  std::uint64_t refresh_ = 0;
  std::uint64_t frame_ = 0;
  std::vector<RefreshShare> shares_;  // frame_'s
  std::size_t added_ = 0;
  std::vector<RefreshShare> held_;  // those in its mix
  PictureSize size_{};
  FrameBlend blend_;
  std::vector<std::uint32_t> mix_;
};

}  // namespace velquint
