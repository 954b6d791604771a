// The folder a capture writes to holds one run only: it is taken for the run with a lock, an
// earlier capture's files are refused, or with --force removed (exactly the files a capture
// writes, nothing else, and never through a link); and the video never takes the name of one of
// them, nor of an existing file unless --force.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frontends/capture/capture_options.h"

namespace velquint {

// The lock file in DIR that names the run holding it; gone when the run has ended.
inline constexpr char kFolderLockName[] = ".velquint-capture.lock";

// The files of an earlier capture in `dir`: frames/NNNNNN.png and .raw numbered from 000000
// without a gap, frames.txt, trace.txt, music.wav; whatever is at those names (a run is refused
// where one is no regular file).
std::vector<std::filesystem::path> EarlierCaptureFiles(const std::filesystem::path& dir);

// DIR taken for one run: an advisory lock on DIR/.velquint-capture.lock, held until it is
// released or the process ends, however it ends.
class CaptureFolderLock {
 public:
  CaptureFolderLock() = default;
  ~CaptureFolderLock() { Release(); }
  CaptureFolderLock(const CaptureFolderLock&) = delete;
  CaptureFolderLock& operator=(const CaptureFolderLock&) = delete;

  // False with the reason, naming the run that holds it. A lock file that no run holds but that
  // names one was left by a run killed before its end: it is taken over, and `leftBy` is set to
  // that run's line (else emptied).
  bool Take(const std::filesystem::path& dir, std::string& error, std::string& leftBy);
  void Release();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  // DIR itself, locked too where the system allows: the lock file's name can be removed by hand.
  int folderFd_ = -1;
};

// Makes DIR (and DIR/frames/ when frames are written) ready and takes it with `lock`; false with
// the reason, and then nothing was made. `notes` are told of what an earlier run left behind.
bool PrepareCaptureFolder(const CaptureOptions& options, CaptureFolderLock& lock,
                          std::string& error, std::vector<std::string>& notes);

}  // namespace velquint
