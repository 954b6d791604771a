// The front ends' system calls on Windows. Descriptors are the C library's; the handles under
// them are used where the C library has no call for a thing.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <streambuf>

#include "frontends/common/child_process.h"
#include "frontends/common/platform.h"
#include "frontends/common/standard_descriptors.h"
#include "frontends/common/stop_signals.h"
#include "frontends/common/utf16_text.h"

namespace velquint {
namespace {

// The console's control handler runs on a thread of its own.
std::atomic<int> receivedSignal = 0;
std::atomic<bool> catchesInterrupt = false;
std::atomic<bool> catchesTermination = false;
// After the console's closing Windows ends the program once the handler returns, or after 5 s:
// the handler waits up to this long for the program to finish its files and end first (its end
// ends this thread too).
constexpr DWORD kClosingGraceMs = 4000;

BOOL WINAPI NoteConsoleEvent(DWORD event) {
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (interrupt ? !catchesInterrupt : !catchesTermination) return FALSE;
  int expected = 0;
  receivedSignal.compare_exchange_strong(expected, interrupt ? SIGINT : SIGTERM);
  if (!interrupt) Sleep(kClosingGraceMs);
  return TRUE;
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// errno for the last Windows error, as near as it goes.
void SetErrnoFromWindows() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
      errno = EACCES;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      errno = EPIPE;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      errno = ENOMEM;
      break;
    default:
      errno = EIO;
      break;
  }
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// One argument as the C library of the child splits its command line again: quoted when it
// holds a space, a tab or a quote, with backslashes doubled only before a quote.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// This program's environment and `more`, as CreateProcessW takes it.
std::wstring EnvironmentBlock(const std::vector<std::string>& more) {
  std::wstring block;
  if (wchar_t* strings = GetEnvironmentStringsW(); strings != nullptr) {
    for (const wchar_t* v = strings; *v != L'\0'; v += wcslen(v) + 1)
      block.append(v).push_back(L'\0');
    FreeEnvironmentStringsW(strings);
  }
  for (const std::string& v : more) block.append(Wide(v)).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// The handles a child is given, by its descriptor (INVALID_HANDLE_VALUE where it has none), each
// an inheritable one of this program's own, closed once the child has them.
struct ChildHandles {
  std::vector<HANDLE> byDescriptor;
  std::vector<HANDLE> inherited;
  ChildHandles() = default;
  ChildHandles(const ChildHandles&) = delete;
  ChildHandles& operator=(const ChildHandles&) = delete;
  ~ChildHandles() {
    for (const HANDLE handle : inherited) CloseHandle(handle);
  }
};

// An inheritable handle for one of the child's descriptors: a copy of the parent's descriptor
// given for it, or the null device; INVALID_HANDLE_VALUE when it cannot be had.
HANDLE InheritableHandle(const ChildDescriptor* given) {
  if (given == nullptr || given->parent < 0) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inheritable, OPEN_EXISTING, 0, nullptr);
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (DuplicateHandle(GetCurrentProcess(), HandleOf(given->parent), GetCurrentProcess(), &handle, 0,
                      TRUE, DUPLICATE_SAME_ACCESS) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// Descriptors 0..2 are the standard handles, 0 to 2 the null device unless given; the C library
// of the child takes all of them (3 and up too) from the table its parent's C library leaves in
// the start-up information, as _spawn does. 0, or the error number.
int OpenChildHandles(const ChildSettings& settings, ChildHandles& handles) {
  int highest = 2;
  for (const ChildDescriptor& d : settings.descriptors) {
    if (d.child < 0) return EINVAL;
    highest = std::max(highest, d.child);
  }
  const auto count = static_cast<std::size_t>(highest) + 1;
  handles.byDescriptor.assign(count, INVALID_HANDLE_VALUE);
  for (std::size_t i = 0; i < count; ++i) {
    const auto given = std::find_if(
        settings.descriptors.begin(), settings.descriptors.end(),
        [&](const ChildDescriptor& d) { return static_cast<std::size_t>(d.child) == i; });
    const bool none = given == settings.descriptors.end();
    if (none && i > 2) continue;
    const HANDLE handle = InheritableHandle(none ? nullptr : &*given);
    if (handle == INVALID_HANDLE_VALUE) {
      SetErrnoFromWindows();
      return errno;
    }
    handles.byDescriptor[i] = handle;
    handles.inherited.push_back(handle);
  }
  return 0;
}

// The C library's table: the count, a flags byte per descriptor, then the handles, unaligned.
std::vector<std::uint8_t> DescriptorTable(const std::vector<HANDLE>& handles) {
  constexpr unsigned char kOpen = 0x01;
  constexpr unsigned char kPipe = 0x08;
  constexpr unsigned char kDevice = 0x40;
  const std::size_t count = handles.size();
  std::vector<std::uint8_t> table(sizeof(int) + count * (1 + sizeof(HANDLE)));
  const int tableCount = static_cast<int>(count);
  std::memcpy(table.data(), &tableCount, sizeof tableCount);
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char flags = 0;
    if (handles[i] != INVALID_HANDLE_VALUE) {
      const DWORD type = GetFileType(handles[i]);
      flags = kOpen | (type == FILE_TYPE_PIPE ? kPipe : 0) | (type == FILE_TYPE_CHAR ? kDevice : 0);
    }
    table[sizeof(int) + i] = flags;
    std::memcpy(table.data() + sizeof(int) + count + i * sizeof(HANDLE), &handles[i],
                sizeof(HANDLE));
  }
  return table;
}

// The list that lets the child inherit these handles and nothing else this program has open;
// list() is null where the system cannot make one.
class InheritList {
 public:
  explicit InheritList(std::vector<HANDLE>& handles) {
    SIZE_T bytes = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
    memory_.resize(bytes);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory_.data());
    if (InitializeProcThreadAttributeList(list, 1, 0, &bytes) == 0) return;
    list_ = list;  // deleted from here on, whatever the update gives
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                  handles.size() * sizeof(HANDLE), nullptr, nullptr) != 0) {
      updated_ = true;
    }
  }
  InheritList(const InheritList&) = delete;
  InheritList& operator=(const InheritList&) = delete;
  ~InheritList() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return updated_ ? list_ : nullptr; }

 private:
  std::vector<std::uint8_t> memory_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool updated_ = false;
};

