// The page's sound: the player mixes on the demo's own thread whenever it waits, a little ahead
// of what the page's AudioWorklet has played, and hands the samples over as they are made, so the
// worklet always has the next ones. The browser's audio thread only copies.
#pragma once

#include <cstdint>
#include <vector>

#include "music/audio_output.h"

namespace velquint {

// How far ahead of the worklet the mix runs: enough for a late timer, little enough to start at
// once.
inline constexpr std::uint32_t kAudioLeadMs = 250;
inline constexpr std::uint32_t kAudioChunkFrames = 1024;

class PageAudio final : public AudioOutput {
 public:
  bool Open(Pc& pc, const AudioFormat& format, AudioSource& source,
            std::vector<std::string>& progress) override;
  void Resume() override { playing_ = source_ != nullptr; }
  void Pause() override { playing_ = false; }
  void Close() override;

  // Mixes until the worklet holds kAudioLeadMs of samples; called from every wait.
  void TopUp();

 private:
  AudioSource* source_ = nullptr;
  AudioFormat format_{};
  bool playing_ = false;
  std::vector<std::uint8_t> chunk_;
};

}  // namespace velquint
