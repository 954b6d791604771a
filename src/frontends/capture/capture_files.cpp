/*
 * Writes the capture's files through stdio, each bound at its opening to the WriteFailure that it
 * reports to. A write, flush or close that fails goes through one private step, which notes the
 * first error and bars the file from further writes. Closing is still allowed after that, and may
 * run a finisher on a second descriptor that outlives the stream. The free functions cut a text
 * file back to its last line end and form the names of modes and frames.
 */
#include "frontends/capture/capture_files.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "frontends/common/platform.h"
#include "pc/vga.h"

namespace velquint {

void WriteFailure::NoteErrno(const std::filesystem::path& path, int error) {
  Note("cannot write " + path.string() + ": " + std::strerror(error));
}

CheckedFile::~CheckedFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool CheckedFile::Open(const std::filesystem::path& path, WriteFailure& failure) {
  path_ = path;
  failure_ = &failure;
  // Not inherited: ffmpeg, started later, must not hold the capture's files. Read too, for the
  // finishing touches.
  file_ = CreateFileForUpdate(path);
  if (file_ == nullptr) {
    failure.NoteErrno(path, errno);
    return false;
  }
  return true;
}

// The result is false so that a caller can return it directly. EIO stands in when errno was left
// at 0, which the callers clear first so that a stale reason is not reported.
bool CheckedFile::Fail(int error) {
  if (!failed_) failure_->NoteErrno(path_, error != 0 ? error : EIO);
  failed_ = true;
  return false;
}

bool CheckedFile::Write(std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr || failed_) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return Fail(errno);
  return true;
}

bool CheckedFile::Write(std::string_view text) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool CheckedFile::Flush() {
  if (file_ == nullptr || failed_) return false;
  errno = 0;
  if (std::fflush(file_) != 0) return Fail(errno);
  return true;
}

bool CheckedFile::Close(const Finisher& finish) {
  if (file_ == nullptr) return false;
  // A descriptor of its own: what is still buffered goes out (or is lost) at the close, before
  // the finishing touches.
  const int fd = finish ? DuplicateDescriptor(fileno(file_)) : -1;
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  // Saved at once, because fclose may set errno again; when both steps fail, the flush's reason is
  // the one noted.
  const int flushError = errno;
  const bool closed = std::fclose(file_) == 0;
  const int closeError = errno;
  file_ = nullptr;
  if (!flushed || !closed) Fail(!flushed ? flushError : closeError);
  // Runs after a failed write too, so that what landed is still put right; the result stays false
  // all the same.
  if (fd >= 0) {
    std::uint64_t size = 0;
    if (!FileSize(fd, size) || !finish(fd, size)) Fail(errno);
    CloseDescriptor(fd);
  }
  return !failed_;
}

// Searches backwards in blocks of 4096: a size of 5000 reads from 904, then from 0 if no line end
// was found. For "ab\ncd", 5 bytes, the cut is at 3. Without any line end the file is cut to
// nothing.
bool CutAfterLastLine(int fd, std::uint64_t size) {
  std::uint64_t end = size;
  std::array<std::uint8_t, 4096> block{};
  while (end > 0) {
    const std::uint64_t from = end > block.size() ? end - block.size() : 0;
    std::size_t n = 0;
    if (!ReadAt(fd, std::span(block).first(static_cast<std::size_t>(end - from)), from, n) ||
        n == 0) {
      return false;
    }
    const std::uint8_t* last = nullptr;
    for (const std::uint8_t* p = block.data() + n; p != block.data(); --p) {
      if (p[-1] == '\n') {
        last = p;
        break;
      }
    }
    if (last != nullptr) {
      end = from + static_cast<std::uint64_t>(last - block.data());
      break;
    }
    end = from;
  }
  return end == size || TruncateFile(fd, end);
}

std::string ModeName(std::uint8_t mode) {
  return mode == kGraphicsMode ? "13" : "03";
}

// Six digits are the least, not the most: index 1000000 gives seven. EarlierCaptureFiles finds a
// former capture's frames by these same names, so a new pattern would leave older frames
// unrecognised.
std::string FrameFileName(std::size_t index, bool png) {
  char name[32];
  std::snprintf(name, sizeof name, "%06zu.%s", index, png ? "png" : "raw");
  return name;
}

}  // namespace velquint
