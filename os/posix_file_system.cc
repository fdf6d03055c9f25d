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

namespace m2order {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Errors that mean that nothing is there by that name: a dangling link, or
// one that loops, leads to nothing either.
bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

// Reads an open file descriptor, closing it when done.
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  ~FdSource() override { ::close(fd_); }
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;

  long Read(char* buffer, std::size_t capacity, int* error) override {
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

 private:
  int fd_;
};

// Opens `path` read-only without blocking on FIFOs or devices that wait for
// a partner. Returns the descriptor, or -1.
int OpenNonBlocking(const std::string& path) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || LastError() != EINTR) return fd;
  }
}

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::size_t PosixFileSystem::Platform::RootLength(std::string_view path) const {
  return static_cast<std::size_t>(std::find_if_not(path.begin(), path.end(), IsSeparator) -
                                  path.begin());
}

std::string PosixFileSystem::Platform::SpellRoot(std::string_view root) const {
  return root.empty() ? "" : "/";
}

bool PosixFileSystem::Platform::ListDirectory(const std::string& directory,
                                              PathResolver::Entries& entries, int* error) {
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

bool PosixFileSystem::Platform::HasEntry(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

std::size_t PosixFileSystem::PathKinds::RootLength(std::string_view path) const {
  return std::min(path.find_first_not_of('/'), path.size());
}

std::string PosixFileSystem::PathKinds::SpellRoot(std::string_view root) const {
  return root.empty() ? "" : "/";
}

PathKind PosixFileSystem::PathKinds::KindOf(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return PathKind::kAbsent;
  if (!S_ISDIR(status.st_mode)) return PathKind::kOther;
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) ? PathKind::kLinkedDirectory
                                                                        : PathKind::kDirectory;
}

bool PosixFileSystem::PathKinds::RealPath(const std::string& path, std::string* real) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (resolved == nullptr) return false;
  *real = resolved.get();
  return true;
}

PosixFileSystem::PosixFileSystem(Temporaries temporaries) : temporaries_(temporaries) {}
PosixFileSystem::~PosixFileSystem() = default;

std::string PosixFileSystem::Resolve(std::string_view path) {
  return std::string(PathResolver::DirectoryOf(resolver_.Resolve(path).path));
}

std::unique_ptr<ByteSource> PosixFileSystem::OpenFile(std::string_view path, FileError* error) {
  error->code = 0;
  const Resolution& resolved = resolver_.Resolve(path);
  if (resolved.listError != 0) {
    *error = ListingFailure(resolved);
    return nullptr;
  }
  // An empty resolution is the current directory.
  if (resolved.path.empty() || resolved.last == Resolution::Last::kAbsent ||
      resolved.last == Resolution::Last::kNotRegular) {
    return nullptr;
  }
  const int fd = OpenNonBlocking(resolved.path);
  if (fd < 0) {
    const int reason = LastError();
    if (!IsAbsence(reason)) *error = {reason, resolved.path};
    return nullptr;
  }
  auto source = std::make_unique<FdSource>(fd);
  // What is read is what was opened, whatever the listing said: an entry
  // may have been swapped for a device, which could be read forever, since
  // its directory was listed. O_NONBLOCK stays set: it changes nothing for
  // reads from a regular file.
  struct stat status;
  if (::fstat(fd, &status) != 0) {
    *error = {LastError(), resolved.path};
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) return nullptr;
  return source;
}

bool PosixFileSystem::SearchDirectory(std::string_view directory, std::string_view fileName,
                                      std::string* path, FileError* error) {
  error->code = 0;
  const Resolution* resolved = resolver_.ResolveIn(directory, fileName);
  if (resolved == nullptr) return false;
  if (resolved->listError != 0) {
    *error = ListingFailure(*resolved);
    return false;
  }
  // The listing's type is the entry's own, so only links, and entries the
  // listing couldn't tell about, need a stat.
  const bool regular =
      resolved->last == Resolution::Last::kRegular ||
      (resolved->last == Resolution::Last::kAskSystem && IsRegularFile(resolved->path));
  if (!regular) return false;
  *path = resolved->path;
  return true;
}

bool PosixFileSystem::IsDirectory(std::string_view path) {
  const std::string resolved = Resolve(path);
  struct stat status;
  return ::stat(resolved.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool PosixFileSystem::IdentifyFile(std::string_view path, FileId* id) {
  return IdentifyPosixFile(path, id);
}

std::string PosixFileSystem::DependencyPath(std::string_view path) {
  return dependencyPaths_.Of(path);
}

int PosixFileSystem::WriteOutputs(std::span<const Output> outputs, std::size_t* failed) {
  return WritePosixOutputs(outputs, temporaries_, failed);
}

}  // namespace m2order
