// SPDX-License-Identifier: Apache-2.0
#include "os/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "os/error.h"
#include "os/separators.h"

namespace m2order {
namespace {

// Errors that mean that nothing is there by that name: a dangling link, or
// one that loops, leads to nothing either.
bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

// Whether the open descriptor `fd` is a regular file: false, with *error
// set, when it is not (kNoLongerAFile) or fstat fails.
bool IsRegularDescriptor(int fd, int* error) {
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    *error = LastError();
    return false;
  }
  if (S_ISREG(status.st_mode)) return true;
  *error = kNoLongerAFile;
  return false;
}

// Reads an open file descriptor, closing it when done.
//
// One that a listing showed as a regular file is asked what it is (fstat)
// only once a read tells something a regular file may not have given: a
// failure, nothing at all, or a second read. A source's import section
// nearly always lies in its first read, so most sources cost no fstat, large
// ones too; and nothing opened is read twice before it is known to be a
// regular file, so that one swapped since it was listed for a device, a FIFO
// or a directory is told (kNoLongerAFile), never read on and on. A full
// first read is no sign: every source longer than what the scanner asks for
// first gives one.
class FdSource final : public ByteSource, public KeptRoom<FdSource> {
 public:
  // `checked`: known to be a regular file already.
  FdSource(int fd, bool checked) : fd_(fd), checked_(checked) {}
  ~FdSource() override { ::close(fd_); }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  long Read(char* buffer, std::size_t capacity, int* error) override {
    if (!checked_ && readBefore_ && !Check(error)) return -1;
    const long n = ReadSome(buffer, capacity, error);
    readBefore_ = true;
    if (!checked_ && n <= 0) {
      // A failure is told as it is only when a regular file failed.
      int reason = 0;
      if (!Check(&reason)) {
        *error = reason;
        return -1;
      }
    }
    return n;
  }

 private:
  long ReadSome(char* buffer, std::size_t capacity, int* error) {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, capacity);
      if (n >= 0) return static_cast<long>(n);
      const int reason = LastError();
      if (reason != EINTR) {
        *error = reason;
        return -1;
      }
    }
  }

  bool Check(int* error) {
    checked_ = IsRegularDescriptor(fd_, error);
    return checked_;
  }

  int fd_;
  bool checked_;
  bool readBefore_ = false;
};

// Opens `path` read-only without blocking on FIFOs or devices that wait for
// a partner. Returns the descriptor, or -1.
int OpenNonBlocking(const std::string& path) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || LastError() != EINTR) return fd;
  }
}

// Asks stat, lstat and realpath about resolved paths, in which "/" is the
// only separator.
class PosixPathKinds final : public DependencyPaths::Platform {
 public:
  bool IsSeparator(char c) const override { return c == '/'; }

  std::size_t RootLength(std::string_view path) const override {
    return std::min(path.find_first_not_of('/'), path.size());
  }

  std::string SpellRoot(std::string_view root) const override { return root.empty() ? "" : "/"; }

  PathKind KindOf(const std::string& path) override {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return PathKind::kAbsent;
    if (!S_ISDIR(status.st_mode)) return PathKind::kOther;
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)
               ? PathKind::kLinkedDirectory
               : PathKind::kDirectory;
  }

  bool RealPath(const std::string& path, std::string* real) override {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr) return false;
    *real = resolved.get();
    return true;
  }
};

// Lists directories with opendir and readdir, asks for an entry with lstat
// and for what a path leads to with stat; a path's root is its leading
// separators, spelt "/".
class PosixSystem final : public ResolvingFileSystem::System {
 public:
  explicit PosixSystem(Temporaries temporaries) : temporaries_(temporaries) {}

  std::size_t RootLength(std::string_view path) const override {
    return static_cast<std::size_t>(std::find_if_not(path.begin(), path.end(), IsSeparator) -
                                    path.begin());
  }

  std::string SpellRoot(std::string_view root) const override { return root.empty() ? "" : "/"; }

  bool ListDirectory(const std::string& directory, PathResolver::Entries& entries,
                     int* error) override;

  bool HasEntry(const std::string& path) override {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
  }

  char Separator() const override { return '/'; }

  std::unique_ptr<ByteSource> OpenRegularFile(const std::string& path, bool listed,
                                              int* error) override;

  bool IsRegularFile(const std::string& path) override {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  }

  // A directory the listings do not show may still be there: one an
  // automounter mounts when it is asked for.
  bool IsDirectory(const std::string& path, Resolution::Last) override {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }

  DependencyPaths::Platform& PathKinds() override { return pathKinds_; }

  bool IdentifyFile(std::string_view path, FileId* id) override {
    return IdentifyPosixFile(path, id);
  }

  int WriteOutputs(std::span<const Output> outputs, std::size_t* failed) override {
    return WritePosixOutputs(outputs, temporaries_, failed);
  }

 private:
  PosixPathKinds pathKinds_;
  const Temporaries temporaries_;
};

bool PosixSystem::ListDirectory(const std::string& directory, PathResolver::Entries& entries,
                                int* error) {
  *error = 0;
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) {
    const int reason = LastError();
    if (!IsAbsence(reason)) *error = reason;
    return false;
  }
  for (;;) {
    // readdir reports both the end and a failure with null; only errno
    // tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      *error = LastError();
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::kNotRegular;
    if (entry->d_type == DT_REG) kind = EntryKind::kRegular;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) kind = EntryKind::kAskSystem;
    entries.Add(name, kind);
  }
  ::closedir(stream);
  return *error == 0;
}

std::unique_ptr<ByteSource> PosixSystem::OpenRegularFile(const std::string& path, bool listed,
                                                         int* error) {
  *error = 0;
  const int fd = OpenNonBlocking(path);
  if (fd < 0) {
    const int reason = LastError();
    if (!IsAbsence(reason)) *error = reason;
    return nullptr;
  }
  // O_NONBLOCK stays set: it changes nothing for reads from a regular file.
  auto source = std::make_unique<FdSource>(fd, !listed);
  if (listed) return source;
  int reason = 0;
  if (IsRegularDescriptor(fd, &reason)) return source;
  if (reason != kNoLongerAFile) *error = reason;
  return nullptr;
}

}  // namespace

PosixFileSystem::PosixFileSystem(Temporaries temporaries)
    : ResolvingFileSystem(std::make_unique<PosixSystem>(temporaries)) {}

}  // namespace m2order
