#include "frontends/capture/capture_folder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>

#include "frontends/capture/capture_files.h"
#include "frontends/capture/frame_checksums.h"
#include "frontends/capture/video_encoder.h"
#include "frontends/capture/video_formats.h"
#include "frontends/common/platform.h"

namespace fs = std::filesystem;

namespace velquint {
namespace {

// The demo's song, which no capture may overwrite.
constexpr char kSongName[] = "velquint.dat";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Why the video may not be written to `video`, or "".
std::string VideoRefusal(const CaptureOptions& options, const fs::path& video) {
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(fs::absolute(video, ec), ec);
  const fs::path dir = fs::weakly_canonical(fs::absolute(options.outDir, ec), ec);
  const auto same = [&](const fs::path& p) { return target == p; };
  if (same(dir / kFrameListName) || same(dir / kTraceName) || same(dir / kMusicName) ||
      target.parent_path() == dir / kFramesFolder || same(dir / kFramesFolder) || same(dir)) {
    return "--video " + video.string() + " would overwrite the capture's own files in " +
           options.outDir.string();
  }
  // The song is found in any case, as DOS found it.
  if (Lower(target.filename().string()) == kSongName) {
    return "--video " + video.string() + " would overwrite a song";
  }
  if (!IsVideoName(video)) return "--video " + video.string() + ": " + VideoNameRefusal();
  if (fs::is_directory(target, ec)) return "--video " + video.string() + " is a folder";
  if (fs::exists(fs::symlink_status(video, ec)) && !options.force) {
    return "--video " + video.string() +
           " exists: choose another name, or add --force to replace it";
  }
  // A lossless video's frame checksums go beside it.
  const fs::path checksums = FrameChecksumsPath(video);
  if (options.videoFormat != nullptr && options.videoFormat->lossless && !options.force &&
      fs::exists(fs::symlink_status(checksums, ec))) {
    return "--video " + video.string() + ": " + checksums.string() +
           " exists: choose another name, or add --force to replace it";
  }
  // DIR itself is made for the run, once nothing refuses it.
  if (target.parent_path() != dir && !fs::is_directory(target.parent_path(), ec)) {
    return "--video " + video.string() + ": no folder " + target.parent_path().string();
  }
  return {};
}

// Makes `dir` when missing; why it cannot be written to, or "".
std::string FolderRefusal(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::string reason;
  if (ec) {
    reason = ec.message();
  } else if (!fs::is_directory(dir, ec)) {
    reason = "not a folder";
  } else if (!CanMakeFilesIn(dir)) {
    reason = std::strerror(errno);
  } else {
    return {};
  }
  return "cannot write to '" + dir.string() + "': " + reason;
}

// Why `dir` cannot be made, or "": the check FolderRefusal makes, before anything is made.
std::string FolderMakeRefusal(const fs::path& dir) {
  std::error_code ec;
  fs::path existing = dir;
  while (!existing.empty() && !fs::exists(fs::symlink_status(existing, ec))) {
    if (!existing.has_parent_path() || existing.parent_path() == existing) {
      existing.clear();
      break;
    }
    existing = existing.parent_path();
  }
  if (existing.empty()) existing = ".";
  if (!fs::is_directory(existing, ec)) {
    return "cannot write to '" + dir.string() + "': " + std::strerror(ENOTDIR);
  }
  if (!CanMakeFilesIn(existing)) {
    return "cannot write to '" + dir.string() + "': " + std::strerror(errno);
  }
  return {};
}

// A capture's own name in DIR that is a link: writing or removing it would reach outside DIR.
std::string LinkRefusal(const fs::path& dir) {
  for (const char* name :
       {kFramesFolder, kFrameListName, kTraceName, kMusicName, kFolderLockName}) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(dir / name, ec))) {
      return (dir / name).string() +
             " is a symbolic link: a capture writes only inside its folder and follows no link; "
             "remove the link or choose another folder";
    }
  }
  return {};
}

// One of a capture's names in DIR that holds what no capture writes (a link, a folder): removing
// it would remove what is not the capture's, and writing there would write through it.
std::string OtherThingRefusal(const std::vector<fs::path>& earlier) {
  for (const fs::path& file : earlier) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) {
      return file.string() +
             " is not a file a capture writes (a link or a folder): remove it, or choose "
             "another folder";
    }
  }
  return {};
}

bool RemoveEarlierCapture(const fs::path& dir, std::string& error) {
  for (const fs::path& file : EarlierCaptureFiles(dir)) {
    std::error_code ec;
    if (!fs::remove(file, ec) && ec) {
      error = "cannot remove " + file.string() + ": " + ec.message();
      return false;
    }
  }
  // The frames folder goes too, unless it holds files of someone else's.
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(dir / kFramesFolder, ec)) &&
      fs::is_empty(dir / kFramesFolder, ec)) {
    fs::remove(dir / kFramesFolder, ec);
  }
  return true;
}

// The text of a lock file: who holds the folder.
std::string LockHolder() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::tm utc = UtcTime(now);
  char started[32];
  std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return "process " + std::to_string(ProcessId()) + ", started " + started;
}

// The line a lock file holds, without its line end; empty when it cannot be read.
std::string LockFileText(int fd) {
  std::array<std::uint8_t, 256> text{};
  std::size_t n = 0;
  if (!ReadAt(fd, text, 0, n)) n = 0;
  std::string holder(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  while (!holder.empty() && holder.back() == '\n') holder.pop_back();
  return holder;
}

}  // namespace

