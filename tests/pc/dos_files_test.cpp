#include "pc/dos_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dos_files_fixture.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::DosFiles;

TEST_F(DosFiles, TheNameIsFoundInAnyCaseInTheFirstFolderThatHasIt) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    const char* found;  // relative to the root; nullptr: none
    const char* lookedUp = "velquint.dat";
  };
  const Case cases[] = {
      {"lower case on disk", {"a/velquint.dat"}, "a/velquint.dat"},
      {"upper case on disk", {"a/VELQUINT.DAT"}, "a/VELQUINT.DAT"},
      {"mixed case on disk", {"a/VelQuint.Dat"}, "a/VelQuint.Dat"},
      {"the exact spelling wins", {"a/VELQUINT.DAT", "a/velquint.dat"}, "a/velquint.dat"},
      {"then the first in name order", {"a/VelQuint.dat", "a/VELQUINT.DAT"}, "a/VELQUINT.DAT"},
      {"the first folder wins", {"a/VELQUINT.DAT", "b/velquint.dat"}, "a/VELQUINT.DAT"},
      {"the next folder when the first has none",
       {"a/other.dat", "b/Velquint.DAT"},
       "b/Velquint.DAT"},
      // The first name found ends the search, whatever it is: the reader says why it is no song.
      {"a folder of that name ends the search",
       {"a/velquint.dat/", "b/VELQUINT.DAT"},
       "a/velquint.dat"},
      {"a link to nothing ends the search",
       {"a/VELQUINT.DAT@", "b/velquint.dat"},
       "a/VELQUINT.DAT"},
      {"a longer name is another name", {"a/velquint.dat.bak", "a/xvelquint.dat"}, nullptr},
      {"nothing anywhere", {"a/", "b/"}, nullptr},
      {"a missing folder is skipped", {"b/velquint.dat"}, "b/velquint.dat"},
      // The last letter folds too, either way round.
      {"Z and z fold", {"a/zOnE.Z"}, "a/zOnE.Z", "ZoNe.z"},
  };
  // Where the file system ignores case (Windows, macOS) two spellings are one file and the
  // asked-for spelling opens it: there the file found must be that file, whatever its spelling.
  const bool caseApart = KeepsCaseApart();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    bool made = true;
    for (const std::string& entry : c.entries) made = Make(entry) && made;
    if (!made) continue;  // a link where the system makes none: nothing to look up
    const std::vector<fs::path> folders{root_ / "a", root_ / "b"};
    const auto found = FindDosFile(folders, c.lookedUp);
    if (c.found == nullptr) {
      EXPECT_FALSE(found.has_value()) << *found;
    } else {
      ASSERT_TRUE(found.has_value());
      if (caseApart) {
        EXPECT_EQ(*found, root_ / c.found);
      } else {
        // A link to nothing is no file to be the same as: it is the name found.
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(*found, root_ / c.found, ec) ||
                    fs::is_symlink(fs::symlink_status(root_ / c.found, ec)))
            << *found;
      }
    }
  }
}

TEST_F(DosFiles, TheFoldersAreDescribedAbsoluteInTheirOrder) {
  const fs::path here = fs::current_path();
  const std::vector<fs::path> folders{".", root_ / "b" / ".." / "a"};
  EXPECT_EQ(DescribeFolders(folders), here.string() + ", then " + (root_ / "a").string());
}

}  // namespace
}  // namespace velquint
