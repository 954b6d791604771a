// Runs the project's executables from tests, in a folder of their own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velquint::testing {

struct ProcessResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A fresh folder under the system's temporary folder, removed at the end of the test; it holds
// the demo's song when the build made one.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velquint-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    const std::filesystem::path song = std::filesystem::path(VELQUINT_BINARY_DIR) / "velquint.dat";
    if (std::filesystem::exists(song)) std::filesystem::copy_file(song, path_ / "velquint.dat");
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `command` (a shell command line) in `folder`, standard input from /dev/null.
inline ProcessResult RunIn(const std::filesystem::path& folder, const std::string& command) {
  const auto out = folder / ".stdout";
  const auto err = folder / ".stderr";
  const std::string line = "cd '" + folder.string() + "' && " + command + " < /dev/null > '" +
                           out.string() + "' 2> '" + err.string() + "'";
  const int status = std::system(line.c_str());
  ProcessResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(out);
  result.err = ReadFile(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

}  // namespace velquint::testing
