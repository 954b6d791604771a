/*
 * Sorts refreshes into output frames and mixes them in linear light. RefreshBlender takes one
 * picture per Add call, finds in shares_ the frames it belongs to and weights it by its ticks
 * there through FrameBlend. Once a frame's last share is in, the mix goes to the callback and
 * StartFrame sets up the next. Calls must follow the refreshes in order without gaps, since only
 * refresh_ tells which picture is which.
 */
#include "frontends/capture/output_frames.h"

#include <algorithm>
#include <cmath>

namespace velquint {
namespace {

// sRGB's curve (IEC 61966-2-1): linear below the knee, a 2.4 power above it.
constexpr double kKneeEncoded = 0.04045;
constexpr double kKneeLinear = 0.0031308;
constexpr double kLinearSlope = 12.92;
constexpr double kOffset = 0.055;
constexpr double kPower = 2.4;

double Decode(double encoded) {
  return encoded <= kKneeEncoded ? encoded / kLinearSlope
                                 : std::pow((encoded + kOffset) / (1 + kOffset), kPower);
}

double Encode(double linear) {
  return linear <= kKneeLinear ? linear * kLinearSlope
                               : (1 + kOffset) * std::pow(linear, 1 / kPower) - kOffset;
}

}  // namespace

// Rounds up from k itself instead of adding frame lengths, so rounding does not build up. With
// 1000 ticks a second and 60 fps, frame 1 would begin at (1000 + 59) / 60 = 17.
PcTime FrameTime(std::uint64_t k, std::uint32_t fps) {
  const auto den = static_cast<std::uint64_t>(PcTime::period::den);
  return PcTime{static_cast<std::int64_t>((k * den + fps - 1) / fps)};
}

std::vector<RefreshShare> RefreshesDuring(std::uint64_t k, std::uint32_t fps) {
  const PcTime start = FrameTime(k, fps);
  const PcTime end = FrameTime(k + 1, fps);
  std::vector<RefreshShare> shares;
  for (std::uint64_t j = RefreshesAt(start); RefreshTime(j) < end; ++j) {
    // The first refresh may begin before the frame and the last may outlast it, so both are cut to
    // fit. At 30 fps frame 0 holds refreshes 0 and 1 whole and about 4.8 ms of refresh 2.
    const PcTime from = std::max(start, RefreshTime(j));
    const PcTime to = std::min(end, RefreshTime(j + 1));
    shares.push_back({j, (to - from).count()});
  }
  return shares;
}

double LinearLight(std::uint8_t channel) {
  return Decode(channel / 255.0);
}

std::uint8_t EncodedChannel(double linear) {
  return static_cast<std::uint8_t>(std::lround(Encode(std::clamp(linear, 0.0, 1.0)) * 255));
}

FrameBlend::FrameBlend() {
  for (int i = 0; i < 256; ++i) {
    linear_[static_cast<std::size_t>(i)] = static_cast<float>(Decode(i / 255.0));
  }
  for (int i = 0; i < 255; ++i) {
    bounds_[static_cast<std::size_t>(i)] = static_cast<float>(Decode((i + 0.5) / 255.0));
  }
}

// Counts the bounds at or below the value: none gives 0 and all 255 give 255, so the result needs
// no clamp.
std::uint8_t FrameBlend::Encoded(float linear) const {
  return static_cast<std::uint8_t>(std::upper_bound(bounds_.begin(), bounds_.end(), linear) -
                                   bounds_.begin());
}

void FrameBlend::Start(std::size_t pixels) {
  sums_.assign(pixels * 3, 0.0F);
  weight_ = 0;
}

void FrameBlend::Add(std::span<const std::uint32_t> rgb, std::int64_t weight) {
  const auto w = static_cast<float>(weight);
  for (std::size_t i = 0; i < rgb.size() && i * 3 < sums_.size(); ++i) {
    sums_[i * 3] += linear_[(rgb[i] >> 16) & 0xFF] * w;
    sums_[i * 3 + 1] += linear_[(rgb[i] >> 8) & 0xFF] * w;
    sums_[i * 3 + 2] += linear_[rgb[i] & 0xFF] * w;
  }
  weight_ += weight;
}

void FrameBlend::Mix(std::span<std::uint32_t> out) const {
  const float scale = weight_ > 0 ? 1.0F / static_cast<float>(weight_) : 0.0F;
  for (std::size_t i = 0; i < out.size() && i * 3 < sums_.size(); ++i) {
    out[i] = static_cast<std::uint32_t>(Encoded(sums_[i * 3] * scale)) << 16 |
             static_cast<std::uint32_t>(Encoded(sums_[i * 3 + 1] * scale)) << 8 |
             Encoded(sums_[i * 3 + 2] * scale);
  }
}

std::string RefreshesText(const std::vector<RefreshShare>& shares) {
  std::string text;
  for (const RefreshShare& share : shares) {
    if (!text.empty()) text += '+';
    text += std::to_string(share.refresh);
  }
  return text;
}

RefreshBlender::RefreshBlender(std::uint32_t fps) : fps_(fps) {
  StartFrame();
}

void RefreshBlender::StartFrame() {
  shares_ = RefreshesDuring(frame_, fps_);
  added_ = 0;
  held_.clear();
  blend_.Start(static_cast<std::size_t>(size_.width * size_.height));
}

void RefreshBlender::Add(std::span<const std::uint32_t> rgb, PictureSize size, const Made& made) {
  // One refresh can close a frame and open the next, or fill several when fps is above the refresh
  // rate, so the same picture is tried again after StartFrame. At 30 fps refresh 2 ends frame 0
  // and begins frame 1.
  while (added_ < shares_.size() && shares_[added_].refresh == refresh_) {
    if (size != size_) {
      size_ = size;
      held_.clear();
      blend_.Start(static_cast<std::size_t>(size.width * size.height));
    }
    blend_.Add(rgb, shares_[added_].ticks);
    held_.push_back(shares_[added_]);
    if (++added_ < shares_.size()) break;
    mix_.resize(rgb.size());
    blend_.Mix(mix_);
    // held_ and mix_ are reused for the next frame, so the callback must copy what it wants to
    // keep.
    made(frame_, held_, mix_, size_);
    ++frame_;
    StartFrame();
  }
  ++refresh_;
}

}  // namespace velquint
