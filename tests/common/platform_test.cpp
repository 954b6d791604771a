// The system's side of the front ends, on each system the same: built and run on Linux and, under
// wine, on Windows.
#include "frontends/common/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "frontends/common/child_process.h"
#include "frontends/common/standard_descriptors.h"
#include "support/scratch_folder.h"

namespace velquint {
namespace {

constexpr char kChildVariable[] = "VELQUINT_PLATFORM_TEST_CHILD";

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(PlatformFiles, WritesAtAPlaceReadsBackAndCutsShort) {
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  const auto path = folder.path() / "file.bin";
  std::FILE* file = CreateFileForUpdate(path);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite("0123456789\n\r\n", 1, 13, file), 13u);
  ASSERT_EQ(std::fflush(file), 0);
  const int fd = fileno(file);
  std::uint64_t size = 0;
  ASSERT_TRUE(FileSize(fd, size));
  EXPECT_EQ(size, 13u) << "no line ending is translated";
  ASSERT_TRUE(WriteAt(fd, Bytes("AB"), 3));
  std::array<std::uint8_t, 16> back{};
  std::size_t got = 0;
  ASSERT_TRUE(ReadAt(fd, back, 0, got));
  EXPECT_EQ(std::string(back.begin(), back.begin() + got), "012AB56789\n\r\n");
  ASSERT_TRUE(ReadAt(fd, back, 13, got));
  EXPECT_EQ(got, 0u) << "at the end";
  ASSERT_TRUE(TruncateFile(fd, 4));
  ASSERT_TRUE(FileSize(fd, size));
  EXPECT_EQ(size, 4u);
  // A second descriptor of the same file, closed on its own.
  const int second = DuplicateDescriptor(fd);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(FileSize(second, size));
  EXPECT_EQ(size, 4u);
  CloseDescriptor(second);
  std::fclose(file);
  EXPECT_EQ(std::filesystem::file_size(path), 4u);

  file = CreateFileForUpdate(path);
  ASSERT_NE(file, nullptr) << "an old file is emptied";
  std::fclose(file);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_EQ(CreateFileForUpdate(folder.path() / "no-folder" / "file.bin"), nullptr);
}

// A read takes what is there, as much as the buffer holds, then finds the end once the writer is
// gone.
TEST(PlatformFiles, ReadsWhatAPipeHoldsThenItsEnd) {
  int readEnd = -1;
  int writeEnd = -1;
  ASSERT_TRUE(MakePipe(readEnd, writeEnd));
  ASSERT_EQ(write(writeEnd, "velquint", 8), 8);
  std::array<std::uint8_t, 5> buffer{};
  ASSERT_EQ(ReadSome(readEnd, buffer), 5);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "velqu");
  EXPECT_TRUE(ReadWouldNotWait(readEnd));
  ASSERT_EQ(ReadSome(readEnd, buffer), 3);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "int");
  CloseDescriptor(writeEnd);
  EXPECT_TRUE(ReadWouldNotWait(readEnd)) << "the end is there to read";
  EXPECT_EQ(ReadSome(readEnd, buffer), 0);
  CloseDescriptor(readEnd);
}

TEST(PlatformFiles, TheProgramKnowsItsOwnFileAndAFolderItCanWriteTo) {
  const std::filesystem::path self = ExecutablePath();
  EXPECT_TRUE(std::filesystem::is_regular_file(self)) << self;
  EXPECT_TRUE(self.stem().string().starts_with("velquint_common_tests")) << self;
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  EXPECT_TRUE(CanMakeFilesIn(folder.path()));
}

