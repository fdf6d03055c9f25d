// SPDX-License-Identifier: Apache-2.0
#include "os/win32_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "os/error.h"
#include "os/output_steps.h"
#include "os/separators.h"
#include "os/win32_text.h"

namespace m2order {
namespace {

// ReadFile takes a DWORD count; reads are cut to this.
constexpr std::size_t kLargestRead = 1 << 30;

// WriteOutputs' temporary names tried before it gives up.
constexpr int kTemporaryNames = 100;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsBareDrive(std::string_view path) {
  return path.size() == 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

// `path` (a resolved path) with `suffix` appended, as the Win32 API takes
// it. One of MAX_PATH characters or more goes in the "\\?\" form, which has
// no such limit but takes only full paths: GetFullPathNameW makes it one,
// resolving "." and ".." as the plain form would have.
std::wstring ApiPath(std::string_view path, std::wstring_view suffix = {}) {
  std::wstring wide = PathToWide(path);
  wide.append(suffix);
  if (wide.size() < MAX_PATH || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) {
    return wide;
  }
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;  // the call that takes the path then tells what is wrong
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Win32 errors that mean that nothing is there by that name, as ENOENT and
// ENOTDIR do on POSIX. A name Windows cannot hold (ERROR_INVALID_NAME) is
// one that is not there.
bool IsAbsence(int error) {
  for (const DWORD code :
       {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME, ERROR_BAD_PATHNAME,
        ERROR_DIRECTORY, ERROR_INVALID_DRIVE, ERROR_BAD_NETPATH, ERROR_BAD_NET_NAME}) {
    if (error == Win32Error(code)) return true;
  }
  return false;
}

// Opens `path` (a resolved path) for `access`, following reparse points.
// Returns the handle when what is opened is a regular file. Otherwise
// returns INVALID_HANDLE_VALUE and sets *error to 0 when there is no regular
// file there (nothing, a directory, a device), else to the failure's errno
// value. Others may read, write and delete the file meanwhile, so that the
// tool never stands in anybody's way. What is opened is checked whatever a
// listing said of the entry: it may have been swapped since.
HANDLE OpenRegular(std::string_view path, DWORD access, int* error) {
  *error = 0;
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory open too, so that it is
  // told from a file the tool may not read.
  const HANDLE handle = ::CreateFileW(ApiPath(path).c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int reason = LastWin32Error();
    if (!IsAbsence(reason)) *error = reason;
    return INVALID_HANDLE_VALUE;
  }
  // A device name such as NUL opens the device, in any directory.
  if (::GetFileType(handle) == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!::GetFileInformationByHandle(handle, &information)) {
      *error = LastWin32Error();
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return handle;
    }
  }
  ::CloseHandle(handle);
  return INVALID_HANDLE_VALUE;
}

// Reads an open file handle, closing it when done.
class HandleSource final : public ByteSource, public KeptRoom<HandleSource> {
 public:
  explicit HandleSource(HANDLE handle) : handle_(handle) {}
  ~HandleSource() override { ::CloseHandle(handle_); }
  HandleSource(const HandleSource&) = delete;
  HandleSource& operator=(const HandleSource&) = delete;

  long Read(char* buffer, std::size_t capacity, int* error) override {
    DWORD read = 0;
    const auto wanted = static_cast<DWORD>(std::min(capacity, kLargestRead));
    if (!::ReadFile(handle_, buffer, wanted, &read, nullptr)) {
      *error = LastWin32Error();
      return -1;
    }
    return static_cast<long>(read);
  }

 private:
  HANDLE handle_;
};

// The path the system gives for the open file `handle`, links followed, in
// the "\\?\" form; empty when it gives none.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return L"";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

// Sets *id to the identity of the file `path` (an API path) leads to.
bool IdentifyExisting(const std::wstring& path, FileId* id) {
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
  ::CloseHandle(handle);
  if (!known) return false;
  *id = {information.dwVolumeSerialNumber,
         std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow, ""};
  return true;
}

// Marks the open file `handle` to be deleted when it is closed, or not.
bool SetDeleteOnClose(HANDLE handle, bool deleteIt) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = deleteIt;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Ignores Ctrl+C and Ctrl+Break while it lives.
class HeldInterrupts {
 public:
  HeldInterrupts() { ::SetConsoleCtrlHandler(nullptr, TRUE); }
  ~HeldInterrupts() { ::SetConsoleCtrlHandler(nullptr, FALSE); }
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;
};

// One output on its way: written, then put in place by Commit, or else
// discarded when the object goes.
class PreparedOutput {
 public:
  PreparedOutput() = default;
  ~PreparedOutput() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  PreparedOutput(const PreparedOutput&) = delete;
  PreparedOutput& operator=(const PreparedOutput&) = delete;

  int Prepare(const Output& output);
  int Commit();

 private:
  int WriteInPlace(const std::wstring& path, std::string_view contents);
  int CreateTemporary();

  std::wstring target_;     // the file to replace
  std::wstring temporary_;  // the temporary file, open as handle_
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool inPlace_ = false;
};

int WriteAllTo(HANDLE handle, std::string_view contents) {
  while (!contents.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min(contents.size(), kLargestRead));
    if (!::WriteFile(handle, contents.data(), size, &written, nullptr)) return LastWin32Error();
    contents.remove_prefix(written);
  }
  return 0;
}

int PreparedOutput::Prepare(const Output& output) {
  const std::wstring path = ApiPath(output.path);
  const HANDLE existing = ::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    const int error = LastWin32Error();
    if (!IsAbsence(error)) return error;
    target_ = path;
  } else {
    // A device, such as NUL or CON, or a pipe is written in place.
    if (::GetFileType(existing) != FILE_TYPE_DISK) {
      ::CloseHandle(existing);
      return WriteInPlace(path, output.contents);
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = ::GetFileInformationByHandle(existing, &information) != 0;
    const int error = known ? 0 : LastWin32Error();
    // The file is replaced under the name it has, past any links.
    target_ = FinalPath(existing);
    ::CloseHandle(existing);
    if (!known) return error;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    if (target_.empty()) target_ = path;
  }
  if (const int error = CreateTemporary(); error != 0) return error;
  return WriteAllTo(handle_, output.contents);
}

int PreparedOutput::WriteInPlace(const std::wstring& path, std::string_view contents) {
  inPlace_ = true;
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastWin32Error();
  int error = WriteAllTo(handle, contents);
  if (!::CloseHandle(handle) && error == 0) error = LastWin32Error();
  return error;
}

int PreparedOutput::CreateTemporary() {
  // Process numbers come round again, so a name of this process's may be
  // left from an earlier one that did not get to remove it.
  const std::wstring stem = target_ + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-";
  for (int attempt = 0;; ++attempt) {
    temporary_ = stem + std::to_wstring(attempt) + L".tmp";
    // Others may delete it, so that it can be moved while it is open.
    handle_ = ::CreateFileW(temporary_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) break;
    const int error = LastWin32Error();
    if (error != Win32Error(ERROR_FILE_EXISTS) || attempt + 1 == kTemporaryNames) return error;
  }
  // Deleted when closed, also when the process ends first, till Commit.
  if (!SetDeleteOnClose(handle_, true)) {
    const int error = LastWin32Error();
    ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
    ::DeleteFileW(temporary_.c_str());
    return error;
  }
  return 0;
}

int PreparedOutput::Commit() {
  if (inPlace_) return 0;
  if (!SetDeleteOnClose(handle_, false)) return LastWin32Error();
  if (!::MoveFileExW(temporary_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const int error = LastWin32Error();
    SetDeleteOnClose(handle_, true);
    return error;
  }
  // The move changed the directory's modification time after the file's
  // was last set: a build tool that has the directory as a prerequisite
  // would find the file out of date.
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  int error = ::SetFileTime(handle_, nullptr, nullptr, &now) ? 0 : LastWin32Error();
  if (!::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) && error == 0) {
    error = LastWin32Error();
  }
  return error;
}

// "\\server\share\", "\\?\C:\", "\\.\device", "C:\", "C:" or "\": the root at
// the start of `path`, as Windows reads it; 0 bytes when it is relative.
std::size_t RootLength(std::string_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // Two components after the opening separators, and the separator after
    // them.
    std::size_t end = 2;
    for (int part = 0; part < 2; ++part) {
      while (end < path.size() && !IsSeparator(path[end])) ++end;
      if (end == path.size()) return end;
      ++end;
    }
    return end;
  }
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
    return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

// Asks GetFileAttributesW and GetFinalPathNameByHandleW about resolved
// paths.
class Win32PathKinds final : public DependencyPaths::Platform {
 public:
  bool IsSeparator(char c) const override { return m2order::IsSeparator(c); }

