// Where the window's screenshots go: the user's pictures folder, on Windows its Pictures known
// folder, elsewhere as `xdg-user-dir PICTURES` names it, read from the same file it reads.
#pragma once

#include <filesystem>

namespace velquint {

// Windows' Pictures folder where it exists; else XDG_PICTURES_DIR from `configHome`/user-dirs.dirs
// (configHome: $XDG_CONFIG_HOME, else `home`/.config) when that names a folder that exists; else
// `home`; else the current folder. Either argument may be null or empty, as an unset variable is.
std::filesystem::path PicturesFolder(const char* home, const char* configHome);

}  // namespace velquint
