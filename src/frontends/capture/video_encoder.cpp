/*
 * Runs ffmpeg twice to make a video: the first pass encodes what the feed pipes in, the second
 * adds the tags and chapters. Start comes first, since it stores the settings and the failure note
 * that later steps use; then come the frames, and Finish at the end. The two temporary files carry
 * the work between the passes, and the video's own name appears only with the last rename. Most
 * failing steps go through Abandon, which stops ffmpeg and deletes both files, so a caller just
 * gets false.
 */
#include "frontends/capture/video_encoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include "frontends/capture/capture_options.h"
#include "frontends/common/platform.h"
#include "frontends/common/stop_signals.h"

namespace velquint {

std::filesystem::path FfmpegProgram() {
  return FindProgram("ffmpeg");
}

std::vector<std::filesystem::path> LeftoverVideoFiles(const std::filesystem::path& video) {
  const std::string prefix = video.filename().string() + kPartialMark;
  std::filesystem::path folder = video.parent_path();
  // A bare name such as a.mp4 has an empty parent, which cannot be listed; the results below still
  // use the parent as given, so they stay bare too.
  if (folder.empty()) folder = ".";
  std::vector<std::filesystem::path> left;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || name.size() != prefix.size() + kUniqueNameChars) continue;
    std::error_code typeError;
    // symlink_status does not follow links, so a link to a regular file is passed over.
    if (!std::filesystem::is_regular_file(it->symlink_status(typeError))) continue;
    if (IsLeftByEndedRun(it->path())) left.push_back(video.parent_path() / name);
  }
  // Directory order is unspecified; sorting makes the list the same each time.
  std::sort(left.begin(), left.end());
  return left;
}

VideoEncoder::VideoEncoder() : feed_(MakeFfmpegFeed()) {}

VideoEncoder::~VideoEncoder() {
  if (started()) Abandon();
}

bool VideoEncoder::Start(const VideoSettings& settings, WriteFailure& failure) {
  std::string program;
  if (!StartFiles(settings, failure, program)) return false;
  bool pipes = false;
  const int error = feed_->Start(program, FfmpegArguments(settings, encoded_.path.string()),
                                 settings, ffmpeg_, pipes);
  if (error == 0) return true;
  return Fail((pipes ? std::string("cannot start ffmpeg") : "cannot start " + program) + ": " +
              std::strerror(error));
}

bool VideoEncoder::WriteFrame(std::span<const std::uint8_t> bytes) {
  if (!started()) return false;
  const FeedResult result = feed_->WriteFrame(bytes);
  // Failed returns false in every case, so its call here both reports the fault and gives the
  // result.
  return result == FeedResult::kFed || Failed(result);
}

bool VideoEncoder::WriteAudio(std::span<const std::uint8_t> bytes) {
  // No check of started() here: samples mixed before ffmpeg starts are kept by the feed.
  feed_->WriteAudio(bytes);
  return true;
}

bool VideoEncoder::Finish(const std::vector<VideoChapter>& chapters, std::int64_t endMs) {
  if (!started()) return false;
  if (const FeedResult result = feed_->Finish(); result != FeedResult::kFed) return Failed(result);
  // The feed has closed both streams by now; ffmpeg ends only once its inputs do, so waiting
  // earlier would run into the time limit.
  const std::optional<int> code = AwaitFfmpeg(ffmpeg_);
  // Closing copies ffmpeg's last messages, so it comes before Ended, whose text points to what
  // ffmpeg said above.
  feed_->Close();
  if (!Ended(code)) return false;
  return TagAndName(chapters, endMs);
}

void VideoEncoder::Abandon() {
  abandoned_ = true;
  feed_->Abandon(ffmpeg_);
  RemovePartials();
}

bool VideoEncoder::Failed(FeedResult result) {
  if (result == FeedResult::kStopped) return Stopped();
  if (result == FeedResult::kStuck) {
    return Fail("ffmpeg stopped taking the frames of " + settings_.path.string());
  }
  return Broken();
}

bool VideoEncoder::Fail(const std::string& message) {
  // Needs failure_, which StartFiles sets before anything can fail.
  failure_->Note(message);
  Abandon();
  return false;
}

bool VideoEncoder::Broken() {
  return Fail("cannot write " + settings_.path.string() + ": ffmpeg failed, as it says above");
}

bool VideoEncoder::StartFiles(const VideoSettings& settings, WriteFailure& failure,
                              std::string& program) {
  // A copy, because SetSoundGain changes the gain after the start and the second pass reads it.
  settings_ = settings;
  failure_ = &failure;
  program = FfmpegProgram().string();
  if (program.empty()) {
    failure.Note("cannot make " + settings.path.string() + ": ffmpeg is not on the PATH");
    return false;
  }
  // A name of its own next to the video; ffmpeg overwrites the empty file.
  if (!MakePartial(settings.path, encoded_.path, encoded_.fd)) {
    failure.NoteErrno(settings.path.string() + kPartialMark + "XXXXXX", errno);
    return false;
  }
  return true;
}

