// What the front ends need of the operating system beyond the C++ library, one file per system
// behind it (platform_posix.cpp, platform_windows.cpp): files written at a place and cut short,
// locked files, the standard descriptors, a terminal or not, the program's own path and number. The
// stop signals (stop_signals.h), the standard descriptors (standard_descriptors.h) and child
// processes (child_process.h) are implemented there too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velquint {

// A new, empty file at `path` (an old one is emptied, or with `mustBeNew` left as it is and the
// call fails with EEXIST), open to write and read back, in binary, and not handed to child
// processes. Null with errno set when it cannot be made.
std::FILE* CreateFileForUpdate(const std::filesystem::path& path, bool mustBeNew = false);

// Positioned reads and writes on a descriptor; false with errno set on a failure. `got` is 0 at
// the end of the file.
bool ReadAt(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset, std::size_t& got);
bool WriteAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset);
bool TruncateFile(int fd, std::uint64_t size);
bool FileSize(int fd, std::uint64_t& size);
int DuplicateDescriptor(int fd);
void CloseDescriptor(int fd);

// A lock file: opened to read and write, made when missing (never through a link), not handed
// to child processes; -1 with errno set. Its name can be removed while it is open.
int OpenLockFile(const std::filesystem::path& path);
// The folder `dir` itself, opened to be locked with TryLockFile (not through a link), so that a
// lock holds whatever becomes of the names in it; -1 with errno set, ENOSYS where folders take no
// lock (Windows).
int OpenFolderToLock(const std::filesystem::path& dir);
// Takes the file's exclusive lock without waiting; false with errno EWOULDBLOCK while another
// holds it. The lock ends with the descriptor.
bool TryLockFile(int fd);
// Whether `fd` is the file under `path` now (not a link to it).
bool IsFileNamed(int fd, const std::filesystem::path& path);
// A new file named `stem` and kUniqueNameChars characters of its own, made as any new file would
// be (readable by all unless the umask says otherwise), not handed to child processes, and
// locked (TryLockFile) for as long as its descriptor is open; its name can be replaced or
// removed while it is. -1 with errno set.
inline constexpr std::size_t kUniqueNameChars = 6;
int MakeLockedFile(const std::string& stem, std::filesystem::path& path);
// Whether nobody holds the lock of the file at `path`; false also when it cannot be opened, and
// for a link.
bool IsLockFree(const std::filesystem::path& path);

// All of `bytes` to `fd`, again where a signal broke a write off; false with errno set.
bool WriteAll(int fd, std::span<const char> bytes);

// The standard descriptors, the same on every system.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

bool IsTerminal(int fd);
// A character device that is no terminal: /dev/null, NUL.
bool IsOtherDevice(int fd);

// Whether a read of `fd` would not wait: bytes are there, or its end, or a fault (the read then
// says which). Never waits itself.
bool ReadWouldNotWait(int fd);
// Reads what `fd` has, up to bytes.size(): how many bytes came, 0 at its end, -1 with errno set
// on a fault (EINTR or EAGAIN: nothing yet). Waits as the descriptor does (ReadWouldNotWait first
// where it must not).
std::ptrdiff_t ReadSome(int fd, std::span<std::uint8_t> bytes);

// A write past the limit on a file's size (ulimit -f) fails with EFBIG, as one on a full disk
// does, instead of ending the program (SIGXFSZ) in the middle of it; child processes have the
// default again. Nothing on a system without the limit's signal.
void FailWritesPastFileSizeLimit();

// Gives the file `from` the name `to` only where nothing has that name, even something made a
// moment ago: false with errno EEXIST when something has, and then `from` is left as it was.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether files can be made in the folder `dir`; errno says why not.
bool CanMakeFilesIn(const std::filesystem::path& dir);

// The program `name` as the front ends run it: on Windows name.exe beside the running program
// first (where Windows people put it), then on the PATH; elsewhere the file found on the PATH.
// Empty when it is in none of them.
std::filesystem::path FindProgram(const std::string& name);

// The calendar time of `time` in UTC, without the C library's shared buffer.
std::tm UtcTime(std::time_t time);

// The running program's own file; empty when the system does not say.
std::filesystem::path ExecutablePath();

// This process's number, as the system names it.
int ProcessId();

// The user's pictures folder as the system names it (Windows' Pictures known folder); empty
// where the system has no such call (the desktop's user-dirs file says it there).
std::filesystem::path KnownPicturesFolder();

// The arguments after the program's name, in UTF-8: on Windows read again from the command line
// in UTF-16, as the C library's argv has them in the code page, any letter it lacks lost.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// A path from UTF-8 text (a command line's, a message's): on Windows not read in the code page,
// as std::filesystem::path reads narrow text there. path::string() gives UTF-8 back.
std::filesystem::path PathFromUtf8(std::string_view text);

}  // namespace velquint
