// The capture's audio output: no device and no thread. The music is mixed on the demo's own
// thread, up to the virtual clock's time whenever the capture asks, so the sound stays in step
// with the frames sample for sample.
#pragma once

#include <functional>

#include "music/audio_output.h"
#include "pc/pc_time.h"

namespace velquint {

class OfflineOutput final : public AudioOutput {
 public:
  using Sink = std::function<void(std::span<const std::uint8_t>)>;
  // Without a sink the time passes and nothing is mixed.
  explicit OfflineOutput(Sink sink) : sink_(std::move(sink)) {}

  bool Open(Pc& pc, const AudioFormat& format, AudioSource& source,
            std::vector<std::string>& progress) override;
  void Resume() override;
  void Pause() override;
  void Close() override;

  // Mixes everything due between the start of playback and `now`.
  void RenderUntil(PcTime now);
  std::uint64_t FramesRendered() const { return framesRendered_; }
  const AudioFormat& Format() const { return format_; }

 private:
  Sink sink_;
  Pc* pc_ = nullptr;
  AudioSource* source_ = nullptr;
  AudioFormat format_{};
  bool playing_ = false;
  PcTime playingSince_{};
  std::uint64_t framesBefore_ = 0;  // frames rendered before the last Resume
  std::uint64_t framesRendered_ = 0;
  std::vector<std::uint8_t> chunk_;
};

}  // namespace velquint
