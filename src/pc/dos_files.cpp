#include "pc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace velquint {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  std::string_view name) {
  const std::filesystem::path exact = folder / name;
  if (Exists(exact)) return exact;
  std::optional<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (!SameIgnoringCase(path.filename().string(), name)) continue;
    if (!found || path.filename() < found->filename()) found = path;
  }
  return found;
}

}  // namespace

std::optional<std::filesystem::path> FindDosFile(std::span<const std::filesystem::path> folders,
                                                 std::string_view name) {
  for (const std::filesystem::path& folder : folders) {
    if (auto found = FindInFolder(folder, name)) return found;
  }
  return std::nullopt;
}

std::string WhyNotReadable(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    const int error = errno;
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      if (error == ELOOP) return "is a link that loops";
      if (error == ENOENT) return "is a link to nothing";
    }
    return std::string("cannot be read: ") + std::strerror(error);
  }
  if (S_ISDIR(status.st_mode)) return "is a folder";
  if (S_ISFIFO(status.st_mode)) return "is a FIFO, not a file";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "is a device, not a file";
  if (!S_ISREG(status.st_mode)) return "is not a regular file";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
  close(fd);
  return {};
}

std::string DescribeFolders(std::span<const std::filesystem::path> folders) {
  std::string text;
  for (const std::filesystem::path& folder : folders) {
    if (!text.empty()) text += ", then ";
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    std::filesystem::path shown = ec ? folder : absolute.lexically_normal();
    if (!shown.has_filename() && shown.has_relative_path()) shown = shown.parent_path();
    text += shown.string();
  }
  return text;
}

}  // namespace velquint