  std::size_t RootLength(std::string_view path) const override { return m2order::RootLength(path); }

  std::string SpellRoot(std::string_view root) const override {
    std::string spelt(root);
    // The "\\?\" forms as plain paths, which make and ninja read.
    if (spelt.starts_with("\\\\?\\UNC\\")) {
      spelt = "\\\\" + spelt.substr(8);
    } else if (spelt.starts_with("\\\\?\\")) {
      spelt = spelt.substr(4);
    }
    std::replace(spelt.begin(), spelt.end(), '\\', '/');
    return spelt;
  }

  PathKind KindOf(const std::string& path) override {
    const DWORD attributes = ::GetFileAttributesW(ApiPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kAbsent;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return PathKind::kOther;
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? PathKind::kLinkedDirectory
                                                            : PathKind::kDirectory;
  }

  bool RealPath(const std::string& path, std::string* real) override;
};

bool Win32PathKinds::RealPath(const std::string& path, std::string* real) {
  const HANDLE handle = ::CreateFileW(ApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring final = FinalPath(handle);
  ::CloseHandle(handle);
  if (final.empty()) return false;
  *real = WideToUtf8(final);
  return true;
}

// Lists directories with FindFirstFileExW and FindNextFileW, and asks for
// an entry with GetFileAttributesW (which, unlike the listings, takes every
// letter the system folds as equal).
class Win32System final : public ResolvingFileSystem::System {
 public:
  std::size_t RootLength(std::string_view path) const override { return m2order::RootLength(path); }

  std::string SpellRoot(std::string_view root) const override {
    std::string spelt(root);
    std::replace(spelt.begin(), spelt.end(), '/', '\\');
    // "\\server\share" is a root that a component follows after a separator.
    if (spelt.starts_with("\\\\") && spelt.back() != '\\') spelt.push_back('\\');
    return spelt;
  }

  bool ListDirectory(const std::string& directory, PathResolver::Entries& entries,
                     int* error) override;

  bool HasEntry(const std::string& path) override {
    return ::GetFileAttributesW(ApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  char Separator() const override { return '\\'; }

  // What is opened is checked here, listed or not.
  std::unique_ptr<ByteSource> OpenRegularFile(const std::string& path, bool /*listed*/,
                                              int* error) override {
    const HANDLE handle = OpenRegular(path, GENERIC_READ, error);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<HandleSource>(handle);
  }

  bool IsRegularFile(const std::string& path) override {
    int ignored;
    const HANDLE handle = OpenRegular(path, FILE_READ_ATTRIBUTES, &ignored);
    if (handle == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(handle);
    return true;
  }

  bool IsDirectory(const std::string& path, Resolution::Last last) override {
    // The system would find a directory whose name differs in letters
    // beyond ASCII, which the listings say is not there.
    if (last == Resolution::Last::kAbsent) return false;
    const DWORD attributes = ::GetFileAttributesW(ApiPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  DependencyPaths::Platform& PathKinds() override { return pathKinds_; }

  bool IdentifyFile(std::string_view path, FileId* id) override;

  int WriteOutputs(std::span<const Output> outputs, std::size_t* failed) override {
    return WriteOutputsInTurn<PreparedOutput, HeldInterrupts>(
        outputs, failed,
        [](PreparedOutput& prepared, const Output& output) { return prepared.Prepare(output); });
  }

 private:
  Win32PathKinds pathKinds_;
};

bool Win32System::ListDirectory(const std::string& directory, PathResolver::Entries& entries,
                                int* error) {
  *error = 0;
  const bool separated = directory.back() == '\\' || IsBareDrive(directory);
  WIN32_FIND_DATAW found;
  const HANDLE search =
      ::FindFirstFileExW(ApiPath(directory, separated ? L"*" : L"\\*").c_str(), FindExInfoBasic,
                         &found, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const int reason = LastWin32Error();
    // Only a drive's root directory can be empty of even "." and "..".
    if (reason == Win32Error(ERROR_FILE_NOT_FOUND)) return true;
    if (!IsAbsence(reason)) *error = reason;
    return false;
  }
  for (bool more = true; more; more = ::FindNextFileW(search, &found)) {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    EntryKind kind = EntryKind::kRegular;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
      kind = EntryKind::kNotRegular;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) kind = EntryKind::kAskSystem;
    entries.Add(WideToUtf8(name), kind);
  }
  // FindNextFileW fails at the end as on an error; only the error tells them
  // apart.
  const int reason = LastWin32Error();
  if (reason != Win32Error(ERROR_NO_MORE_FILES)) *error = reason;
  ::FindClose(search);
  return *error == 0;
}

bool Win32System::IdentifyFile(std::string_view path, FileId* id) {
  if (IdentifyExisting(ApiPath(path), id)) return true;
  // Not there: its directory, and its name in it.
  const auto separator = std::find_if(path.rbegin(), path.rend(), IsSeparator).base();
  const std::size_t split =
      std::max(static_cast<std::size_t>(separator - path.begin()), RootLength(path));
  const std::string_view directory = path.substr(0, split);
  if (split == path.size() ||
      !IdentifyExisting(ApiPath(directory.empty() ? std::string_view(".") : directory), id)) {
    return false;
  }
  id->name = path.substr(split);
  return true;
}

}  // namespace

Win32FileSystem::Win32FileSystem()
    : ResolvingFileSystem(std::make_unique<Win32System>(), &PathToUtf8) {}

}  // namespace m2order
