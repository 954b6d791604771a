#include "frontends/sdl/pictures_folder.h"

#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "frontends/common/platform.h"

namespace velquint {
namespace {

constexpr std::string_view kPicturesKey = "XDG_PICTURES_DIR=";
constexpr std::string_view kHomePrefix = "$HOME";

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// A value of user-dirs.dirs: "$HOME/..." or an absolute path, in double quotes; anything else
// the file's format does not allow, and it is ignored as xdg-user-dir would misread it.
std::filesystem::path FolderOfValue(std::string_view value, const std::filesystem::path& home) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
  value = value.substr(1, value.size() - 2);
  if (value.starts_with(kHomePrefix)) {
    const std::string_view rest = value.substr(kHomePrefix.size());
    if (home.empty() || (!rest.empty() && rest.front() != '/')) return {};
    return rest.empty() ? home : home / std::filesystem::path(rest.substr(1));
  }
  return value.starts_with('/') ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path PicturesFolder(const char* home, const char* configHome) {
  if (const std::filesystem::path known = KnownPicturesFolder(); IsFolder(known)) return known;
  const std::filesystem::path homeFolder = home != nullptr ? home : "";
  const std::filesystem::path config =
      configHome != nullptr && *configHome != 0
          ? std::filesystem::path(configHome)
          : (homeFolder.empty() ? std::filesystem::path() : homeFolder / ".config");
  if (!config.empty()) {
    std::ifstream dirs(config / "user-dirs.dirs");
    std::string line;
    std::filesystem::path pictures;
    while (std::getline(dirs, line)) {
      // The last setting counts, as when the file is read by the shell.
      if (line.starts_with(kPicturesKey)) {
        pictures = FolderOfValue(std::string_view(line).substr(kPicturesKey.size()), homeFolder);
      }
    }
    if (IsFolder(pictures)) return pictures;
  }
  return IsFolder(homeFolder) ? homeFolder : std::filesystem::path(".");
}

}  // namespace velquint
