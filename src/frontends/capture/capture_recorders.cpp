/*
 * Writes out what a capture run records, as the run offers it. One rendered picture per time point
 * can serve both the frame files and the video, as both take the same TimePointPicture. Failures
 * go into a shared WriteFailure, and once one is noted neither takes another frame. The video's
 * encoder starts with the first frame, while its chapters and sound gain are handed over at
 * Finish. The trace holds back the lines that follow the demo's exit until Close knows the exit
 * code.
 */
#include "frontends/capture/capture_recorders.h"

#include <cstdio>
#include <iostream>

#include "demo/demo_main.h"
#include "demo/title_cards.h"
#include "frontends/capture/capture_audio.h"
#include "frontends/capture/video_formats.h"
#include "frontends/common/png_writer.h"

namespace velquint {
namespace {

// 320x200 shown at 4:3: each pixel 5/6 as wide as it is high.
constexpr int kNativeAspectWidth = 5;
// 320 pixels at 5/6 width measure 266.7 against 200 lines, which is 4:3.
constexpr int kNativeAspectHeight = 6;
// What an archive shows of the video: the demo's title, its makers, its year.
constexpr char kVideoArtist[] = "Dorvalin (code), Pelto & Sarvonek (music)";
constexpr char kVideoYear[] = "1995";

std::string FormatMs(PcTime t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ToMilliseconds(t));
  return text;
}

// The error_code overload keeps a failed removal from throwing, and a file that was never created
// is no error.
void RemoveQuietly(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace

// The arguments count only on the first call after Next(); later calls at the same time point get
// the picture already made.
const FramePicture& TimePointPicture::Picture(const Vga& vga, std::uint64_t refresh) {
  if (!rendered_) shown_.Update(vga, refresh);
  rendered_ = true;
  return shown_.picture();
}

// Call it after Picture, or the answer is about an earlier time point. The flag is read before
// Drawn() marks the picture as taken.
bool TimePointPicture::TakeChanged() {
  const bool changed = shown_.changed();
  shown_.Drawn();
  return changed;
}

FrameFiles::FrameFiles(const CaptureOptions& options, WriteFailure& failure)
    : options_(options), failure_(failure) {
  if (options.frames != FrameFormat::kNone) list_.Open(options.outDir / kFrameListName, failure);
}

bool FrameFiles::Due(bool record) {
  // Counted before any test, so frames outside the recording still move the count on: with `every`
  // 3, offers 0, 3 and 6 are the candidates whatever `record` says. `every` divides here and must
  // be at least 1.
  const std::uint64_t offered = offered_++;
  if (options_.frames == FrameFormat::kNone || offered % options_.every != 0) return false;
  return !failure_.failed() && record;
}

void FrameFiles::Listed(bool written, const std::filesystem::path& path, const std::string& line) {
  if (!written) {
    RemoveQuietly(path);
    return;
  }
  // The line goes out with its frame: a frame the list cannot name is not kept.
  if (!list_.Write(line) || !list_.Flush()) {
    RemoveQuietly(path);
    return;
  }
  // Counted only once both file and line are out. written_ is also the next file's number, so a
  // frame that was removed leaves no gap in the numbering.
  ++written_;
}

void FrameFiles::Offer(const Vga& vga, std::uint64_t refresh, PcTime at, bool record,
                       TimePointPicture& picture) {
  // Due advances the count of offers, so it is asked exactly once for each frame.
  if (!Due(record)) return;
  const bool png = options_.frames == FrameFormat::kPng;
  const std::size_t index = written_;
  const auto path = options_.outDir / kFramesFolder / FrameFileName(index, png);
  bool written = false;
  if (png) {
    const FramePicture& frame = picture.Picture(vga, refresh);
    std::string error;
    written = WriteIndexedPng(path, frame.width, frame.height, frame.pixels.data(), vga.dac.entries,
                              PixelAspectAt4x3(frame.width, frame.height), error);
    // The PNG writer returns its error as text, to be noted here; WriteRaw's file is opened with
    // failure_ instead.
    if (!written) failure_.Note(error);
  } else {
    // The raw form is read from the VGA itself and needs no rendered picture.
    written = WriteRaw(vga, path);
  }
  Listed(written, path,
         std::to_string(index) + ' ' + FormatMs(at) + ' ' + ModeName(vga.mode) + '\n');
}

// Shares its count and numbering with Offer. The file is a PNG even when the options ask for raw
// frames; only kNone, refused by Due, writes nothing.
void FrameFiles::OfferBlend(std::span<const std::uint32_t> rgb, PictureSize size, PcTime at,
                            std::uint8_t mode, const std::string& refreshes, bool record) {
  if (!Due(record)) return;
  const std::size_t index = written_;
  const auto path = options_.outDir / kFramesFolder / FrameFileName(index, true);
  std::string error;
  const bool written = WriteRgbPng(path, size.width, size.height, rgb.data(),
                                   PixelAspectAt4x3(size.width, size.height), error);
  if (!written) failure_.Note(error);
  Listed(
      written, path,
      std::to_string(index) + ' ' + FormatMs(at) + ' ' + ModeName(mode) + ' ' + refreshes + '\n');
}

void FrameFiles::Close() {
  if (list_.IsOpen()) list_.Close(CutAfterLastLine);
}

bool FrameFiles::WriteRaw(const Vga& vga, const std::filesystem::path& path) {
  CheckedFile out;
  // raw_ is reused from frame to frame, and only the bytes filled this time are written.
  const std::size_t bytes = WriteRawFrame(vga, raw_);
  return out.Open(path, failure_) && out.Write(std::span(raw_.data(), bytes)) && out.Close();
}

TraceFile::TraceFile(const CaptureOptions& options, WriteFailure& failure) {
  if (options.trace) file_.Open(options.outDir / kTraceName, failure);
}

void TraceFile::Line(PcTime at, const std::string& event) {
  if (!file_.IsOpen()) return;
  // The time is put into the text now, so a held line keeps its own time and place in the order.
  if (exitAt_) {
    afterExit_.push_back(FormatMs(at) + ' ' + event + '\n');
  } else if (file_.Write(FormatMs(at) + ' ' + event + '\n')) {
    file_.Flush();
  }
}

void TraceFile::Exit(PcTime at) {
  // The first exit time stands; later calls change nothing.
  if (!exitAt_) exitAt_ = at;
}

void TraceFile::Close(int code) {
  if (!file_.IsOpen()) return;
  // A run that never reached Exit gets no exit line, and `code` is then not written.
  if (exitAt_) {
    file_.Write(FormatMs(*exitAt_) + " exit " + std::to_string(code) + '\n');
    for (const std::string& line : afterExit_) file_.Write(line);
  }
  file_.Close(CutAfterLastLine);
}

VideoRecorder::VideoRecorder(const CaptureOptions& options, CaptureMusic& music)
    : options_(options),
      music_(music),
      failure_(music.failure()),
      pictures_(options.videoSize.size, options.videoFormat->pixels) {
  // The music gets the address of a member, so the recorder must stay where it is while music is
  // sent.
  if (options.videoFormat->HasAudio()) music.SendTo(&encoder_);
}

void VideoRecorder::Frame(const Vga& vga, std::uint64_t refresh, TimePointPicture& picture) {
  if (failure_.failed()) return;
  if (!encoder_.started() && !Start()) return;
  const FramePicture& frame = picture.Picture(vga, refresh);
  // Asked after Picture, so that it speaks of this time point's frame. The conversion and the
  // checksum both go by it.
  const bool changed = picture.TakeChanged();
  const auto bytes = pictures_.Make(frame, vga.dac.entries, changed);
  encoder_.WriteFrame(bytes);
  if (checksums_) checksums_->Add(bytes, changed);
}

void VideoRecorder::FrameRgb(std::span<const std::uint32_t> rgb, PictureSize size) {
  if (failure_.failed()) return;
  if (!encoder_.started() && !Start()) return;
  const auto bytes = pictures_.MakeFromRgb(rgb, size);
  encoder_.WriteFrame(bytes);
  // A blended frame comes without word of whether it changed, so each one is summed anew.
  if (checksums_) checksums_->Add(bytes, true);
}

void VideoRecorder::Chapter(const char* title, PcTime at) {
  // Whole milliseconds, the fraction dropped: 1234.9 becomes 1234.
  chapters_.push_back({title, static_cast<std::int64_t>(ToMilliseconds(at))});
}

void VideoRecorder::Finish(std::int64_t endMs) {
  if (!encoder_.started()) {
    if (!failure_.failed() && !encoder_.abandoned()) {
      std::cerr << kCaptureProgramName << ": the run ended before its first frame: no video made\n";
    }
    return;
  }
  if (failure_.failed()) {
    encoder_.Abandon();
    return;
  }
  // The gain depends on the loudness of the whole run, so it is set here, before the encoder
  // finishes. Start announced it through `levelled`, under the same condition.
  if (options_.loudnessLufs) TurnSound();
  if (encoder_.Finish(chapters_, endMs) && checksums_) {
    // The checksums come once the video has its name, and only then.
    checksums_->Write(FrameChecksumsPath(*options_.video), failure_);
  }
}

// Music at -23 LUFS with -14 asked gives +9 dB. Should that lift the true peak past
// kMostTruePeakDbtp, GainTo returns the smaller gain that just reaches it, with `held` set.
std::optional<SoundGain> SoundGainAsked(const CaptureOptions& options, const CaptureMusic& music) {
  const auto loudness = music.Loudness();
  if (!options.loudnessLufs || !loudness) return std::nullopt;
  return GainTo(*loudness, *options.loudnessLufs);
}

void VideoRecorder::TurnSound() {
  const auto gain = SoundGainAsked(options_, music_);
  // Silence has no loudness to start from and is left at 0 dB.
  encoder_.SetSoundGain(gain ? gain->db : 0);
  if (!gain || !gain->held) return;
  char text[160];
  // The optionals read here hold values: GainTo sets `held` only after finding an integrated
  // loudness, and Finish calls this only when a target was given.
  std::snprintf(text, sizeof text,
                "the sound is turned by %+.1f dB to %.1f LUFS, not %.1f LUFS: more would take its "
                "true peak past %.0f dBTP",
                gain->db, *music_.Loudness()->integratedLufs + gain->db, *options_.loudnessLufs,
                kMostTruePeakDbtp);
  std::cerr << kCaptureProgramName << ": " << text << '\n';
}

bool VideoRecorder::Start() {
  VideoSettings settings;
  settings.path = *options_.video;
  settings.replace = options_.force;
  settings.size = options_.videoSize.size;
  if (options_.videoSize.native) {
    settings.sampleAspectWidth = kNativeAspectWidth;
    settings.sampleAspectHeight = kNativeAspectHeight;
  }
  settings.format = options_.videoFormat;
  settings.fps = options_.fps;
  settings.levelled = options_.loudnessLufs.has_value();
  // Made from the same size, pixel format and rate as the encoder's settings, so the header
  // describes the frames actually sent.
  if (settings.format->lossless) {
    checksums_.emplace(settings.size, settings.format->pixels, settings.sampleAspectWidth,
                       settings.sampleAspectHeight, settings.fps);
  }
  settings.crf = options_.crf.value_or(kDefaultCrf);
  settings.preset = options_.preset.value_or(kDefaultPreset);
  settings.tags = {{"title", std::string(TitleCards().back().text)},
                   {"artist", kVideoArtist},
                   {"comment", std::string(kCreditLines[0]) + ' ' + std::string(kCreditLines[1])},
                   {"date", kVideoYear}};
  // A rate of 0 means the music's output has no format to give, and the demo's own is used.
  settings.audio =
      music_.output().Format().rateHz != 0 ? music_.output().Format() : kDemoAudioFormat;
  return encoder_.Start(settings, failure_);
}

}  // namespace velquint
