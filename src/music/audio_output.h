// Where the mixed music goes. The player mixes into whatever an output asks for: a sound device
// that pulls from its own thread (the window), or the capture's offline sink on the virtual
// clock. The music folder sees no SDL; the front ends give it one of these.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velquint {

struct Pc;

struct AudioFormat {
  std::uint32_t rateHz = 0;
  std::uint8_t channels = 2;
  bool sixteenBit = false;  // 16-bit signed native samples; otherwise 8-bit unsigned

  std::size_t BytesPerFrame() const { return channels * (sixteenBit ? 2u : 1u); }
  friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// What the demo asks the player for: 45,454 Hz, stereo, 8-bit unsigned.
inline constexpr AudioFormat kDemoAudioFormat{45454, 2, false};

// Makes the samples; called on the output's thread, never while the output is paused.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void Fill(std::span<std::uint8_t> bytes) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens the output paused, taking `format` exactly (converting to the device when it must).
  // Adds the lines a user should see about the probe to `progress`; false when none opens.
  virtual bool Open(Pc& pc, const AudioFormat& format, AudioSource& source,
                    std::vector<std::string>& progress) = 0;
  virtual void Resume() = 0;
  // After it returns, Fill is not called again until Resume.
  virtual void Pause() = 0;
  // Does nothing when not open.
  virtual void Close() = 0;
};

}  // namespace velquint
