// The capture's files, every write checked: the first failure is kept, with the file's name and
// the reason, and the run stops at its next time point with exit code 3.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace velquint {

inline constexpr char kFramesFolder[] = "frames";
inline constexpr char kFrameListName[] = "frames.txt";
inline constexpr char kTraceName[] = "trace.txt";
inline constexpr char kMusicName[] = "music.wav";

// The first write that failed; later ones are the same fault seen again.
class WriteFailure {
 public:
  void Note(std::string message) {
    if (message_.empty()) message_ = std::move(message);
  }
  // "cannot write PATH: REASON", the reason from errno.
  void NoteErrno(const std::filesystem::path& path, int error);
  bool failed() const { return !message_.empty(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// A file written from start to end (seeks allowed for headers); closed on destruction.
class CheckedFile {
 public:
  CheckedFile() = default;
  ~CheckedFile();
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  bool Open(const std::filesystem::path& path, WriteFailure& failure);
  bool is_open() const { return file_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(std::string_view text);
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  // Flushes and closes; the close's own failure (a full disk found late) counts too.
  bool Close();

 private:
  bool Fail();

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  WriteFailure* failure_ = nullptr;
};

// The name of frame `index` in DIR/frames/: 000123.png or 000123.raw.
std::string FrameFileName(std::size_t index, bool png);

}  // namespace velquint
