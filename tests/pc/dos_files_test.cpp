#include "pc/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"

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

  // "a/VELQUINT.DAT" makes a file; a name ending in '/' makes a folder, in '@' a link to nothing.
  void Make(const std::string& entry) {
    const fs::path path = root_ / entry;
    if (entry.back() == '@') {
      fs::create_directories(path.parent_path());
      fs::create_symlink("nowhere", root_ / entry.substr(0, entry.size() - 1));
    } else if (entry.back() == '/') {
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

TEST_F(DosFiles, WhatIsNoReadableFileSaysWhyWithoutOpeningIt) {
  Make("song");
  Make("folder/");
  ASSERT_EQ(mkfifo((root_ / "fifo").c_str(), 0644), 0);  // opened, it would wait for a writer
  fs::create_symlink("/dev/zero", root_ / "device");
  fs::create_symlink("nowhere", root_ / "dangling");
  fs::create_symlink("loop", root_ / "loop");
  fs::create_symlink("song", root_ / "link-to-song");
  struct Case {
    const char* name;
    const char* why;
  };
  const Case cases[] = {
      {"song", ""},
      {"link-to-song", ""},
      {"folder", "is a folder"},
      {"fifo", "is a FIFO, not a file"},
      {"device", "is a device, not a file"},
      {"dangling", "is a link to nothing"},
      {"loop", "is a link that loops"},
      {"missing", "cannot be read: No such file or directory"},
  };
  for (const Case& c : cases) EXPECT_EQ(WhyNotReadable(root_ / c.name), c.why) << c.name;
}

// Root reads any file, so the file closed by its mode is tried as the user nobody.
TEST_F(DosFiles, UnreadableFileSaysWhyWithTheSystemsReason) {
  Make("song");
  fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root_ / "song", fs::perms::none);
  const std::string song = (root_ / "song").string();
  const testing::ChildResult child = testing::InChildAsNobody([&] { return WhyNotReadable(song); });
  ASSERT_TRUE(child.ran) << child.text;
  EXPECT_EQ(child.text, "cannot be read: Permission denied");
}

TEST_F(DosFiles, TheFoldersAreDescribedAbsoluteInTheirOrder) {
  const fs::path here = fs::current_path();
  const std::vector<fs::path> folders{".", root_ / "b" / ".." / "a"};
  EXPECT_EQ(DescribeFolders(folders), here.string() + ", then " + (root_ / "a").string());
}

}  // namespace
}  // namespace velquint