// A file of a name of its own stays locked while its descriptor is open, and its name can be
// replaced meanwhile, as a video's temporary file is.
TEST(PlatformFiles, ALockedFileOfItsOwnNameIsHeldUntilClosed) {
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  const std::string stem = (folder.path() / "v.mp4.partial-").string();
  std::filesystem::path first;
  std::filesystem::path second;
  const int fd = MakeLockedFile(stem, first);
  ASSERT_GE(fd, 0);
  const int other = MakeLockedFile(stem, second);
  ASSERT_GE(other, 0);
  EXPECT_NE(first, second);
  for (const auto& path : {first, second}) {
    EXPECT_TRUE(path.string().starts_with(stem)) << path;
    EXPECT_EQ(path.string().size(), stem.size() + kUniqueNameChars) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    EXPECT_FALSE(IsLockFree(path)) << path << " is held";
  }
  std::error_code ec;
  std::filesystem::rename(second, folder.path() / "v.mp4", ec);
  EXPECT_FALSE(ec) << ec.message();
  CloseDescriptor(fd);
  CloseDescriptor(other);
  EXPECT_TRUE(IsLockFree(first));
  EXPECT_EQ(MakeLockedFile((folder.path() / "no-folder" / "v").string(), first), -1);
}

// Not a test of its own: what this program does when a test below runs it as a child.
TEST(PlatformChild, DoesWhatTheParentAsks) {
  const char* asked = std::getenv(kChildVariable);
  if (asked == nullptr) return;
  const std::string_view what = asked;
  // As the programs start: the standard descriptors in binary, so a line ends in \n everywhere.
  OpenClosedStandardDescriptors();
  if (what == "print") {
    // Both streams: the parent gives standard error a pipe, standard output (where GoogleTest
    // writes) the null device.
    std::fputs("from the child\n", stderr);
    std::fputs("to nowhere\n", stdout);
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (what == "third") {
    // Descriptor 3, given by number.
    const std::string_view line = "on descriptor 3\n";
    std::_Exit(write(3, line.data(), static_cast<unsigned>(line.size())) ==
                       static_cast<int>(line.size())
                   ? 0
                   : 1);
  }
  if (what == "exit3") std::_Exit(3);
  if (what == "stay") std::this_thread::sleep_for(std::chrono::seconds(60));
  std::_Exit(1);
}

struct ChildRun {
  std::optional<int> code;
  std::string out;
};

ChildRun RunChild(const std::string& what, std::chrono::milliseconds deadline) {
  const int onPipe = what == "third" ? 3 : 2;
  int readEnd = -1;
  int writeEnd = -1;
  EXPECT_TRUE(MakePipe(readEnd, writeEnd));
  ChildProcess child;
  const int error =
      child.Start({.program = ExecutablePath(),
                   .arguments = {"child", "--gtest_filter=PlatformChild.DoesWhatTheParentAsks"},
                   .environment = {std::string(kChildVariable) + "=" + what},
                   .descriptors = {{1, -1}, {onPipe, writeEnd}}});
  CloseDescriptor(writeEnd);
  EXPECT_EQ(error, 0);
  ChildRun run;
  run.code = child.Wait(std::chrono::steady_clock::now() + deadline);
  if (!run.code) {
    EXPECT_TRUE(child.running());
    child.Kill();
  }
  EXPECT_FALSE(child.running());
  std::array<std::uint8_t, 256> buffer{};
  for (std::ptrdiff_t n; (n = ReadSome(readEnd, buffer)) > 0;) {
    run.out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
  }
  CloseDescriptor(readEnd);
  return run;
}

TEST(PlatformChild, StartsWithTheGivenDescriptorsWaitsAndEnds) {
  struct Case {
    const char* what;
    std::chrono::milliseconds deadline;
    std::optional<int> code;  // nothing: still running at the deadline
    const char* out;
  };
  using std::chrono::milliseconds;
  const Case cases[] = {
      {"print", milliseconds(30000), 0, "from the child\n"},
      {"third", milliseconds(30000), 0, "on descriptor 3\n"},
      {"exit3", milliseconds(30000), 3, ""},
      {"stay", milliseconds(300), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildRun run = RunChild(c.what, c.deadline);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(PlatformChild, AProgramThatIsNotThereIsAnError) {
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  ChildProcess child;
  EXPECT_NE(child.Start({.program = folder.path() / "no-such-program",
                         .arguments = {"no-such-program"},
                         .environment = {},
                         .descriptors = {}}),
            0);
  EXPECT_FALSE(child.running());
}

}  // namespace
}  // namespace velquint
