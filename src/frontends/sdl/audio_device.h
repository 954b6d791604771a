// The window's sound: an SDL audio device that pulls the player's mix on SDL's audio thread,
// the way the sound card's interrupt asked the DOS player for the next buffer. A silent device
// (--nosound) is SDL's dummy driver: the mix is pulled at the same pace and goes nowhere, so the
// demo runs exactly as with a card. Where no output opens, the device is the silent one too.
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
  // Pauses a playing device until Release, which lets it go on where it was; a device the
  // player has paused or closed meanwhile stays as the player left it.
  void Hold();
  void Release();

 private:
  static void Callback(void* self, Uint8* stream, int bytes);
  // Starts SDL's audio on `driver` (SDL's choice when null) and opens its default device; on
  // failure leaves the reason in why_.
  bool OpenDriver(const char* driver, const AudioFormat& format, AudioSource& source,
                  std::vector<std::string>& progress);

  bool silent_;
  std::string why_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystemStarted_ = false;
  bool held_ = false;
  AudioSource* source_ = nullptr;
};

}  // namespace velquint