// The child's start: its standard handles, the C library's table, the inheritance list.
STARTUPINFOEXW StartupInfo(const std::vector<HANDLE>& handles, std::vector<std::uint8_t>& table,
                           const InheritList& inherit) {
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = handles[0];
  startup.StartupInfo.hStdOutput = handles[1];
  startup.StartupInfo.hStdError = handles[2];
  startup.StartupInfo.cbReserved2 = static_cast<WORD>(table.size());
  startup.StartupInfo.lpReserved2 = table.data();
  startup.lpAttributeList = inherit.list();
  return startup;
}

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  narrow.pop_back();  // the terminating zero
  return narrow;
}

// Standard output or error when it is a console: the UTF-8 written is handed to the console as
// UTF-16, which shows every letter whatever its code page. Unbuffered, as the C library's
// standard error is, so that its lines and the C library's keep their order.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    const std::u16string text = TakeUtf16(pending_);
    for (std::size_t done = 0; done < text.size();) {
      DWORD written = 0;
      if (WriteConsoleW(console_, text.data() + done, static_cast<DWORD>(text.size() - done),
                        &written, nullptr) == 0 ||
          written == 0) {
        return 0;
      }
      done += written;
    }
    return n;
  }

 private:
  HANDLE console_;
  std::string pending_;  // a letter cut short, until its rest comes
};

// std::cout and std::cerr on a console write through a ConsoleBuffer for the program's life.
void WriteStreamsInUnicode() {
  static std::array<std::optional<ConsoleBuffer>, 2> buffers;
  const std::array<std::pair<DWORD, std::ostream*>, 2> streams = {
      {{STD_OUTPUT_HANDLE, &std::cout}, {STD_ERROR_HANDLE, &std::cerr}}};
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const HANDLE handle = GetStdHandle(streams[i].first);
    if (buffers[i] || !IsConsole(handle)) continue;
    streams[i].second->flush();
    streams[i].second->rdbuf(&buffers[i].emplace(handle));
  }
}

}  // namespace

std::filesystem::path KnownPicturesFolder() {
  wchar_t* folder = nullptr;
  std::filesystem::path pictures;
  if (SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &folder) == S_OK) pictures = folder;
  CoTaskMemFree(folder);
  return pictures;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv + std::min(argc, 1), argv + argc};
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(Wide(std::string(text)));
}

std::FILE* CreateFileForUpdate(const std::filesystem::path& path, bool mustBeNew) {
  if (!mustBeNew) return _wfopen(path.c_str(), L"w+bN");  // N: not inherited
  // The C library's fopen has no exclusive mode here: the descriptor is made with _O_EXCL.
  const int fd = _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                        _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "w+b");
  if (file == nullptr) _close(fd);
  return file;
}

