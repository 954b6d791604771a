// The capture's files, every write checked: the first failure is kept, with the file's name and
// the reason, and the run stops at its next time point with exit code 3.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace velquint {

inline constexpr char kFramesFolder[] = "frames";
inline constexpr char kFrameListName[] = "frames.txt";
inline constexpr char kTraceName[] = "trace.txt";
inline constexpr char kMusicName[] = "music.wav";
// The most data bytes a WAV file's 32-bit sizes can describe.
inline constexpr std::uint64_t kWavDataLimit = 0xFFFFFFFFull - 36;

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

// A file written from start to end; closed on destruction. After a failed write it takes no
// more, but stays open so that what did land can be made whole.
class CheckedFile {
 public:
  CheckedFile() = default;
  ~CheckedFile();
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  bool Open(const std::filesystem::path& path, WriteFailure& failure);
  bool IsOpen() const { return file_ != nullptr; }
  bool failed() const { return failed_; }
  const std::filesystem::path& path() const { return path_; }

  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(std::string_view text);
  // Hands what is buffered to the system now.
  bool Flush();

  // Puts right what reached the file, once it is closed: given its descriptor and size. False
  // when it could not.
  using Finisher = std::function<bool(int fd, std::uint64_t size)>;
  // Closes, then runs `finish`. The close's own failure (a full disk found late) counts too.
  bool Close(const Finisher& finish = {});

 private:
  bool Fail(int error);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  WriteFailure* failure_ = nullptr;
  bool failed_ = false;
};

// A finisher for a file of lines: cuts it after its last whole line.
bool CutAfterLastLine(int fd, std::uint64_t size);

// The name of frame `index` in DIR/frames/: 000123.png or 000123.raw.
std::string FrameFileName(std::size_t index, bool png);
// A video mode as the trace and the frame list name it: "13" or "03".
std::string ModeName(std::uint8_t mode);

}  // namespace velquint
