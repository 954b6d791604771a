// The front ends' system calls on every POSIX system; what only Linux has is in
// platform_linux.cpp (cmake/sources.cmake names each system's files).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <sstream>
#include <thread>

#include "frontends/common/child_process.h"
#include "frontends/common/platform.h"
#include "frontends/common/standard_descriptors.h"
#include "frontends/common/stop_signals.h"

// Thin wrappers around POSIX calls for files, locks, descriptors and signals, and the life of a
// child process. Most report failure through their return value and leave the reason in errno,
// while ChildProcess::Start hands back the error number itself. Stop signals are only noted by the
// handler, for the program to ask about later. The set of caught signals is shared with Start,
// which gives a child their default action again. A started child keeps its pid in pid_ until Wait
// has collected it, and Stop, Kill and the destructor act only while that pid is held.
extern char** environ;

namespace velquint {
namespace {

// A signal handler can reach nothing but a static flag.
volatile std::sig_atomic_t receivedSignal = 0;
// Filled by InstallStopSignals and read by ChildProcess::Start.
sigset_t caughtSignals;

// Keeps the first signal: SIGTERM after SIGINT leaves SIGINT recorded.
void NoteStopSignal(int signal) {
  if (receivedSignal == 0) receivedSignal = signal;
}

// How often a wait with a deadline looks whether the child has ended.
constexpr auto kWaitStep = std::chrono::milliseconds(5);

}  // namespace

// With mustBeNew an existing file makes the call fail; without it, its contents are cut to
// nothing.
std::FILE* CreateFileForUpdate(const std::filesystem::path& path, bool mustBeNew) {
  return std::fopen(path.c_str(), mustBeNew ? "w+bxe" : "w+be");  // e: close-on-exec
}

// The descriptor's own position is neither used nor moved. Reaching the end is no failure: 16
// bytes asked at offset 90 of a 100-byte file give true with got 10, and at offset 100 true with
// got 0.
bool ReadAt(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset, std::size_t& got) {
  const ssize_t n = pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
  got = n > 0 ? static_cast<std::size_t>(n) : 0;
  return n >= 0;
}

// A write that takes only part of the bytes counts as failed.
bool WriteAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  return pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
         static_cast<ssize_t>(bytes.size());
}

bool TruncateFile(int fd, std::uint64_t size) {
  return ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool FileSize(int fd, std::uint64_t& size) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  size = static_cast<std::uint64_t>(status.st_size);
  return true;
}

