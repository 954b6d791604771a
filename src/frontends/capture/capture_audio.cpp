/*
 * Routes the mixed music, block by block, to a loudness meter, the video and a WAV file. The WAV
 * is opened at the first block or, failing that, in Finish, and starts with a header that claims
 * no data. Finish cuts the file to whole sample frames and writes the real header over the first
 * one, so it has to come after the last block.
 */
#include "frontends/capture/capture_audio.h"

#include <algorithm>
#include <vector>

#include "frontends/capture/video_encoder.h"
#include "frontends/common/platform.h"

namespace velquint {
namespace {

constexpr std::uint32_t kWavPcmFormat = 1;
constexpr std::uint64_t kWavHeaderBytes = 44;

// Stores the low `bytes` bytes of v, lowest first: 44100 (0xAC44) in two bytes becomes 44 AC. The
// caller keeps at + bytes within the header.
void Le(std::array<std::uint8_t, 44>& h, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::array<std::uint8_t, 44> WavHeader(const AudioFormat& format, std::uint64_t dataBytes) {
  std::array<std::uint8_t, 44> h{};
  // Clamped before narrowing, so a huge count cannot wrap to a small one.
  const auto data = static_cast<std::uint32_t>(std::min(dataBytes, kWavDataLimit));
  const auto frame = static_cast<std::uint32_t>(format.BytesPerFrame());
  std::copy_n("RIFF", 4, h.begin());
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
  Le(h, 4, 36 + data, 4);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  Le(h, 16, 16, 4);
  Le(h, 20, kWavPcmFormat, 2);
  Le(h, 22, format.channels, 2);
  Le(h, 24, format.rateHz, 4);
  Le(h, 28, format.rateHz * frame, 4);
  Le(h, 32, frame, 2);
  Le(h, 34, format.sixteenBit ? 16 : 8, 2);
  std::copy_n("data", 4, h.begin() + 36);
  Le(h, 40, data, 4);
  return h;
}

CaptureMusic::CaptureMusic(const CaptureOptions& options, WriteFailure& failure)
    : options_(options),
      failure_(failure),
      // The music is mixed for the files that hold it, and measured for the trace and the
      // progress line's end.
      output_(options.wav || options.video || options.trace || !options.quiet
                  ? OfflineOutput::Sink([this](std::span<const std::uint8_t> b) { Append(b); })
                  : OfflineOutput::Sink()),
      player_(output_) {}

bool CaptureMusic::OpenWav() {
  if (!wavTried_) {
    // Set before the attempt, so a failed open is not tried again at each block.
    wavTried_ = true;
    if (wav_.Open(options_.outDir / kMusicName, failure_)) {
      wav_.Write(WavHeader(output_.Format(), 0));
    }
  }
  return wav_.IsOpen();
}

std::optional<LoudnessFigures> CaptureMusic::Loudness() const {
  if (!meter_) return std::nullopt;
  return meter_->Figures();
}

void CaptureMusic::Append(std::span<const std::uint8_t> bytes) {
  if (!meter_) meter_.emplace(output_.Format());
  meter_->Add(bytes);
  if (options_.video && video_ != nullptr) video_->WriteAudio(bytes);
  if (!options_.wav || !OpenWav()) return;
  if (dataBytes_ + bytes.size() > kWavDataLimit) {
    failure_.Note("cannot write " + wav_.path().string() +
                  ": the music passes the 4 GB a WAV file can hold");
    return;
  }
  if (wav_.Write(bytes)) dataBytes_ += bytes.size();
}

void CaptureMusic::SilenceUntil(PcTime held) {
  const AudioFormat format = output_.Format();
  // Counted from the start of the hold, so rounding never adds up: at 44100 Hz, 20 ms then 40 ms
  // give 882 and 1764, and the second call writes 882.
  const auto due = static_cast<std::uint64_t>(ToMilliseconds(held) * format.rateHz / 1000.0);
  if (video_ == nullptr || due <= silentFrames_) return;
  // Unsigned 8-bit samples rest at mid-range, not at 0.
  const std::uint8_t silence = format.sixteenBit ? 0 : 0x80;
  video_->WriteAudio(
      std::vector<std::uint8_t>((due - silentFrames_) * format.BytesPerFrame(), silence));
  silentFrames_ = due;
}

void CaptureMusic::Finish() {
  // Playback began (the output opened) but nothing was mixed yet: an empty WAV all the same.
  if (options_.wav && output_.Format().rateHz != 0) OpenWav();
  if (!wav_.IsOpen()) return;
  // The header describes the whole sample frames that reached the file, also after a failure.
  const AudioFormat format = output_.Format();
  wav_.Close([&](int fd, std::uint64_t size) {
    const std::uint64_t frame = format.BytesPerFrame();
    // With 4-byte frames, a 1051-byte file keeps 1004 of its 1007 data bytes. The test keeps the
    // unsigned subtraction from wrapping on a file shorter than its header.
    const std::uint64_t data =
        size > kWavHeaderBytes ? (size - kWavHeaderBytes) / frame * frame : 0;
    const auto header = WavHeader(format, data);
    return TruncateFile(fd, kWavHeaderBytes + data) && WriteAt(fd, header, 0);
  });
}

}  // namespace velquint
