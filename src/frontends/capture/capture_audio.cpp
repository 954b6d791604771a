#include "frontends/capture/capture_audio.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <sstream>

#include "pc/pc_time.h"

namespace velquint {
namespace {

constexpr std::size_t kWavHeaderBytes = 44;
constexpr std::uint32_t kWavPcmFormat = 1;
// 320x200 and 720x400 both show at 4:3; the video keeps the pixels sharp at that size.
constexpr char kVideoFilter[] = "scale=960:720:flags=neighbor,setsar=1,format=yuv420p";

void Le(std::array<std::uint8_t, kWavHeaderBytes>& h, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::array<std::uint8_t, kWavHeaderBytes> WavHeader(const AudioFormat& format,
                                                    std::uint64_t dataBytes) {
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  const auto data = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes, 0xFFFFFFD0u));
  const auto frame = static_cast<std::uint32_t>(format.BytesPerFrame());
  std::copy_n("RIFF", 4, h.begin());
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

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

CaptureMusic::CaptureMusic(const CaptureOptions& options)
    : options_(options),
      output_(options.wav || options.video
                  ? OfflineOutput::Sink([this](std::span<const std::uint8_t> b) { Append(b); })
                  : OfflineOutput::Sink()),
      player_(output_) {
  if (options.video && FindProgram("ffmpeg").empty()) {
    error_ = "--video needs ffmpeg, which is not installed (Debian: apt-get install ffmpeg)";
    return;
  }
  if (options.wav || options.video) {
    const auto path = options.outDir / kMusicFileName;
    wav_ = std::fopen(path.c_str(), "wb");
    if (wav_ == nullptr) {
      error_ = "cannot write " + path.string();
      return;
    }
    const auto header = WavHeader(kDemoAudioFormat, 0);
    std::fwrite(header.data(), 1, header.size(), wav_);
  }
}

CaptureMusic::~CaptureMusic() {
  if (wav_ != nullptr) std::fclose(wav_);
}

void CaptureMusic::Append(std::span<const std::uint8_t> bytes) {
  if (wav_ == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), wav_);
  dataBytes_ += bytes.size();
}

bool CaptureMusic::Finish(std::string& error) {
  if (wav_ != nullptr) {
    const AudioFormat format = output_.Format().rateHz != 0 ? output_.Format() : kDemoAudioFormat;
    const auto header = WavHeader(format, dataBytes_);
    const bool ok = std::fseek(wav_, 0, SEEK_SET) == 0 &&
                    std::fwrite(header.data(), 1, header.size(), wav_) == header.size();
    const bool closed = std::fclose(wav_) == 0;
    wav_ = nullptr;
    if (!ok || !closed) {
      error = "cannot write " + (options_.outDir / kMusicFileName).string();
      return false;
    }
  }
  if (!options_.video) return true;
  const std::string command =
      Quoted(FindProgram("ffmpeg")) + " -nostdin -y -loglevel error -framerate " +
      std::to_string(kVgaRefreshHz) + " -i " +
      Quoted((options_.outDir / "frames" / "%06d.png").string()) + " -i " +
      Quoted((options_.outDir / kMusicFileName).string()) + " -vf " + kVideoFilter +
      " -c:v libx264 -crf 18 -c:a aac -b:a 192k " + Quoted(options_.video->string());
  if (std::system(command.c_str()) != 0) {
    error = "ffmpeg could not make " + options_.video->string();
    return false;
  }
  return true;
}

}  // namespace velquint
