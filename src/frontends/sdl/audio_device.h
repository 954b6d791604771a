// The window's sound: an SDL audio device that pulls the player's mix on SDL's audio thread,
// the way the sound card's interrupt asked the DOS player for the next buffer. A silent device
// (--nosound) is SDL's dummy driver: the mix is pulled at the same pace and goes nowhere, so the
// demo runs exactly as with a card.
#pragma once

#include <SDL.h>

#include "music/audio_output.h"

namespace velquint {

class SdlAudioDevice final : public AudioOutput {
 public:
  explicit SdlAudioDevice(bool silent = false) : silent_(silent) {}
  ~SdlAudioDevice() override { Close(); }
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  bool Open(Pc& pc, const AudioFormat& format, AudioSource& source,
            std::vector<std::string>& progress) override;
  void Resume() override;
  void Pause() override;
  void Close() override;

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  // Says once, on standard error, how to watch the demo without a sound output.
  void HintNoSound();

  bool silent_;
  bool hinted_ = false;
  SDL_AudioDeviceID device_ = 0;
  bool subsystemStarted_ = false;
  AudioSource* source_ = nullptr;
};

}  // namespace velquint
