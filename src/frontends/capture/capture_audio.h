// The capture's music: the real player mixing into an offline output on the virtual clock, the
// samples exactly as mixed in DIR/music.wav, and a video of the frames and the music by ffmpeg.
#pragma once

#include <cstdio>
#include <string>

#include "frontends/capture/capture.h"
#include "music/offline_output.h"
#include "music/xmp_player.h"

namespace velquint {

inline constexpr char kMusicFileName[] = "music.wav";

class CaptureMusic {
 public:
  explicit CaptureMusic(const CaptureOptions& options);
  ~CaptureMusic();
  CaptureMusic(const CaptureMusic&) = delete;
  CaptureMusic& operator=(const CaptureMusic&) = delete;

  // Empty when the capture can start; otherwise why not (no ffmpeg, no WAV file).
  const std::string& error() const { return error_; }
  XmpPlayer& player() { return player_; }
  OfflineOutput& output() { return output_; }

  // After the run: completes the WAV and encodes the video; false with a message.
  bool Finish(std::string& error);

 private:
  void Append(std::span<const std::uint8_t> bytes);

  const CaptureOptions& options_;
  OfflineOutput output_;
  XmpPlayer player_;
  std::FILE* wav_ = nullptr;
  std::uint64_t dataBytes_ = 0;
  std::string error_;
};

// The path of `program` found on PATH; empty when it is not there.
std::string FindProgram(const std::string& program);

}  // namespace velquint
