// The system's side of the front ends, on each system the same: built and run on Linux and, under
// wine, on Windows.
#include "frontends/common/platform.h"

#include <gtest/gtest.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <pthread.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frontends/common/child_process.h"
#include "frontends/common/song_folders.h"
#include "frontends/common/standard_descriptors.h"
#include "frontends/common/stop_signals.h"
#include "support/scratch_folder.h"

namespace velquint {
namespace {

constexpr char kChildVariable[] = "VELQUINT_PLATFORM_TEST_CHILD";
constexpr char kOpenedVariable[] = "VELQUINT_PLATFORM_TEST_OPENED";

bool IsOpenDescriptor(int fd) {
#if defined(_WIN32)
  return _get_osfhandle(fd) != -1;
#else
  return fcntl(fd, F_GETFD) != -1;
#endif
}

// Views the text's own bytes without a copy, so the text must outlive the span; the string
// literals used here do.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(PlatformFiles, WritesAtAPlaceReadsBackAndCutsShort) {
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  const auto path = folder.path() / "file.bin";
  std::FILE* file = CreateFileForUpdate(path);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite("0123456789\n\r\n", 1, 13, file), 13u);
  // Until this flush the 13 bytes may sit in the stream's buffer. The calls below work on the
  // descriptor and would see a shorter file.
  ASSERT_EQ(std::fflush(file), 0);
  const int fd = fileno(file);
  std::uint64_t size = 0;
  ASSERT_TRUE(FileSize(fd, size));
  EXPECT_EQ(size, 13u) << "no line ending is translated";
  // Overwrites bytes 3 and 4 in place: 34 becomes AB and the size stays 13.
  ASSERT_TRUE(WriteAt(fd, Bytes("AB"), 3));
  std::array<std::uint8_t, 16> back{};
  std::size_t got = 0;
  ASSERT_TRUE(ReadAt(fd, back, 0, got));
  EXPECT_EQ(std::string(back.begin(), back.begin() + got), "012AB56789\n\r\n");
  // Reading from offset 13, the very end, succeeds with a count of 0: the end of the file is not
  // an error.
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
  // Closes the duplicate only. The first descriptor belongs to the stream and goes with fclose.
  CloseDescriptor(second);
  std::fclose(file);
  EXPECT_EQ(std::filesystem::file_size(path), 4u);

