// The capture's music: the real player mixing into an offline output on the virtual clock, the
// samples exactly as mixed in DIR/music.wav and in the video's sound.
#pragma once

#include <cstdint>
#include <span>

#include "frontends/capture/capture_files.h"
#include "frontends/capture/capture_options.h"
#include "frontends/capture/loudness.h"
#include "music/offline_output.h"
#include "music/xmp_player.h"
#include "pc/pc_time.h"

namespace velquint {

class VideoEncoder;

// The WAV header for `dataBytes` bytes of PCM in `format`.
std::array<std::uint8_t, 44> WavHeader(const AudioFormat& format, std::uint64_t dataBytes);

class CaptureMusic {
 public:
  CaptureMusic(const CaptureOptions& options, WriteFailure& failure);
  CaptureMusic(const CaptureMusic&) = delete;
  CaptureMusic& operator=(const CaptureMusic&) = delete;

  XmpPlayer& player() { return player_; }
  OfflineOutput& output() { return output_; }
  WriteFailure& failure() { return failure_; }
  // Where the samples go besides the WAV file: the video, which keeps them until it starts.
  void SendTo(VideoEncoder* video) { video_ = video; }

  // After the music has stopped, silence where it goes besides the WAV file (the video), up to
  // `held` after its end, in step with the pictures; the WAV holds only the music as mixed.
  void SilenceUntil(PcTime held);
  // The loudness of what was mixed so far; none before playback began.
  std::optional<LoudnessFigures> Loudness() const;

  // After the run: completes the WAV's header. The file exists only when playback began: a
  // refused song leaves no music.wav.
  void Finish();

 private:
  void Append(std::span<const std::uint8_t> bytes);
  bool OpenWav();

  const CaptureOptions& options_;
  WriteFailure& failure_;
  OfflineOutput output_;
  XmpPlayer player_;
  VideoEncoder* video_ = nullptr;
  CheckedFile wav_;
  std::optional<LoudnessMeter> meter_;  // from the first samples, in their format
  bool wavTried_ = false;
  std::uint64_t dataBytes_ = 0;
  std::uint64_t silentFrames_ = 0;  // sample frames of silence sent after the music's end
};

}  // namespace velquint
