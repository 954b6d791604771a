// What the capture records, each driven by the PC's side of the capture (capture.cpp) at its
// frames and time points: the frame files with their list, the trace, and the video. A failed
// write is noted in the run's WriteFailure, which ends the run at its next time point.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/capture/capture_files.h"
#include "frontends/capture/capture_options.h"
#include "frontends/capture/frame_checksums.h"
#include "frontends/capture/loudness.h"
#include "frontends/capture/video_encoder.h"
#include "frontends/capture/video_pictures.h"
#include "frontends/common/frame_picture.h"
#include "frontends/common/shown_picture.h"
#include "pc/pc_time.h"
#include "pc/vga.h"

namespace velquint {

class CaptureMusic;

// The one gain --loudness asks for the music as mixed; none without it, or for silence.
std::optional<SoundGain> SoundGainAsked(const CaptureOptions& options, const CaptureMusic& music);

// The VGA's picture at the current time point, rendered once however many recorders ask for it.
class TimePointPicture {
 public:
  // A new time point: the next Picture renders again.
  void Next() { rendered_ = false; }
  const FramePicture& Picture(const Vga& vga, std::uint64_t refresh);
  // Whether the picture changed since the last call, which marks it drawn: the video's
  // question (the frame files take every picture).
  bool TakeChanged();

 private:
  ShownPicture shown_;
  bool rendered_ = false;  // shown_ holds the frame of this time point
};

// DIR/frames/NNNNNN.png or .raw, each then its line in DIR/frames.txt, so that the list names
// only whole files; every --every-th frame offered.
class FrameFiles {
 public:
  FrameFiles(const CaptureOptions& options, WriteFailure& failure);

  // A frame at `at`, kept when it is an --every-th one and `record` holds.
  void Offer(const Vga& vga, std::uint64_t refresh, PcTime at, bool record,
             TimePointPicture& picture);
  // A blended frame at `at`: a true-colour PNG, its line naming the refreshes it holds.
  void OfferBlend(std::span<const std::uint32_t> rgb, PictureSize size, PcTime at,
                  std::uint8_t mode, const std::string& refreshes, bool record);
  std::size_t written() const { return written_; }
  // Cut after its last whole line, once the recording is over.
  void Close();

 private:
  bool WriteRaw(const Vga& vga, const std::filesystem::path& path);
  // Whether the next frame offered is one to keep.
  bool Due(bool record);
  // The frame file just written (or not) and its line; a frame the list cannot name is removed.
  void Listed(bool written, const std::filesystem::path& path, const std::string& line);

  const CaptureOptions& options_;
  WriteFailure& failure_;
  CheckedFile list_;
  std::uint64_t offered_ = 0;
  std::size_t written_ = 0;
  std::array<std::uint8_t, kRawGraphicsFrameBytes> raw_{};
};

// DIR/trace.txt: a line per event, with its virtual time in milliseconds.
class TraceFile {
 public:
  TraceFile(const CaptureOptions& options, WriteFailure& failure);
  // Handed to the system at once, as a frame is: a full disk finds the lines there were.
  void Line(PcTime at, const std::string& event);
  // The demo's exit at `at`: its line, and the lines after it (the hold, the loudness), wait for
  // the run's own exit code, which finishing the files can still change (a stop signal, a failed
  // write).
  void Exit(PcTime at);
  // The exit line with `code` and the lines held since, then the file cut after its last whole
  // line.
  void Close(int code);

 private:
  CheckedFile file_;
  std::optional<PcTime> exitAt_;
  std::vector<std::string> afterExit_;
};

// The video through ffmpeg: the picture as the window shows it, the music as `music` sends it,
// the tags, and the chapters marked as the run goes.
class VideoRecorder {
 public:
  VideoRecorder(const CaptureOptions& options, CaptureMusic& music);

  // Started at the first frame.
  void Frame(const Vga& vga, std::uint64_t refresh, TimePointPicture& picture);
  // A blended frame of 0xRRGGBB words.
  void FrameRgb(std::span<const std::uint32_t> rgb, PictureSize size);
  void Chapter(const char* title, PcTime at);
  bool HasChapters() const { return !chapters_.empty(); }
  // After the run: the video finished at `endMs`, or given up after a failure elsewhere.
  void Finish(std::int64_t endMs);

 private:
  bool Start();
  // The sound turned by --loudness's gain, and said so when the true peak held it lower.
  void TurnSound();

  const CaptureOptions& options_;
  CaptureMusic& music_;
  WriteFailure& failure_;
  std::vector<VideoChapter> chapters_;
  VideoEncoder encoder_;
  VideoPictures pictures_;
  std::optional<FrameChecksums> checksums_;  // beside a lossless video
};

}  // namespace velquint
