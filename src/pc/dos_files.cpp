/*
 * Looks names up in a list of folders without regard to ASCII case, tells why a path cannot be
 * opened, and words the folder list for messages. A lookup walks the folders in order and tries
 * the exact path in each before scanning its entries. The filesystem queries report through error
 * codes, so a folder that cannot be listed gives no match and the search moves on to the next.
 */
#include "pc/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace velquint {
namespace {

// Folds only A to Z, so other bytes must match exactly, whatever the locale. The size test comes
// first because std::equal would otherwise read past a shorter `b`.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as an entry.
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
    // Directory order is unspecified; keeping the smallest name makes the choice repeatable. Of
    // "Song" and "SONG", "SONG" wins, as 'O' sorts before 'o'.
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
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) {
    std::error_code linkError;
    // fs::status followed the link and failed at its target; only the link's own status shows that
    // a link was there.
    if (fs::is_symlink(fs::symlink_status(path, linkError))) {
      if (ec == std::errc::too_many_symbolic_link_levels) return "is a link that loops";
      if (ec == std::errc::no_such_file_or_directory) return "is a link to nothing";
    }
    return "cannot be read: " + ec.message();
  }
  if (fs::is_directory(status)) return "is a folder";
  if (fs::is_fifo(status)) return "is a FIFO, not a file";
  if (fs::is_character_file(status) || fs::is_block_file(status)) return "is a device, not a file";
  if (!fs::is_regular_file(status)) return "is not a regular file";
  // A regular file: opening it never waits.
  errno = 0;
  // The stream tells only that it failed, so the reason comes from errno, cleared beforehand to
  // keep out a stale value; EIO stands in when none was set.
  if (!std::ifstream(path, std::ios::binary)) {
    return std::string("cannot be read: ") + std::strerror(errno != 0 ? errno : EIO);
  }
  return {};
}

std::string DescribeFolders(std::span<const std::filesystem::path> folders) {
  std::string text;
  for (const std::filesystem::path& folder : folders) {
    if (!text.empty()) text += ", then ";
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    std::filesystem::path shown = ec ? folder : absolute.lexically_normal();
    // "/home/me/." normalizes to "/home/me/", which has an empty filename; its parent drops the
    // slash. A bare root has no relative path and stays whole.
    if (!shown.has_filename() && shown.has_relative_path()) shown = shown.parent_path();
    text += shown.string();
  }
  return text;
}

}  // namespace velquint
