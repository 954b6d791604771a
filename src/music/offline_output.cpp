/*
 * Turns elapsed clock time into frames due and mixes just those into the sink. Resume notes the
 * time and frame count playback goes on from; Pause first renders up to the present, so paused
 * time adds no frames.
 */
#include "music/offline_output.h"

#include <algorithm>

#include "pc/pc.h"

namespace velquint {
namespace {

constexpr std::size_t kChunkFrames = 4096;

}  // namespace

bool OfflineOutput::Open(Pc& pc, const AudioFormat& format, AudioSource& source,
                         std::vector<std::string>& progress) {
  pc_ = &pc;
  source_ = &source;
  format_ = format;
  chunk_.assign(kChunkFrames * format.BytesPerFrame(), 0);
  progress.push_back(" Recording the sound at " + std::to_string(format.rateHz) + " Hz");
  return true;
}

void OfflineOutput::Resume() {
  // Moving the start time while playing would lose frames due but not yet rendered.
  if (source_ == nullptr || playing_) return;
  playing_ = true;
  playingSince_ = pc_->clock->Now();
  framesBefore_ = framesRendered_;
}

void OfflineOutput::Pause() {
  if (!playing_) return;
  // Must come before the flag is cleared, as RenderUntil returns at once when not playing.
  RenderUntil(pc_->clock->Now());
  playing_ = false;
}

void OfflineOutput::Close() {
  Pause();
  source_ = nullptr;
  chunk_ = {};
}

void OfflineOutput::RenderUntil(PcTime now) {
  if (!playing_ || now <= playingSince_) return;
  // Frame n of playback sounds at n / rate seconds; everything before `now` is due.
  const auto ticks = static_cast<std::uint64_t>((now - playingSince_).count());
  const auto den = static_cast<std::uint64_t>(PcTime::period::den);
  // Splitting off whole seconds keeps the products small: 1.5 s at 45454 Hz gives 45454 + 22727.
  // Counting from Resume, not from the last call, keeps rounding from piling up.
  const std::uint64_t due =
      framesBefore_ + ticks / den * format_.rateHz + ticks % den * format_.rateHz / den;
  const std::size_t bytesPerFrame = format_.BytesPerFrame();
  if (!sink_) {  // nobody listens: the time passes without mixing
    framesRendered_ = std::max(framesRendered_, due);
    return;
  }
  while (framesRendered_ < due) {
    const std::size_t frames =
        static_cast<std::size_t>(std::min<std::uint64_t>(due - framesRendered_, kChunkFrames));
    const std::span<std::uint8_t> bytes(chunk_.data(), frames * bytesPerFrame);
    source_->Fill(bytes);
    sink_(bytes);
    framesRendered_ += frames;
  }
}

}  // namespace velquint
