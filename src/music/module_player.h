// The background S3M module player the demo calls: its twelve operations, in the order of their
// first use. The music is mixed elsewhere (the audio thread); the demo never calls the player
// between StartPlayback and StopOutput.
#pragma once

#include <cstdint>
#include <string_view>

namespace velquint {

struct Pc;

class ModulePlayer {
 public:
  virtual ~ModulePlayer() = default;

  // Start-up, before the demo's first step; ends the program with exit code 1 when it fails.
  virtual void InitPlayer(Pc& pc) = 0;
  // True only when the whole song is in memory.
  virtual bool LoadSong(Pc& pc, std::string_view fileName) = 0;
  virtual std::string_view SongName() const = 0;
  virtual double TrackerVersion() const = 0;
  virtual bool PrepareBuffers(Pc& pc) = 0;
  // Method 1 probes the hardware; may print progress lines.
  virtual bool DetectSoundCard(Pc& pc, std::uint8_t method) = 0;
  // The player may lower `rate`; it writes back the rate it uses.
  virtual void SetOutputFormat(std::uint16_t& rate, bool stereo) = 0;
  virtual void SetSongEnd(bool atFirstEndMark) = 0;
  virtual void SetLoopSong(bool loop) = 0;
  virtual bool StartPlayback(bool& stereo, bool& sixteenBit, bool halfRate) = 0;
  virtual void StopOutput() = 0;
  virtual void FreeSong() = 0;
  virtual void ReleaseOutput() = 0;
};

}  // namespace velquint
