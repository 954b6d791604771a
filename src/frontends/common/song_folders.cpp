/*
 * Builds the song search list from the current folder and places derived from the executable's
 * path, dropping empty paths and folders already listed.
 */
#include "frontends/common/song_folders.h"

#include <algorithm>
#include <system_error>

#include "frontends/common/platform.h"

namespace velquint {

std::filesystem::path ExecutableFolder() {
  return ExecutablePath().parent_path();
}

std::vector<std::filesystem::path> SongFolders() {
  std::vector<std::filesystem::path> folders{"."};
  const auto add = [&folders](const std::filesystem::path& folder) {
    std::error_code ec;
    // With an error code, equivalent returns false instead of throwing when a path cannot be
    // examined, so a missing folder still counts as new and is listed.
    const bool known = std::any_of(folders.begin(), folders.end(), [&](const auto& f) {
      return std::filesystem::equivalent(f, folder, ec);
    });
    if (!folder.empty() && !known) folders.push_back(folder);
  };
  const std::filesystem::path executable = ExecutableFolder();
  add(executable);
#if !defined(_WIN32)
  if (!executable.empty()) add((executable / VELQUINT_SONG_DIR_FROM_BIN).lexically_normal());
#endif
  return folders;
}

}  // namespace velquint
