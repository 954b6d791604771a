/*
 * Plays S3M modules through libxmp, with Fill copying the mixed sound into the buffers of an audio
 * output. InitPlayer makes the libxmp context, a load keeps the rebuilt module in song_, and
 * DetectSoundCard opens the output. StartPlayback needs both the song and the open output; it
 * loads song_ into libxmp again with an adapted order list before resuming the output. Flags
 * record what is held, so that teardown can start from any of these stages and be repeated.
 */
#include "music/xmp_player.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "music/s3m_check.h"
#include "music/s3m_format.h"
#include "pc/dos_files.h"
#include "pc/pc.h"

namespace velquint {
namespace {

constexpr int kInitFailureExitCode = 1;
// libxmp sometimes makes a frame of no samples (a zero-length tick); a few in a row are fine.
constexpr int kMaxEmptyFrames = 16;

// The order list as libxmp is given it. With the song's end at its last entry, end marks before
// that entry are skipped like markers. Markers at the head of the list move to its end mark:
// libxmp 4.5.0 loops such a song to the right order but plays it silent from then on.
std::vector<std::uint8_t> OrdersForLibxmp(std::vector<std::uint8_t> file, bool atFirstEndMark) {
  // The copy taken by value is edited through the span, so song_ keeps its own order list and a
  // later start can choose the other end rule. ReadS3m has refused lists without a playable order,
  // so there is a first element to point at.
  const std::size_t orders = ReadLe16(&file[kS3mOrderCountOffset]);
  const auto first = file.begin() + kS3mHeaderBytes;
  const std::span<std::uint8_t> list(&*first, orders);
  const auto isMark = [](std::uint8_t order) {
    return order == kS3mOrderMarker || order == kS3mOrderEnd;
  };
  // The backward search starts at the last playable entry, leaving the end marks after it alone.
  // For example, 0, FFh, 1, FFh becomes 0, FEh, 1, FFh, and pattern 1 is reached.
  if (!atFirstEndMark) {
    const auto last = std::find_if_not(list.rbegin(), list.rend(), isMark);
    for (auto it = last; it != list.rend(); ++it) {
      if (*it == kS3mOrderEnd) *it = kS3mOrderMarker;
    }
  }
  const auto head = std::find_if(list.begin(), list.end(),
                                 [](std::uint8_t order) { return order != kS3mOrderMarker; });
  // FEh, FEh, 0, 1, FFh becomes 0, 1, FEh, FEh, FFh: the patterns keep their order. Without an end
  // mark the markers go to the end of the list. A list whose first non-marker is an end mark stays
  // as it is.
  if (head != list.begin() && head != list.end() && *head != kS3mOrderEnd) {
    const auto end = std::find(head, list.end(), kS3mOrderEnd);
    std::rotate(list.begin(), head, end);
  }
  return file;
}

}  // namespace

XmpPlayer::XmpPlayer(AudioOutput& output, ContextFactory createContext)
    : output_(output), createContext_(createContext) {}

XmpPlayer::~XmpPlayer() {
  // The PC may be gone by now; its exit clean-up has given back the heap's share already.
  pc_ = nullptr;
  GiveBackEverything();
}

void XmpPlayer::InitPlayer(Pc& pc) {
  pc_ = &pc;
  if (context_ == nullptr) context_ = createContext_();
  if (context_ == nullptr) {
    WriteLine(pc,
              std::string(pc.programName) + ": the module player cannot start: not enough memory.");
    Exit(pc, kInitFailureExitCode);
  }
  // The clean-up holds a bare pointer to this player, which must therefore still exist when the
  // clean-up runs.
  AddCleanup(pc, [this] { GiveBackEverything(); });
}

bool XmpPlayer::LoadSong(Pc& pc, std::string_view fileName) {
  const std::optional<std::filesystem::path> found = FindDosFile(pc.fileFolders, fileName);
  std::string why;
  if (!found) {
    why = "not found in " + DescribeFolders(pc.fileFolders) + " (in any case)";
  } else if (why = WhyNotReadable(*found); why.empty()) {
    S3mFileSource file(*found);
    if (!file.IsOpen()) {
      why = "cannot be read";
    } else if (LoadModule(file, why)) {
      return true;
    }
  }
  // The file found, which may be spelled otherwise or lie in another folder, is the one to mend.
  loadFailure_ = (found ? found->string() : std::string(fileName)) + ": " + why;
  std::cerr << pc.programName << ": " << loadFailure_ << '\n';
  return false;
}

bool XmpPlayer::LoadSongData(std::span<const std::uint8_t> file, std::string& why) {
  S3mMemorySource source(file);
  return LoadModule(source, why);
}

bool XmpPlayer::LoadModule(S3mSource& source, std::string& why) {
  // The old song goes first, so a failed load leaves no song rather than the previous one.
  FreeSong();
  if (context_ == nullptr) {
    why = "the player has not started";
    return false;
  }
  try {
    S3mModule module = ReadS3m(source);
    if (!module.problem.empty()) {
      why = std::move(module.problem);
      return false;
    }
    song_ = std::move(module.bytes);
    // This load, with the order list unchanged, shows whether libxmp accepts the module before
    // LoadSong reports success.
    if (!LoadIntoLibxmp(song_)) {
      FreeSong();
      why = "libxmp cannot play this module";
      return false;
    }
  } catch (const std::bad_alloc&) {
    FreeSong();
    why = "not enough memory to load the module";
    return false;
  }
  songName_ = S3mTitle(song_);
  trackerVersion_ = S3mTrackerVersion(ReadLe16(&song_[kS3mTrackerVersionOffset]));
  return true;
}

bool XmpPlayer::LoadIntoLibxmp(std::span<const std::uint8_t> file) {
  if (songInLibxmp_) {
    xmp_release_module(context_);
    songInLibxmp_ = false;
  }
  // libxmp copies what it needs; the buffer is ours again after the call.
  songInLibxmp_ =
      xmp_load_module_from_memory(context_, file.data(), static_cast<long>(file.size())) == 0;
  return songInLibxmp_;
}

bool XmpPlayer::PrepareBuffers(Pc& pc) {
  pc_ = &pc;
  // The flag keeps a second call from reserving the same share twice; ReleaseOutput gives it back
  // once.
  if (buffersHeld_) return true;
  if (!Reserve(pc.heap, kPlaybackMemoryBytes)) return false;
  buffersHeld_ = true;
  return true;
}

bool XmpPlayer::DetectSoundCard(Pc& pc, std::uint8_t /*method*/) {
  // Every method probes: the outputs have nothing to set up by hand.
  if (outputOpen_) return true;
  if (!pc.soundCard) {
    WriteLine(pc, " No sound card in this machine (--no-sound-card) ...");
    return false;
  }
  std::vector<std::string> progress;
  outputOpen_ = output_.Open(pc, format_, *this, progress);
  for (const std::string& line : progress) WriteLine(pc, line);
  // Remembered apart from format_, which SetOutputFormat may change while the output is still open
  // in the old format.
  if (outputOpen_) openFormat_ = format_;
  return outputOpen_;
}

void XmpPlayer::SetOutputFormat(std::uint16_t& rate, bool stereo) {
  const std::uint32_t usable = std::clamp<std::uint32_t>(rate, kMinMixingRateHz, kMaxMixingRateHz);
  // The caller's rate is overwritten with the clamped one, so it sees what will be used.
  rate = static_cast<std::uint16_t>(usable);
  format_.rateHz = usable;
  format_.channels = stereo ? 2 : 1;
}

void XmpPlayer::SetSongEnd(bool atFirstEndMark) {
  atFirstEndMark_ = atFirstEndMark;
}

void XmpPlayer::SetLoopSong(bool loop) {
  loop_ = loop;
}

bool XmpPlayer::StartPlayback(bool& stereo, bool& sixteenBit, bool halfRate) {
  if (!songInLibxmp_ || !outputOpen_ || pc_ == nullptr) return false;
  // Playback must stop before the reload below, which releases the module libxmp is playing.
  StopOutput();
  format_.channels = stereo ? 2 : 1;
  format_.sixteenBit = sixteenBit;
  if (!(format_ == openFormat_)) {
    // The outputs convert any format, so reopening cannot lose stereo or 16-bit.
    output_.Close();
    std::vector<std::string> progress;
    outputOpen_ = output_.Open(*pc_, format_, *this, progress);
    if (!outputOpen_) return false;
    openFormat_ = format_;
  }
  try {
    // If libxmp refuses the module here, songInLibxmp_ stays false and later starts fail until a
    // song is loaded again.
    if (!LoadIntoLibxmp(OrdersForLibxmp(song_, atFirstEndMark_))) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  int flags = 0;
  if (!format_.sixteenBit) flags |= XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED;
  if (format_.channels == 1) flags |= XMP_FORMAT_MONO;
  // At half rate libxmp mixes 22050 Hz for a 44100 Hz output, which stays open at the full rate
  // while Fill doubles the frames.
  const int mixRate = static_cast<int>(halfRate ? format_.rateHz / 2 : format_.rateHz);
  if (xmp_start_player(context_, mixRate, flags) != 0) return false;
  halfRate_ = halfRate;
  // Forgetting the old frame makes Fill fetch a new one first. This state must be set before
  // Resume lets the output ask for sound.
  frame_ = nullptr;
  frameBytes_ = 0;
  frameOffset_ = 0;
  ended_ = false;
  playing_ = true;
  output_.Resume();
  return true;
}

void XmpPlayer::StopOutput() {
  // Pausing comes before xmp_end_player because frame_ points into memory of libxmp's player,
  // which Fill reads.
  if (outputOpen_) output_.Pause();
  if (playing_) {
    xmp_end_player(context_);
    playing_ = false;
  }
}

void XmpPlayer::FreeSong() {
  if (playing_) StopOutput();
  if (songInLibxmp_) {
    xmp_release_module(context_);
    songInLibxmp_ = false;
  }
  song_ = {};
  songName_.clear();
  trackerVersion_ = 0;
}

void XmpPlayer::ReleaseOutput() {
  if (playing_) StopOutput();
  output_.Close();
  outputOpen_ = false;
  // The heap is reached only through pc_, which the destructor clears to skip this step.
  if (buffersHeld_ && pc_ != nullptr) Release(pc_->heap, kPlaybackMemoryBytes);
  buffersHeld_ = false;
}

void XmpPlayer::GiveBackEverything() {
  StopOutput();
  FreeSong();
  ReleaseOutput();
  // The context goes last, since ending the player and releasing the module both need it.
  if (context_ != nullptr) {
    xmp_free_context(context_);
    context_ = nullptr;
  }
}

PlayerHoldings XmpPlayer::Holdings() const {
  return {context_ != nullptr, songInLibxmp_, buffersHeld_, outputOpen_, playing_};
}

void XmpPlayer::Fill(std::span<std::uint8_t> bytes) {
  // Signed 16-bit sound rests at 0, unsigned 8-bit sound at 80h.
  const std::uint8_t silence = openFormat_.sixteenBit ? 0x00 : 0x80;
  const std::size_t bytesPerFrame = openFormat_.BytesPerFrame();
  std::size_t at = 0;
  int emptyFrames = 0;
  while (at < bytes.size()) {
    // A frame seldom fits a request exactly, so its unread part waits in frameOffset_ for the next
    // call.
    if (frameOffset_ >= frameBytes_) {
      xmp_frame_info info{};
      if (ended_ || !playing_ || xmp_play_frame(context_) != 0) {
        ended_ = true;
      } else {
        xmp_get_frame_info(context_, &info);
        // Without looping, the frame that reports the song's restart is dropped and silence
        // follows until the next StartPlayback.
        if (!loop_ && info.loop_count > 0) ended_ = true;
      }
      // Too many empty frames silence just this request; ended_ stays false, so the next call
      // tries again.
      if (ended_ || (info.buffer_size <= 0 && ++emptyFrames > kMaxEmptyFrames)) {
        std::memset(bytes.data() + at, silence, bytes.size() - at);
        return;
      }
      frame_ = static_cast<const std::uint8_t*>(info.buffer);
      // Counted in output bytes: at half rate a 100-byte buffer serves 200. A negative size
      // becomes 0 before the cast could make it huge.
      frameBytes_ = static_cast<std::size_t>(std::max(info.buffer_size, 0)) * (halfRate_ ? 2 : 1);
      frameOffset_ = 0;
      continue;
    }
    if (!halfRate_) {
      const std::size_t n = std::min(bytes.size() - at, frameBytes_ - frameOffset_);
      std::memcpy(bytes.data() + at, frame_ + frameOffset_, n);
      at += n;
      frameOffset_ += n;
    } else {
      // Each mixed frame goes out twice.
      for (; at < bytes.size() && frameOffset_ < frameBytes_; ++at, ++frameOffset_) {
        const std::size_t outFrame = frameOffset_ / bytesPerFrame;
        // With 4 bytes a frame, offsets 0..3 and 4..7 both read mixed bytes 0..3, and offset 8
        // reads byte 4. Working by byte lets a request end inside a frame.
        bytes[at] = frame_[outFrame / 2 * bytesPerFrame + frameOffset_ % bytesPerFrame];
      }
    }
  }
}

}  // namespace velquint
