// A scratch folder of its own for each test of the DOS file lookup, filled from short names.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_folder.h"

namespace velquint::testing {

namespace fs = std::filesystem;

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override { root_ = NewTemporaryFolder("velquint-dosfiles"); }
  void TearDown() override { fs::remove_all(root_); }

  // "a/VELQUINT.DAT" makes a file; a name ending in '/' makes a folder, in '@' a link to nothing.
  // False where the system makes no such link (Windows' C++ library).
  bool Make(const std::string& entry) {
    const fs::path path = root_ / entry;
    if (entry.back() == '@') {
      fs::create_directories(path.parent_path());
      std::error_code ec;
      fs::create_symlink("nowhere", root_ / entry.substr(0, entry.size() - 1), ec);
      return !ec;
    }
    if (entry.back() == '/') {
      fs::create_directories(path);
    } else {
      fs::create_directories(path.parent_path());
      std::ofstream(path) << entry;
    }
    return true;
  }

  // Whether the file system under the root keeps names that differ only in case apart.
  bool KeepsCaseApart() {
    std::ofstream(root_ / "Probe") << "x";
    const bool apart = !fs::exists(root_ / "pROBE");
    fs::remove(root_ / "Probe");
    return apart;
  }

  fs::path root_;
};

}  // namespace velquint::testing
