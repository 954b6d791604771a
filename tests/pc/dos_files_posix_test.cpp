// The DOS file lookup's reasons for what is no readable file: FIFOs, device links, modes and the
// user nobody, as POSIX systems have them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "pc/dos_files.h"
#include "support/dos_files_fixture.h"
#include "support/process.h"

namespace velquint {
namespace {

namespace fs = std::filesystem;
using testing::DosFiles;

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

}  // namespace
}  // namespace velquint