bool ReadAt(int fd, std::span<std::uint8_t> bytes, std::uint64_t offset, std::size_t& got) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  got = 0;
  if (ReadFile(HandleOf(fd), bytes.data(), static_cast<DWORD>(bytes.size()), &n, &at) == 0) {
    if (GetLastError() == ERROR_HANDLE_EOF) return true;
    SetErrnoFromWindows();
    return false;
  }
  got = n;
  return true;
}

bool WriteAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  if (WriteFile(HandleOf(fd), bytes.data(), static_cast<DWORD>(bytes.size()), &n, &at) == 0) {
    SetErrnoFromWindows();
    return false;
  }
  return n == bytes.size();
}

bool TruncateFile(int fd, std::uint64_t size) {
  const errno_t error = _chsize_s(fd, static_cast<long long>(size));
  if (error != 0) errno = error;
  return error == 0;
}

bool FileSize(int fd, std::uint64_t& size) {
  LARGE_INTEGER bytes{};
  if (GetFileSizeEx(HandleOf(fd), &bytes) == 0) {
    SetErrnoFromWindows();
    return false;
  }
  size = static_cast<std::uint64_t>(bytes.QuadPart);
  return true;
}

int DuplicateDescriptor(int fd) {
  return _dup(fd);
}

void CloseDescriptor(int fd) {
  _close(fd);
}

int OpenLockFile(const std::filesystem::path& path) {
  // Shared for removal too, so that the name goes while the file is held.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetErrnoFromWindows();
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

int OpenFolderToLock(const std::filesystem::path& /*dir*/) {
  errno = ENOSYS;
  return -1;
}

bool TryLockFile(int fd) {
  // A byte far past the text: the lock keeps nobody from reading who holds it.
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) !=
      0) {
    return true;
  }
  if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) {
    errno = EWOULDBLOCK;
  } else {
    SetErrnoFromWindows();
  }
  return false;
}

bool IsFileNamed(int fd, const std::filesystem::path& path) {
  const HANDLE named = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  const bool same = GetFileInformationByHandle(HandleOf(fd), &a) != 0 &&
                    GetFileInformationByHandle(named, &b) != 0 &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(named);
  return same;
}

// Shared for removal too, so that its name can be replaced or removed while it is held.
int MakeLockedFile(const std::string& stem, std::filesystem::path& path) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string unique(kUniqueNameChars, 'x');
    for (char& c : unique) c = kChars[pick(random)];
    const std::filesystem::path name = PathFromUtf8(stem + unique);  // the stem is UTF-8
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
      return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
      CloseHandle(handle);
      return -1;
    }
    TryLockFile(fd);
    path = name;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool IsLockFree(const std::filesystem::path& path) {
  const int fd = OpenLockFile(path);
  if (fd < 0) return false;
  const bool free = TryLockFile(fd);
  CloseDescriptor(fd);
  return free;
}

bool WriteAll(int fd, std::span<const char> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const int n =
        _write(fd, bytes.data() + done,
               static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1 << 20)));
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool IsTerminal(int fd) {
  return IsConsole(HandleOf(fd));
}

bool IsOtherDevice(int fd) {
  const HANDLE handle = HandleOf(fd);
  return GetFileType(handle) == FILE_TYPE_CHAR && !IsConsole(handle);
}

bool ReadWouldNotWait(int fd) {
  const HANDLE handle = HandleOf(fd);
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) != 0) {
        return available > 0;
      }
      // A pipe whose writer is gone: the read then finds its end. One that cannot be asked (wine
      // with a Unix pipe) is never read, rather than the read waiting.
      return GetLastError() == ERROR_BROKEN_PIPE;
    }
    case FILE_TYPE_CHAR:
      return !IsConsole(handle);
    default:
      return true;
  }
}

std::ptrdiff_t ReadSome(int fd, std::span<std::uint8_t> bytes) {
  // The C library's read takes an unsigned count; a broken pipe is the end, as on POSIX.
  const auto most = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX));
  return _read(fd, bytes.data(), most);
}

bool CanMakeFilesIn(const std::filesystem::path& dir) {
  return _waccess(dir.c_str(), 2) == 0;
}

std::filesystem::path FindProgram(const std::string& name) {
  const std::filesystem::path file = std::filesystem::path(Wide(name)).replace_extension(".exe");
  std::error_code ec;
  if (const std::filesystem::path beside = ExecutablePath().parent_path() / file;
      !ExecutablePath().empty() && std::filesystem::is_regular_file(beside, ec)) {
    return beside;
  }
  const wchar_t* path = _wgetenv(L"PATH");
  std::wistringstream folders(path != nullptr ? path : L"");
  std::wstring folder;
  while (std::getline(folders, folder, L';')) {
    const std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? L"." : folder) / file;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

std::tm UtcTime(std::time_t time) {
  std::tm utc{};
  gmtime_s(&utc, &time);
  return utc;
}

std::filesystem::path ExecutablePath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) return std::filesystem::path(name.substr(0, n));
    name.resize(name.size() * 2);
  }
}

