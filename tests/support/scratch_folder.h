// A temporary folder with the song: where the tests and benchmarks run the demo, which opens
// velquint.dat in its current folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "music/start_music.h"

namespace velquint::testing {

// The song the build composed, next to the programs.
inline std::filesystem::path BuiltSong() {
  return std::filesystem::path(VELQUINT_BINARY_DIR) / kSongFileName;
}

// A folder of this test's own under the system's temporary folder: PREFIX-XXXXXXXX, made where
// no folder of that name was (as mkdtemp makes one, also where there is no mkdtemp).
inline std::filesystem::path NewTemporaryFolder(const std::string& prefix) {
  std::random_device random;
  for (;;) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%08x", static_cast<unsigned>(random()));
    const auto path = std::filesystem::temp_directory_path() / (prefix + suffix);
    if (std::filesystem::create_directory(path)) return path;
  }
}

// A fresh folder under the system's temporary folder, removed at the end of its scope unless
// kept; it holds a copy of the built song unless asked for none.
class ScratchFolder {
 public:
  enum class Song { kCopied, kNone };

  explicit ScratchFolder(Song song = Song::kCopied) {
    path_ = NewTemporaryFolder("velquint-test");
    if (song == Song::kCopied && std::filesystem::exists(BuiltSong())) {
      std::filesystem::copy_file(BuiltSong(), SongPath());
    }
  }
  ~ScratchFolder() {
    if (!keep_) std::filesystem::remove_all(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path SongPath() const { return path_ / kSongFileName; }
  // Leaves the folder for a look after a failure.
  void Keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

// Makes a folder the current one until the end of its scope.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(previous_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace velquint::testing