int DuplicateDescriptor(int fd) {
  return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

void CloseDescriptor(int fd) {
  close(fd);
}

// Without O_TRUNC, so what a present holder wrote in the file stays. A symbolic link as the last
// part of the path is refused.
int OpenLockFile(const std::filesystem::path& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int OpenFolderToLock(const std::filesystem::path& dir) {
  return open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The lock belongs to the open file, not to the descriptor number: a duplicate shares it, and it
// lasts until the last duplicate is closed or one of them unlocks it.
bool TryLockFile(int fd) {
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Tells whether the path still leads to the open file, which it no longer does once the name was
// removed or replaced. lstat looks at a link itself, so a link to the file does not match.
bool IsFileNamed(int fd, const std::filesystem::path& path) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

int MakeLockedFile(const std::string& stem, std::filesystem::path& path) {
  // mkostemp writes the unique characters over these X's in place, so name holds the real path
  // afterwards.
  std::string name = stem + std::string(kUniqueNameChars, 'X');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // mkostemp makes it for its owner alone.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives the
  // file mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  TryLockFile(fd);
  path = name;
  return fd;
}

// O_NONBLOCK keeps the open from waiting on a named pipe. Closing drops the lock just taken, so
// the answer holds only for that moment; a file that cannot be opened counts as not free.
bool IsLockFree(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = TryLockFile(fd);
  close(fd);
  return free;
}

bool WriteAll(int fd, std::span<const char> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool IsTerminal(int fd) {
  return isatty(fd) == 1;
}

bool IsOtherDevice(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && isatty(fd) != 1;
}

// An end of file or a hang-up counts as ready too, since the read then returns at once.
bool ReadWouldNotWait(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 0) > 0;  // interrupted: next time
}

std::ptrdiff_t ReadSome(int fd, std::span<std::uint8_t> bytes) {
  return read(fd, bytes.data(), bytes.size());
}

// Ignored, the signal no longer ends the program and the write fails with EFBIG instead.
void FailWritesPastFileSizeLimit() {
  signal(SIGXFSZ, SIG_IGN);
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only a missing flag or call leads to the fallback; a taken name (EEXIST) is final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second name made only where there is none, then the
  // first removed.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

bool CanMakeFilesIn(const std::filesystem::path& dir) {
  return access(dir.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  // An empty entry means the current folder: "/usr/bin::/bin" tries /usr/bin, then ".", then /bin.
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::tm UtcTime(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  return utc;
}

int ProcessId() {
  return static_cast<int>(getpid());
}

void AttachToParentConsole() {}

std::filesystem::path KnownPicturesFolder() {
  return {};
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // Skips the program's name; with argc 0 both ends meet and the list is empty.
  return {argv + std::min(argc, 1), argv + argc};
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(text);
}

// Keeps a file opened later from getting number 0, 1 or 2 and so receiving stray output. Going
// upwards matters, as each open takes the lowest free number.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as the ones below it are open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != -1 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

void InstallStopSignals(std::initializer_list<int> signals) {
  // SA_RESTART is not set, so a signal can break off a blocking call with EINTR; WriteAll and Wait
  // try again.
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  sigemptyset(&caughtSignals);
  for (const int signal : signals) {
    sigaction(signal, &action, nullptr);
    sigaddset(&caughtSignals, signal);
  }
}

int ReceivedStopSignal() {
  return receivedSignal;
}

ChildProcess::~ChildProcess() {
  if (running()) Kill();
}

// Also true for a child that has ended but has not been collected by Wait.
bool ChildProcess::running() const {
  return pid_ > 0;
}

int ChildProcess::Start(const ChildSettings& settings) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::vector<ChildDescriptor> descriptors = settings.descriptors;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    const bool given = std::any_of(descriptors.begin(), descriptors.end(),
                                   [fd](const ChildDescriptor& d) { return d.child == fd; });
    // A parent of -1 stands for the null device, so a child given only descriptor 1 gets /dev/null
    // as 0 and 2.
    if (!given) descriptors.push_back({fd, -1});
  }
  for (const ChildDescriptor& d : descriptors) {
    if (d.parent < 0) {
      posix_spawn_file_actions_addopen(&actions, d.child, "/dev/null",
                                       d.child == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_adddup2(&actions, d.parent, d.child);
    }
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the child leader of a new group, so Ctrl+C at the terminal does not reach it
  // directly.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t signals;
  sigemptyset(&signals);
  // The signal mask would otherwise pass to the child, with any signal blocked here blocked there
  // too.
  posix_spawnattr_setsigmask(&attributes, &signals);
  // What this program catches or ignores, the child does not: it ends as a program does by
  // default.
  signals = caughtSignals;
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const auto& argument : settings.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) variables.emplace_back(*v);
  variables.insert(variables.end(), settings.environment.begin(), settings.environment.end());
  std::vector<char*> env;
  // Pointers are taken only once variables is complete, as its growth could move the strings.
  for (auto& v : variables) env.push_back(v.data());
  env.push_back(nullptr);

  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, settings.program.c_str(), &actions, &attributes, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  pid_ = spawned == 0 ? pid : -1;
  return spawned;
}

// Gives the exit code, -1 when there is none to give, or nullopt when the deadline passes with the
// child still running. The child is looked at before the clock, so a deadline already past still
// finds one that has ended.
std::optional<int> ChildProcess::Wait(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (!running()) return -1;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(pid_, &status, deadline ? WNOHANG : 0);
    if (ended == pid_) break;
    if (ended < 0 && errno != EINTR) {
      pid_ = -1;
      return -1;
    }
    if (ended == 0) {
      if (std::chrono::steady_clock::now() >= *deadline) return std::nullopt;
      std::this_thread::sleep_for(kWaitStep);
    }
  }
  // Once collected, the pid may go to another process, so it is forgotten before anything could
  // signal it.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only asks: the child may take its time, and Wait must still collect it.
void ChildProcess::Stop() {
  if (running()) kill(pid_, SIGTERM);
}

void ChildProcess::Kill() {
  if (!running()) return;
  kill(pid_, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait needs no deadline; it also leaves no zombie.
  Wait();
}

}  // namespace velquint