int ProcessId() {
  return _getpid();
}

void AttachToParentConsole() {
  constexpr std::array<DWORD, 2> kOutputs = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  const auto missing = [](DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
  };
  if (std::none_of(kOutputs.begin(), kOutputs.end(), missing)) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;  // a double click: no console
  for (const DWORD which : kOutputs) {
    if (!missing(which)) continue;
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) continue;
    SetStdHandle(which, console);
    const int fd = which == STD_OUTPUT_HANDLE ? 1 : 2;
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_WRONLY);
    if (opened < 0) continue;
    if (opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
    std::clearerr(fd == 1 ? stdout : stderr);
  }
}

void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) < 0) {
      const int opened = _wopen(L"NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      if (opened != -1 && opened != fd) {
        _dup2(opened, fd);
        _close(opened);
      }
    }
    // The bytes as they are: a line ends in \n here as it does on Linux.
    _setmode(fd, _O_BINARY);
  }
  WriteStreamsInUnicode();
  // The console takes the terminal's escapes the progress line uses (Windows 10 and later).
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (DWORD mode = 0; GetConsoleMode(err, &mode) != 0) {
    SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

void FailWritesPastFileSizeLimit() {}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING a name that is taken stays as it is.
  if (MoveFileExW(from.c_str(), to.c_str(), 0) != 0) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    errno = EEXIST;
  } else {
    SetLastError(error);
    SetErrnoFromWindows();
  }
  return false;
}

void InstallStopSignals(std::initializer_list<int> signals) {
  for (const int signal : signals) {
    if (signal == SIGINT) catchesInterrupt = true;
    if (signal == SIGTERM) catchesTermination = true;
  }
  SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);
}

int ReceivedStopSignal() {
  return receivedSignal;
}

bool MakePipe(int& readEnd, int& writeEnd) {
  int ends[2];
  constexpr unsigned kPipeBytes = 1 << 16;
  if (_pipe(ends, kPipeBytes, _O_BINARY | _O_NOINHERIT) != 0) return false;
  readEnd = ends[0];
  writeEnd = ends[1];
  return true;
}

ChildProcess::~ChildProcess() {
  if (running()) Kill();
}

bool ChildProcess::running() const {
  return process_ != nullptr;
}

int ChildProcess::Start(const ChildSettings& settings) {
  ChildHandles handles;
  if (const int error = OpenChildHandles(settings, handles); error != 0) return error;
  std::vector<std::uint8_t> table = DescriptorTable(handles.byDescriptor);
  InheritList inherit(handles.inherited);
  STARTUPINFOEXW startup = StartupInfo(handles.byDescriptor, table, inherit);
  std::wstring line;
  for (const std::string& argument : settings.arguments) AppendArgument(line, Wide(argument));
  std::wstring environment = EnvironmentBlock(settings.environment);
  PROCESS_INFORMATION process{};
  // A group of its own: the console's Ctrl+C reaches this program only.
  const DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT |
                      (startup.lpAttributeList != nullptr ? EXTENDED_STARTUPINFO_PRESENT : 0);
  if (CreateProcessW(settings.program.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                     environment.data(), nullptr, &startup.StartupInfo, &process) == 0) {
    SetErrnoFromWindows();
    return errno;
  }
  // Wine starts a Unix program without a process to wait for: no child this program can follow.
  if (process.hProcess == nullptr) return ENOEXEC;
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  return 0;
}

std::optional<int> ChildProcess::Wait(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (!running()) return -1;
  DWORD wait = INFINITE;
  if (deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *deadline - std::chrono::steady_clock::now());
    wait = static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0));
  }
  if (WaitForSingleObject(process_, wait) == WAIT_TIMEOUT) return std::nullopt;
  DWORD code = 0;
  const bool known = GetExitCodeProcess(process_, &code) != 0;
  CloseHandle(process_);
  process_ = nullptr;
  return known ? static_cast<int>(code) : -1;
}

void ChildProcess::Stop() {
  // No signal asks a console program to end: it is ended.
  if (running()) TerminateProcess(process_, 1);
}

void ChildProcess::Kill() {
  if (!running()) return;
  TerminateProcess(process_, 1);
  Wait();
}

}  // namespace velquint
