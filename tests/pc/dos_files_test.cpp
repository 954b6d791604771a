#include "pc/dos_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace velquint {
namespace {

namespace fs = std::filesystem;

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velquint-dosfiles-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(root_); }

  // "a/VELQUINT.DAT" makes a file; a name ending in '/' makes a folder.
  void Make(const std::string& entry) {
    const fs::path path = root_ / entry;
    if (entry.back() == '/') {
      fs::create_directories(path);
    } else {
      fs::create_directories(path.parent_path());
      std::ofstream(path) << entry;
    }
  }

  fs::path root_;
};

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
      {"a folder of that name is no file", {"a/velquint.dat/", "b/VELQUINT.DAT"}, "b/VELQUINT.DAT"},
      {"a longer name is another name", {"a/velquint.dat.bak", "a/xvelquint.dat"}, nullptr},
      {"nothing anywhere", {"a/", "b/"}, nullptr},
      {"a missing folder is skipped", {"b/velquint.dat"}, "b/velquint.dat"},
      // The last letter folds too, either way round.
      {"Z and z fold", {"a/zOnE.Z"}, "a/zOnE.Z", "ZoNe.z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (const std::string& entry : c.entries) Make(entry);
    const std::vector<fs::path> folders{root_ / "a", root_ / "b"};
    const auto found = FindDosFile(folders, c.lookedUp);
    if (c.found == nullptr) {
      EXPECT_FALSE(found.has_value()) << *found;
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, root_ / c.found);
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
