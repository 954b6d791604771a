#include "frontends/sdl/audio_device.h"

#include <SDL_loadso.h>

#include <iostream>

namespace velquint {
namespace {

// About 23 ms at 45,454 Hz: short enough to start at once, long enough not to drop out.
constexpr Uint16 kDeviceBufferFrames = 1024;
// SDL's driver that takes the samples at the device's pace and drops them.
constexpr char kSilentDriver[] = "dummy";

// ALSA prints its own error lines on a machine without a card; they say nothing the probe lines
// do not. SDL loads libasound itself, so its error handler is set through the same library.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  // The same library SDL's ALSA driver loads later; elsewhere (Windows) there is none.
  void* alsa = SDL_LoadObject("libasound.so.2");
  if (alsa == nullptr) return;  // no ALSA: nothing to silence; the handle stays loaded
  if (auto set =
          reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"))) {
    set(IgnoreAlsaError);
  }
}

std::string Describe(const AudioFormat& format) {
  return std::to_string(format.rateHz) + " Hz, " + (format.channels == 2 ? "stereo" : "mono") +
         ", " + (format.sixteenBit ? "16-bit" : "8-bit");
}

}  // namespace

bool SdlAudioDevice::Open(Pc& /*pc*/, const AudioFormat& format, AudioSource& source,
                          std::vector<std::string>& progress) {
  Close();
  if (silent_) {
    progress.push_back(" No sound output wanted (--nosound): the music plays to nothing ...");
    return OpenDriver(kSilentDriver, format, source, progress);
  }
  SilenceAlsa();
  const char* asked = SDL_getenv("SDL_AUDIODRIVER");
  progress.push_back(std::string(" Probing for a sound output (driver ") +
                     (asked != nullptr && *asked != 0 ? asked : "chosen by SDL") + ") ...");
  if (OpenDriver(nullptr, format, source, progress)) return true;
  // The card is part of the machine: where the host has no output it plays into nothing, as an
  // emulator's does, and the demo runs exactly as with one.
  std::cerr << "velquint: no sound output (" << why_ << "); playing silently\n";
  progress.push_back(" No sound output here: the card plays to nothing ...");
  return OpenDriver(kSilentDriver, format, source, progress);
}

bool SdlAudioDevice::OpenDriver(const char* driver, const AudioFormat& format, AudioSource& source,
                                std::vector<std::string>& progress) {
  Close();
  if (driver != nullptr) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why_ = std::string("no audio driver starts: ") + SDL_GetError();
    return false;
  }
  subsystemStarted_ = true;
  const char* current = SDL_GetCurrentAudioDriver();
  progress.push_back(std::string(" Trying driver '") + (current != nullptr ? current : "?") +
                     "', default device, " + Describe(format) + " ...");
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(format.rateHz);
  want.format = format.sixteenBit ? AUDIO_S16SYS : AUDIO_U8;
  want.channels = format.channels;
  want.samples = kDeviceBufferFrames;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  source_ = &source;
  // No changes allowed: SDL converts our rate and format to the device's.
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    why_ = std::string("no audio device opens: ") + SDL_GetError();
    Close();
    return false;
  }
  char* name = nullptr;
  SDL_AudioSpec native{};
  std::string line = " Sound output open: mixing at " + std::to_string(have.freq) + " Hz";
  if (SDL_GetDefaultAudioInfo(&name, &native, 0) == 0) {
    line += ", the device plays " + std::to_string(native.freq) + " Hz";
    SDL_free(name);
  }
  progress.push_back(line + ".");
  return true;
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  device->source_->Fill({stream, static_cast<std::size_t>(bytes)});
}

void SdlAudioDevice::Resume() {
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::Pause() {
  // SDL takes the device's lock to pause it: no callback runs after this returns.
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void SdlAudioDevice::Hold() {
  if (device_ == 0 || SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) return;
  SDL_PauseAudioDevice(device_, 1);
  held_ = true;
}

void SdlAudioDevice::Release() {
  if (held_ && device_ != 0) SDL_PauseAudioDevice(device_, 0);
  held_ = false;
}

void SdlAudioDevice::Close() {
  held_ = false;
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  source_ = nullptr;
  if (subsystemStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
  }
}

}  // namespace velquint