  file = CreateFileForUpdate(path);
  ASSERT_NE(file, nullptr) << "an old file is emptied";
  std::fclose(file);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  // A missing parent folder is not created; the result is null.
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

// A name taken is never replaced, even when it was taken a moment before.
TEST(PlatformFiles, ARenameWithoutReplacingTakesOnlyAFreeName) {
  struct Case {
    const char* what;
    bool taken;
  };
  for (const Case c : {Case{"a free name", false}, Case{"a name taken", true}}) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
    const auto from = folder.path() / "finished.bin";
    const auto to = folder.path() / "named.bin";
    std::FILE* file = CreateFileForUpdate(from);
    ASSERT_NE(file, nullptr);
    std::fputs("finished", file);
    std::fclose(file);
    if (c.taken) {
      file = CreateFileForUpdate(to);
      ASSERT_NE(file, nullptr);
      std::fputs("someone else's", file);
      std::fclose(file);
    }
    errno = 0;
    EXPECT_EQ(RenameNoReplace(from, to), !c.taken);
    if (c.taken) {
      EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(std::filesystem::exists(from), c.taken);
    std::FILE* named = std::fopen(to.string().c_str(), "rb");
    ASSERT_NE(named, nullptr);
    char text[32] = {};
    EXPECT_GT(std::fread(text, 1, sizeof text - 1, named), 0U);
    std::fclose(named);
    EXPECT_STREQ(text, c.taken ? "someone else's" : "finished");
  }
}

TEST(PlatformFiles, TheProgramKnowsItsOwnFileAndAFolderItCanWriteTo) {
  const std::filesystem::path self = ExecutablePath();
  EXPECT_TRUE(std::filesystem::is_regular_file(self)) << self;
  // The stem leaves out an extension such as .exe, so one check serves both systems.
  EXPECT_TRUE(self.stem().string().starts_with("velquint_common_tests")) << self;
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  EXPECT_TRUE(CanMakeFilesIn(folder.path()));
}

void SetVariable(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// A program the front ends run (ffmpeg): on Windows the one beside the running program comes
// first, then the PATH's; elsewhere only the PATH counts.
TEST(PlatformFiles, FindsAProgramBesideThisOneOnWindowsThenOnThePath) {
  namespace fs = std::filesystem;
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
#if defined(_WIN32)
  constexpr bool kBesideCounts = true;
  const std::string file = "velquint-find-test.exe";
#else
  constexpr bool kBesideCounts = false;
  const std::string file = "velquint-find-test";
#endif
  const fs::path beside = ExecutablePath().parent_path() / file;
  const fs::path onPath = folder.path() / file;
  const char* oldPath = std::getenv("PATH");
  const std::string restoredPath = oldPath != nullptr ? oldPath : "";
  SetVariable("PATH", folder.path().string());
  struct Case {
    bool beside;
    bool onPath;
    fs::path found;
  };
  const Case cases[] = {
      {false, false, {}},
      {false, true, onPath},
      {true, true, kBesideCounts ? beside : onPath},
      {true, false, kBesideCounts ? beside : fs::path()},
  };
  for (const Case& c : cases) {
    for (const auto& [wanted, path] : {std::pair{c.beside, beside}, std::pair{c.onPath, onPath}}) {
      std::error_code ec;
      fs::remove(path, ec);
      if (!wanted) continue;
      std::FILE* made = CreateFileForUpdate(path);
      ASSERT_NE(made, nullptr) << path;
      std::fclose(made);
      fs::permissions(path, fs::perms::owner_all);
    }
    EXPECT_EQ(FindProgram("velquint-find-test"), c.found) << c.beside << c.onPath;
  }
  std::error_code ec;
  fs::remove(beside, ec);
  SetVariable("PATH", restoredPath);
}

// Screenshots go into the user's pictures folder: on Windows the Pictures known folder, which
// exists for every user; elsewhere the system has no such call.
TEST(PlatformFiles, ThePicturesFolderIsTheSystemsKnownOneOnWindows) {
  const std::filesystem::path pictures = KnownPicturesFolder();
#if defined(_WIN32)
  EXPECT_TRUE(pictures.is_absolute()) << pictures;
  EXPECT_EQ(pictures.filename(), "Pictures") << pictures;
  EXPECT_TRUE(std::filesystem::is_directory(pictures)) << pictures;
#else
  EXPECT_EQ(pictures, std::filesystem::path());
#endif
}

// The song is looked for here, then beside the program; on Linux then in the installed song's
// folder, which a Windows user has no use for (nor should the message naming the folders say it).
TEST(PlatformFiles, TheSongIsLookedForHereThenBesideTheProgram) {
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  testing::CurrentFolder here(folder.path());
  const std::filesystem::path self = ExecutablePath().parent_path();
  std::vector<std::filesystem::path> expected = {".", self};
#if !defined(_WIN32)
  expected.push_back((self / "../share/velquint").lexically_normal());
#endif
  EXPECT_EQ(SongFolders(), expected);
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

// What a child says once it is set to be ended: a request to end that came earlier would find it
// not yet deaf to it, or not yet stopped.
constexpr std::string_view kReady = "ready\n";

void SayReady() {
  std::fputs(kReady.data(), stderr);
  std::fflush(stderr);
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
  if (what == "exit3later") {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::_Exit(3);
  }
  if (what == "stay") {
    SayReady();
    std::this_thread::sleep_for(std::chrono::seconds(60));
  }
  // Ended by a signal of its own; on Windows the C library's raise ends it with code 3.
  if (what == "terminated") std::raise(SIGTERM);
  if (what == "descriptors") {
    // The parent's descriptors named in kOpenedVariable, none of which it hands over.
    std::istringstream numbers(std::getenv(kOpenedVariable));
    std::string open;
    for (int fd = 0; numbers >> fd;) {
      if (IsOpenDescriptor(fd)) open += std::to_string(fd) + ' ';
    }
    std::fputs(open.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(0);
  }
#if !defined(_WIN32)
  if (what == "group") std::_Exit(getpgrp() == getpid() ? 0 : 1);
  if (what == "deaf") {
    std::signal(SIGTERM, SIG_IGN);
    SayReady();
    std::this_thread::sleep_for(std::chrono::seconds(60));
  }
  if (what == "stopped") {
    SayReady();
    std::raise(SIGSTOP);
    std::_Exit(0);
  }
  if (what == "firstsignal") {
    InstallStopSignals({SIGINT, SIGTERM});
    std::raise(SIGTERM);
    std::raise(SIGINT);
    std::_Exit(ReceivedStopSignal() == SIGTERM ? 0 : 1);
  }
#endif
  std::_Exit(1);
}

struct ChildRun {
  // Empty when the child was still running at the deadline and had to be killed.
  std::optional<int> code;
  std::string out;
};

// How the parent waits for the child.
enum class Ending { kWait, kWaitOrKill, kStopOrKill };

ChildSettings ChildDoing(const std::string& what, std::vector<ChildDescriptor> descriptors,
                         std::vector<std::string> environment = {}) {
  environment.push_back(std::string(kChildVariable) + "=" + what);
  return {.program = ExecutablePath(),
          .arguments = {"child", "--gtest_filter=PlatformChild.DoesWhatTheParentAsks"},
          .environment = std::move(environment),
          .descriptors = std::move(descriptors)};
}

std::string ReadToEnd(int fd) {
  std::string text;
  std::array<std::uint8_t, 256> buffer{};
  for (std::ptrdiff_t n; (n = ReadSome(fd, buffer)) > 0;) {
    text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
  }
  return text;
}

ChildRun RunChild(const std::string& what, std::chrono::milliseconds deadline,
                  Ending ending = Ending::kWait, std::vector<std::string> environment = {}) {
  const int onPipe = what == "third" ? 3 : 2;
  int readEnd = -1;
  int writeEnd = -1;
  EXPECT_TRUE(MakePipe(readEnd, writeEnd));
  ChildProcess child;
  const int error =
      child.Start(ChildDoing(what, {{1, -1}, {onPipe, writeEnd}}, std::move(environment)));
  CloseDescriptor(writeEnd);
  EXPECT_EQ(error, 0);
  ChildRun run;
  if (ending == Ending::kStopOrKill) {
    std::array<std::uint8_t, kReady.size()> said{};
    EXPECT_EQ(ReadSome(readEnd, said), static_cast<std::ptrdiff_t>(said.size()));
    run.out.assign(said.begin(), said.end());
  }
  const auto at = std::chrono::steady_clock::now() + deadline;
  switch (ending) {
    case Ending::kWait:
      run.code = child.Wait(at);
      if (!run.code) {
        EXPECT_TRUE(child.running());
        child.Kill();
      }
      break;
    case Ending::kWaitOrKill:
      run.code = child.WaitOrKill(at);
      break;
    case Ending::kStopOrKill:
      run.code = child.StopOrKill(at);
      break;
  }
  EXPECT_FALSE(child.running());
  if (child.running()) child.Kill();  // not to wait for its end of the pipe
  run.out += ReadToEnd(readEnd);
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
#if defined(_WIN32)
  constexpr int kRaisedTerm = 3;  // the C library's raise ends a program so
#else
  constexpr int kRaisedTerm = -1;
#endif
  const Case cases[] = {
    {"print", milliseconds(30000), 0, "from the child\n"},
    {"third", milliseconds(30000), 0, "on descriptor 3\n"},
    {"exit3", milliseconds(30000), 3, ""},
    {"stay", milliseconds(300), std::nullopt, "ready\n"},
    {"terminated", milliseconds(30000), kRaisedTerm, ""},
#if !defined(_WIN32)
    // Its own process group: the terminal's Ctrl+C reaches this program only.
    {"group", milliseconds(30000), 0, ""},
    // What this program catches, the child has at the default: the first signal noted wins.
    {"firstsignal", milliseconds(30000), 0, ""},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildRun run = RunChild(c.what, c.deadline);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
  }
}

// A child that does not end by the deadline is ended: one that hangs, one deaf to the request to
// end, one stopped (kill -STOP).
TEST(PlatformChild, AChildThatDoesNotEndInTimeIsEnded) {
  struct Case {
    const char* what;
    Ending ending;
    std::chrono::milliseconds deadline;
    int code;
  };
  using std::chrono::milliseconds;
#if defined(_WIN32)
  constexpr int kStopped = 1;  // Stop ends it with code 1: no signal asks a program to end there
#else
  constexpr int kStopped = -1;
#endif
  const Case cases[] = {
    {"exit3", Ending::kWaitOrKill, milliseconds(30000), 3},
    {"stay", Ending::kWaitOrKill, milliseconds(300), -1},
    {"stay", Ending::kStopOrKill, milliseconds(30000), kStopped},
#if !defined(_WIN32)
    {"deaf", Ending::kStopOrKill, milliseconds(300), -1},
    {"stopped", Ending::kStopOrKill, milliseconds(300), -1},
    {"stopped", Ending::kWaitOrKill, milliseconds(300), -1},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(static_cast<int>(c.ending)));
    EXPECT_EQ(RunChild(c.what, c.deadline, c.ending).code, c.code);
  }
}

// The child has only the descriptors it is given: none this program opens reaches it.
TEST(PlatformChild, GetsNoneOfTheParentsOwnDescriptors) {
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  std::FILE* file = CreateFileForUpdate(folder.path() / "file.bin");
  std::FILE* newFile = CreateFileForUpdate(folder.path() / "new.bin", true);
  const int lock = OpenLockFile(folder.path() / "lock");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(newFile, nullptr);
  ASSERT_GE(lock, 0);
  const int duplicate = DuplicateDescriptor(lock);
  int readEnd = -1;
  int writeEnd = -1;
  ASSERT_TRUE(MakePipe(readEnd, writeEnd));
  std::string opened;
  for (const int fd : {fileno(file), fileno(newFile), lock, duplicate, readEnd, writeEnd}) {
    opened += std::to_string(fd) + ' ';
  }
  const ChildRun run = RunChild("descriptors", std::chrono::milliseconds(30000), Ending::kWait,
                                {std::string(kOpenedVariable) + "=" + opened});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "") << "of " << opened;
  for (const int fd : {lock, duplicate, readEnd, writeEnd}) CloseDescriptor(fd);
  std::fclose(file);
  std::fclose(newFile);
}

// A standard descriptor not given is the null device, not this program's own.
TEST(PlatformChild, AStandardErrorNotGivenIsTheNullDevice) {
  int readEnd = -1;
  int writeEnd = -1;
  ASSERT_TRUE(MakePipe(readEnd, writeEnd));
  std::fflush(stderr);
  const int saved = DuplicateDescriptor(2);
  ASSERT_GE(saved, 0);
  ASSERT_NE(dup2(writeEnd, 2), -1);  // 0 on Windows, 2 elsewhere
  ChildProcess child;
  const int error = child.Start(ChildDoing("print", {{1, -1}}));
  dup2(saved, 2);
  CloseDescriptor(saved);
  CloseDescriptor(writeEnd);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(child.WaitOrKill(std::chrono::steady_clock::now() + std::chrono::seconds(30)), 0);
  EXPECT_EQ(ReadToEnd(readEnd), "");
  CloseDescriptor(readEnd);
}

#if !defined(_WIN32)
void NoteNothing(int /*signal*/) {}

// A signal that comes while this program waits for its child (one it handles, without
// SA_RESTART: the stop signals) interrupts the wait, which goes on.
TEST(PlatformChild, AWaitInterruptedByASignalGoesOn) {
  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = NoteNothing;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  ChildProcess child;
  ASSERT_EQ(child.Start(ChildDoing("exit3later", {})), 0);
  std::atomic<bool> waited = false;
  const pthread_t waiting = pthread_self();
  std::thread interrupter([&] {
    while (!waited) {
      pthread_kill(waiting, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const std::optional<int> code = child.Wait();
  waited = true;
  interrupter.join();
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(child.running());
}
#endif

TEST(PlatformChild, AProgramThatIsNotThereIsAnError) {
  testing::ScratchFolder folder(testing::ScratchFolder::Song::kNone);
  ChildProcess child;
  EXPECT_NE(child.Start({.program = folder.path() / "no-such-program",
                         .arguments = {"no-such-program"},
                         .environment = {},
                         .descriptors = {}}),
            0);
  // After a failed start there is no child to wait for or kill.
  EXPECT_FALSE(child.running());
}

}  // namespace
}  // namespace velquint
