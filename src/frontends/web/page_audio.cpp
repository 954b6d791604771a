/*
 * Feeds the page's audio queue with music mixed on the thread that calls TopUp. Open accepts the
 * source only when the page's output matches its format, Resume lets TopUp mix, and Close stops
 * the page's side before dropping the source.
 */
#include "frontends/web/page_audio.h"

#include <emscripten.h>

#include <string>

// The page's side of the sound (web/velquint.js): the AudioContext the start gesture opened.
EM_JS(int, PageAudioRate, (), { return Module.page.audioRate(); });
EM_JS(double, PageAudioQueuedFrames, (), { return Module.page.audioQueuedFrames(); });
// slice copies the bytes out of the wasm heap, so the caller may refill its chunk at once.
EM_JS(void, PageAudioPush, (const std::uint8_t* bytes, int count),
      { Module.page.audioPush(HEAPU8.slice(bytes, bytes + count)); });
EM_JS(void, PageAudioStop, (), { Module.page.audioStop(); });

namespace velquint {

bool PageAudio::Open(Pc& /*pc*/, const AudioFormat& format, AudioSource& source,
                     std::vector<std::string>& progress) {
  const int rate = PageAudioRate();
  if (rate <= 0) {
    progress.push_back(" The page has no sound output.");
    return false;
  }
  if (static_cast<std::uint32_t>(rate) != format.rateHz || format.channels != 2 ||
      format.sixteenBit) {
    progress.push_back(" The page's sound runs at " + std::to_string(rate) +
                       " Hz, not the music's rate.");
    return false;
  }
  source_ = &source;
  format_ = format;
  chunk_.assign(kAudioChunkFrames * format.BytesPerFrame(), 0);
  progress.push_back(" Playing the sound through Web Audio at " + std::to_string(rate) + " Hz");
  return true;
}

void PageAudio::Close() {
  if (source_ != nullptr) PageAudioStop();
  playing_ = false;
  source_ = nullptr;
  chunk_ = {};
}

void PageAudio::TopUp() {
  if (!playing_) return;
  // At 45454 Hz the lead is 11363.5 frames: eleven chunks of 1024 fall short at 11264, so an empty
  // queue takes twelve.
  const double lead = static_cast<double>(format_.rateHz) * kAudioLeadMs / 1000.0;
  while (PageAudioQueuedFrames() < lead) {
    source_->Fill(chunk_);
    PageAudioPush(chunk_.data(), static_cast<int>(chunk_.size()));
  }
}

}  // namespace velquint
