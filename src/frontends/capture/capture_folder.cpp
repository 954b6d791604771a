#include "frontends/capture/capture_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "frontends/capture/capture_files.h"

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
  if (fs::is_directory(target, ec)) return "--video " + video.string() + " is a folder";
  if (fs::exists(fs::symlink_status(video, ec)) && !options.force) {
    return "--video " + video.string() +
           " exists: choose another name, or add --force to replace it";
  }
  if (!fs::is_directory(target.parent_path(), ec)) {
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
  } else if (access(dir.c_str(), W_OK | X_OK) != 0) {
    reason = std::strerror(errno);
  } else {
    return {};
  }
  return "cannot write to '" + dir.string() + "': " + reason;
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
  if (fs::is_directory(dir / kFramesFolder, ec) && fs::is_empty(dir / kFramesFolder, ec)) {
    fs::remove(dir / kFramesFolder, ec);
  }
  return true;
}

}  // namespace

std::vector<fs::path> EarlierCaptureFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const char* name : {kFrameListName, kTraceName, kMusicName}) {
    if (fs::exists(fs::symlink_status(dir / name, ec))) files.push_back(dir / name);
  }
  // A capture numbers its frames from 0 without a gap: a name past the first gap, or one it
  // would have written another way, is a file of someone else's.
  for (std::size_t index = 0;; ++index) {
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

bool PrepareCaptureFolder(const CaptureOptions& options, std::string& error) {
  const fs::path& dir = options.outDir;
  error = FolderRefusal(dir);
  if (!error.empty()) return false;
  if (options.video) {
    error = VideoRefusal(options, *options.video);
    if (!error.empty()) return false;
  }
  const auto earlier = EarlierCaptureFiles(dir);
  if (!earlier.empty()) {
    if (!options.force) {
      error = dir.string() + " holds an earlier capture (" + earlier.front().string() +
              (earlier.size() > 1 ? " and " + std::to_string(earlier.size() - 1) + " more" : "") +
              "): choose another folder, or add --force to remove that capture's files";
      return false;
    }
    if (!RemoveEarlierCapture(dir, error)) return false;
  }
  if (options.frames != FrameFormat::kNone) {
    error = FolderRefusal(dir / kFramesFolder);
    if (!error.empty()) return false;
  }
  return true;
}

}  // namespace velquint
