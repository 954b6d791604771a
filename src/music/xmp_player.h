// The module player on libxmp: the twelve operations the demo calls, mixing into an AudioOutput.
// libxmp's context has no locks: the output's thread mixes, and every other call on the context
// is made while the output is paused (or before it opens).
#pragma once

#include <xmp.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "music/audio_output.h"
#include "music/module_player.h"
#include "music/s3m_check.h"

namespace velquint {

// What the player holds at a moment; the exit clean-up gives all of it back.
struct PlayerHoldings {
  bool context = false;
  bool song = false;
  bool buffers = false;
  bool output = false;
  bool playing = false;
  friend bool operator==(const PlayerHoldings&, const PlayerHoldings&) = default;
};

// The playback memory the player claims from the PC's heap, as the DOS player claimed its
// buffers; libxmp's own mixing buffers are made by xmp_start_player.
inline constexpr std::size_t kPlaybackMemoryBytes = 64 * 1024;
inline constexpr std::uint32_t kMaxMixingRateHz = 49170;
inline constexpr std::uint32_t kMinMixingRateHz = 8000;

class XmpPlayer final : public ModulePlayer, private AudioSource {
 public:
  using ContextFactory = xmp_context (*)();
  explicit XmpPlayer(AudioOutput& output, ContextFactory createContext = xmp_create_context);
  ~XmpPlayer() override;
  XmpPlayer(const XmpPlayer&) = delete;
  XmpPlayer& operator=(const XmpPlayer&) = delete;

  void InitPlayer(Pc& pc) override;
  bool LoadSong(Pc& pc, std::string_view fileName) override;
  std::string_view SongName() const override { return songName_; }
  double TrackerVersion() const override { return trackerVersion_; }
  bool PrepareBuffers(Pc& pc) override;
  bool DetectSoundCard(Pc& pc, std::uint8_t method) override;
  void SetOutputFormat(std::uint16_t& rate, bool stereo) override;
  void SetSongEnd(bool atFirstEndMark) override;
  void SetLoopSong(bool loop) override;
  bool StartPlayback(bool& stereo, bool& sixteenBit, bool halfRate) override;
  void StopOutput() override;
  void FreeSong() override;
  void ReleaseOutput() override;

  // LoadSong's work on a file already read: the check, then libxmp. Diagnostics go to `why`.
  bool LoadSongData(std::span<const std::uint8_t> file, std::string& why);
  // The same from any source: only the blocks the module addresses are read. Lack of memory is
  // a refusal.
  bool LoadModule(S3mSource& source, std::string& why);
  PlayerHoldings Holdings() const;
  // True once a song that does not loop has played to its end.
  bool SongEnded() const { return ended_.load(); }
  // Why the song was not loaded, as reported on standard error (the file, then the reason);
  // empty while none failed. For a window that shows it where no terminal is.
  const std::string& LoadFailure() const { return loadFailure_; }

 private:
  void Fill(std::span<std::uint8_t> bytes) override;
  bool LoadIntoLibxmp(std::span<const std::uint8_t> file);
  void GiveBackEverything();

  AudioOutput& output_;
  ContextFactory createContext_;
  Pc* pc_ = nullptr;
  xmp_context context_ = nullptr;

  std::vector<std::uint8_t> song_;  // the module rebuilt, kept to reload with another song end
  bool songInLibxmp_ = false;
  std::string songName_;
  std::string loadFailure_;
  double trackerVersion_ = 0;

  bool buffersHeld_ = false;
  bool outputOpen_ = false;
  AudioFormat openFormat_{};
  AudioFormat format_ = kDemoAudioFormat;
  bool atFirstEndMark_ = true;
  bool loop_ = false;
  bool playing_ = false;

  // The audio thread's state, set up while the output is paused.
  bool halfRate_ = false;
  const std::uint8_t* frame_ = nullptr;
  std::size_t frameBytes_ = 0;  // bytes of output the current libxmp frame makes
  std::size_t frameOffset_ = 0;
  std::atomic<bool> ended_ = false;
};

}  // namespace velquint
