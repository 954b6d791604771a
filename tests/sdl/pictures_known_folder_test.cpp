// The screenshots' folder on Windows: the Pictures known folder comes before any other (the
// current folder is the program's own after a double click, and may not be writable).
#include <gtest/gtest.h>

#include "frontends/common/platform.h"
#include "frontends/sdl/pictures_folder.h"
#include "support/scratch_folder.h"

namespace velquint {
namespace {

TEST(PicturesKnownFolder, ComesFirstWhereTheSystemNamesOne) {
  const std::filesystem::path known = KnownPicturesFolder();
  if (known.empty()) GTEST_SKIP() << "the system names no pictures folder";
  testing::ScratchFolder home(testing::ScratchFolder::Song::kNone);
  EXPECT_EQ(PicturesFolder(nullptr, nullptr), known);
  EXPECT_EQ(PicturesFolder(home.path().string().c_str(), nullptr), known);
}

}  // namespace
}  // namespace velquint