bool VideoEncoder::Ended(std::optional<int> code) {
  // An empty code does not equal 0, so a killed ffmpeg falls through to the last two cases; a
  // nonzero code, -1 included, counts as ffmpeg's own failure.
  if (code == 0) return true;
  if (code) return Broken();
  if (ReceivedStopSignal() != 0) return Stopped();
  return Fail("cannot write " + settings_.path.string() + ": ffmpeg did not end, and was ended");
}

bool VideoEncoder::Stopped() {
  // The stop signal ends the run with its own code: no failure of a write.
  std::cerr << kCaptureProgramName << ": stopped before ffmpeg had finished "
            << settings_.path.string() << ": no video made\n";
  Abandon();
  return false;
}

bool VideoEncoder::HoldsVideo(const Partial& partial, std::string_view muxer) {
  const ContainerStart start = StartOfMuxer(muxer);
  // Just long enough to reach the mark's end: 4 bytes at offset 4 would need 8. A shorter file
  // fails the size test below.
  std::vector<std::uint8_t> head(start.at + start.bytes.size());
  std::size_t got = 0;
  // The cast in the comparison matters where char is signed: 0x9F would be -97 there and not equal
  // the byte 159.
  if (ReadAt(partial.fd, head, 0, got) && got == head.size() &&
      std::equal(start.bytes.begin(), start.bytes.end(),
                 head.begin() + static_cast<std::ptrdiff_t>(start.at),
                 [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
    return true;
  }
  // ffmpeg said it made the file, and did not: nothing to call a video.
  return Fail("cannot write " + settings_.path.string() + ": ffmpeg made no " +
              std::string(settings_.format->container) + " file");
}

bool VideoEncoder::TagAndName(const std::vector<VideoChapter>& chapters, std::int64_t endMs) {
  if (!HoldsVideo(encoded_, FirstPassMuxer(settings_))) return false;
  if (!MakePartial(settings_.path, tagged_.path, tagged_.fd)) {
    failure_->NoteErrno(settings_.path.string() + kPartialMark + "XXXXXX", errno);
    Abandon();
    return false;
  }
  // Both checks have already reported the fault and abandoned the video when they give false.
  if (!Ended(AddTagsAndChapters(chapters, endMs)) ||
      !HoldsVideo(tagged_, settings_.format->muxer)) {
    return false;
  }
  std::error_code ec;
  if (settings_.replace) {
    std::filesystem::rename(tagged_.path, settings_.path, ec);
  } else if (!RenameNoReplace(tagged_.path, settings_.path)) {
    ec.assign(errno, std::generic_category());
  }
  if (ec == std::errc::file_exists) {
    // Someone's file that appeared during the run: it stays, and the video where it is.
    failure_->Note("cannot write " + settings_.path.string() +
                   ": a file of that name appeared during the run; the video is left as " +
                   tagged_.path.string());
    // With its path empty, RemovePartials leaves this file on disk but still closes its
    // descriptor, which ends the lock.
    tagged_.path.clear();
    RemovePartials();
    return false;
  }
  if (ec) {
    failure_->NoteErrno(settings_.path, ec.value());
    RemovePartials();
    return false;
  }
  // The temporary name no longer exists after the rename; what remains is to delete the first
  // pass's file and close both descriptors.
  tagged_.path.clear();
  RemovePartials();
  return true;
}

std::optional<int> VideoEncoder::AddTagsAndChapters(const std::vector<VideoChapter>& chapters,
                                                    std::int64_t endMs) {
  // Any nonzero code would do: Ended then treats the pass as failed.
  constexpr std::optional<int> kNotStarted = 1;
  const std::string program = FfmpegProgram().string();
  if (program.empty()) return kNotStarted;
  // The text is small: it fits in the pipe before ffmpeg starts reading.
  const std::string text = MetadataText(settings_.tags, chapters, endMs);
  int readEnd = -1;
  int writeEnd = -1;
  if (!MakePipe(readEnd, writeEnd)) return kNotStarted;
  const bool written = WriteAll(writeEnd, text);
  // Closed before ffmpeg starts, so that it meets the end of the text instead of waiting for more.
  CloseDescriptor(writeEnd);
  ChildProcess tagging;
  // The errno value is only compared with 0, so EIO simply marks the failed write.
  const int spawned =
      written
          ? SpawnFfmpeg(program,
                        TaggingArguments(settings_, encoded_.path.string(), tagged_.path.string()),
                        readEnd, -1, kStandardError, tagging)
          : EIO;
  CloseDescriptor(readEnd);
  return spawned == 0 ? AwaitFfmpeg(tagging) : kNotStarted;
}

// Can be called repeatedly, as paths and descriptors are reset. Each name is removed before its
// lock is released, so another run's search does not find the file unlocked in between.
void VideoEncoder::RemovePartials() {
  for (Partial* partial : {&encoded_, &tagged_}) {
    std::error_code ec;
    if (!partial->path.empty()) std::filesystem::remove(partial->path, ec);
    partial->path.clear();
    if (partial->fd >= 0) CloseDescriptor(partial->fd);
    partial->fd = -1;
  }
}

}  // namespace velquint