std::vector<fs::path> EarlierCaptureFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const char* name : {kFrameListName, kTraceName, kMusicName}) {
    if (fs::exists(fs::symlink_status(dir / name, ec))) files.push_back(dir / name);
  }
  // A capture numbers its frames from 0 without a gap: a name past the first gap, or one it
  // would have written another way, is a file of someone else's. A frames/ that is a link is
  // none of the capture's (and refused).
  const bool framesFolder = fs::is_directory(fs::symlink_status(dir / kFramesFolder, ec));
  for (std::size_t index = 0; framesFolder; ++index) {
    bool found = false;
    for (const bool png : {true, false}) {
      const fs::path frame = dir / kFramesFolder / FrameFileName(index, png);
      if (fs::exists(fs::symlink_status(frame, ec))) {
        files.push_back(frame);
        found = true;
      }
    }
    if (!found) break;
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool CaptureFolderLock::Take(const fs::path& dir, std::string& error, std::string& leftBy) {
  Release();
  leftBy.clear();
  const fs::path path = dir / kFolderLockName;
  folderFd_ = OpenFolderToLock(dir);
  if (folderFd_ < 0 && errno != ENOSYS) {
    error = "cannot lock " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  if (folderFd_ >= 0 && !TryLockFile(folderFd_)) {
    const int why = errno;
    CloseDescriptor(folderFd_);
    folderFd_ = -1;
    if (why != EWOULDBLOCK) {
      error = "cannot lock " + dir.string() + ": " + std::strerror(why);
    } else {
      // Its lock file, if it is still there, names it (read, never made: a refused run makes
      // nothing).
      std::string holder;
      std::getline(std::ifstream(path), holder);
      error = dir.string() + " is taken by another capture (" +
              (holder.empty() ? std::string("its lock file removed") : holder) +
              "): wait for it to end, or choose another folder";
    }
    return false;
  }
  // The file locked must still be the one under the name: a run that ends removes it, and a run
  // that opened it just before holds a file nobody else can find.
  for (;;) {
    const int fd = OpenLockFile(path);
    if (fd < 0) {
      error = "cannot lock " + dir.string() + ": " + path.string() + ": " + std::strerror(errno);
      Release();
      return false;
    }
    if (!TryLockFile(fd)) {
      const int why = errno;
      const std::string holder = LockFileText(fd);
      CloseDescriptor(fd);
      if (why != EWOULDBLOCK) {
        error = "cannot lock " + dir.string() + ": " + std::strerror(why);
      } else {
        error = dir.string() + " is taken by another capture (" +
                (holder.empty() ? std::string("just starting") : holder) +
                "): wait for it to end, or choose another folder";
      }
      Release();
      return false;
    }
    if (IsFileNamed(fd, path)) {
      // A run that ends removes the file while it still holds it: one found named is a killed
      // run's.
      leftBy = LockFileText(fd);
      const std::string holder = LockHolder() + "\n";
      if (!TruncateFile(fd, 0) ||
          !WriteAt(fd, {reinterpret_cast<const std::uint8_t*>(holder.data()), holder.size()}, 0)) {
        // The lock holds all the same; only the name of its holder is missing.
      }
      path_ = path;
      fd_ = fd;
      return true;
    }
    CloseDescriptor(fd);
  }
}

void CaptureFolderLock::Release() {
  if (fd_ >= 0) {
    // Removed while still held: a run that opens it meanwhile sees the name gone, and tries
    // again.
    std::error_code ec;
    fs::remove(path_, ec);
    CloseDescriptor(fd_);
    fd_ = -1;
  }
  // The folder last: the next run finds no lock file of this one's.
  if (folderFd_ >= 0) CloseDescriptor(folderFd_);
  folderFd_ = -1;
}

bool PrepareCaptureFolder(const CaptureOptions& options, CaptureFolderLock& lock,
                          std::string& error, std::vector<std::string>& notes) {
  const fs::path& dir = options.outDir;
  // Everything that refuses the run is checked before anything is made or removed.
  error = FolderMakeRefusal(dir);
  if (error.empty() && options.video) error = VideoRefusal(options, *options.video);
  if (error.empty()) error = LinkRefusal(dir);
  if (error.empty() && options.frames != FrameFormat::kNone) {
    error = FolderMakeRefusal(dir / kFramesFolder);
  }
  if (!error.empty()) return false;
  error = FolderRefusal(dir);
  if (!error.empty()) return false;
  // From here to the run's end the folder is this run's: the check and the removal below cannot
  // meet another run's files being made.
  std::string leftBy;
  if (!lock.Take(dir, error, leftBy)) return false;
  if (!leftBy.empty()) {
    notes.push_back((dir / kFolderLockName).string() + " was left by a run that did not end (" +
                    leftBy + "): taken over");
  }
  error = LinkRefusal(dir);
  if (!error.empty()) return false;
  const auto earlier = EarlierCaptureFiles(dir);
  error = OtherThingRefusal(earlier);
  if (!error.empty()) return false;
  if (!earlier.empty()) {
    if (!options.force) {
      error = dir.string() + " holds an earlier capture (" + earlier.front().string() +
              (earlier.size() > 1 ? " and " + std::to_string(earlier.size() - 1) + " more" : "") +
              "): choose another folder, or add --force to remove that capture's files";
      return false;
    }
    if (!RemoveEarlierCapture(dir, error)) return false;
  }
  if (options.video) {
    // What a run killed before its end left of its video (no live run's file is among them).
    for (const fs::path& partial : LeftoverVideoFiles(*options.video)) {
      std::error_code ec;
      if (!options.force) {
        notes.push_back(partial.string() +
                        " is left from a run that did not finish: remove it, or add --force");
      } else if (!fs::remove(partial, ec) && ec) {
        error = "cannot remove " + partial.string() + ": " + ec.message();
        return false;
      }
    }
  }
  if (options.frames != FrameFormat::kNone) {
    error = FolderRefusal(dir / kFramesFolder);
    if (!error.empty()) return false;
  }
  return true;
}

}  // namespace velquint
