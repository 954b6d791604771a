#include "frontends/capture/capture_files.h"

#include <cerrno>
#include <cstring>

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
  // Close-on-exec: ffmpeg, started later, must not hold the capture's files.
  file_ = std::fopen(path.c_str(), "wbe");
  if (file_ == nullptr) {
    failure.NoteErrno(path, errno);
    return false;
  }
  return true;
}

bool CheckedFile::Fail() {
  failure_->NoteErrno(path_, errno != 0 ? errno : EIO);
  std::fclose(file_);
  file_ = nullptr;
  return false;
}

bool CheckedFile::Write(std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return Fail();
  return true;
}

bool CheckedFile::Write(std::string_view text) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool CheckedFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr) return false;
  errno = 0;
  if (std::fflush(file_) != 0 || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
    return Fail();
  }
  const bool written = Write(bytes);
  if (written && fseeko(file_, 0, SEEK_END) != 0) return Fail();
  return written;
}

bool CheckedFile::Close() {
  if (file_ == nullptr) return false;
  errno = 0;
  const bool flushed = std::fflush(file_) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) {
    failure_->NoteErrno(path_, !flushed ? flushError : (errno != 0 ? errno : EIO));
    return false;
  }
  return true;
}

std::string FrameFileName(std::size_t index, bool png) {
  char name[32];
  std::snprintf(name, sizeof name, "%06zu.%s", index, png ? "png" : "raw");
  return name;
}

}  // namespace velquint
