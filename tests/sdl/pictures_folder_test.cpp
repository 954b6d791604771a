/*
 * Builds a scratch home folder, writes a different user-dirs.dirs into it for each case and
 * compares the folder that PicturesFolder picks. Home and the configuration folder are passed as
 * arguments, so the cases do not depend on the real user's settings.
 */
#include "frontends/sdl/pictures_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "support/scratch_folder.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// The folder as xdg-user-dir gives it, from the same file; where that names nothing usable, the
// home folder, and without one the current folder.
TEST(PicturesFolder, IsTheDesktopsWhereItExistsElseHome) {
  ScratchFolder scratch(ScratchFolder::Song::kNone);
  const fs::path home = scratch.path() / "home";
  fs::create_directories(home / "Bilder");
  // This folder stays without a user-dirs.dirs, so the case that names it shows that the file
  // under .config is then not consulted: the answer is home, not Bilder.
  fs::create_directories(home / "other-config");
  fs::create_directories(scratch.path() / "elsewhere");
  struct Case {
    const char* name;
    std::optional<std::string> userDirs;  // home/.config/user-dirs.dirs, if any
    const char* configHome;
    // When false, a null pointer is passed for home, and the current folder is expected.
    bool homeSet;
    fs::path expected;
  };
  const Case cases[] = {
      {"$HOME-relative", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, true, home / "Bilder"},
      {"absolute", "XDG_PICTURES_DIR=\"" + (scratch.path() / "elsewhere").string() + "\"\n",
       nullptr, true, scratch.path() / "elsewhere"},
      {"the last setting counts",
       "XDG_PICTURES_DIR=\"$HOME/Nope\"\n# a comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr,
       true, home / "Bilder"},
      {"a folder that is not there", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", nullptr, true, home},
      {"unquoted, which the format does not allow", "XDG_PICTURES_DIR=$HOME/Bilder\n", nullptr,
       true, home},
      {"a relative path", "XDG_PICTURES_DIR=\"Bilder\"\n", nullptr, true, home},
      {"$HOMEX is not $HOME", "XDG_PICTURES_DIR=\"$HOMEBilder\"\n", nullptr, true, home},
      {"only the desktop's folder named", "XDG_DESKTOP_DIR=\"$HOME/Bilder\"\n", nullptr, true,
       home},
      {"no file", std::nullopt, nullptr, true, home},
      {"XDG_CONFIG_HOME is read instead", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "other-config",
       true, home},
      {"no home at all", std::nullopt, nullptr, false, "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file left by the case before would be read by the cases that have none. Removing a file
    // that is not there is no error.
    fs::remove(home / ".config" / "user-dirs.dirs");
    if (c.userDirs) {
      fs::create_directories(home / ".config");
      // The temporary stream is closed at the end of this statement, so the text is on disk before
      // PicturesFolder reads it.
      std::ofstream(home / ".config" / "user-dirs.dirs") << *c.userDirs;
    }
    const std::string configHome = c.configHome ? (home / c.configHome).string() : "";
    EXPECT_EQ(PicturesFolder(c.homeSet ? home.c_str() : nullptr, configHome.c_str()), c.expected);
  }
}

}  // namespace
}  // namespace velquint
