#include "os/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <utility>
#include <vector>

#include "os/error.h"

namespace m2order {
namespace {

// Only the 52 ASCII letters fold; bytes from 0x80 up are other characters
// in other code pages and compare exactly.
char FoldLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldLetter(c);
  return folded;
}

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

struct PosixFileSystem::Listing {
  struct Entry {
    std::string name;
    unsigned char type;  // d_type: DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN, ...
  };

  // The entry `name` picks: the one of exactly that name, else the first in
  // byte order of those equal with letters folded; null when there is none.
  const Entry* Find(std::string_view name) const {
    const auto exact = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const Entry& entry, std::string_view wanted) { return entry.name < wanted; });
    if (exact != entries.end() && exact->name == name) return &*exact;
    const auto folded = firstFolded.find(Folded(name));
    return folded == firstFolded.end() ? nullptr : &entries[folded->second];
  }

  std::vector<Entry> entries;  // sorted by name in byte order; no "." or ".."
  // Folded name -> index in `entries` of the first entry with that folded name.
  std::unordered_map<std::string, std::size_t> firstFolded;
};

struct PosixFileSystem::Resolution {
  // What the listings say about the last component of `path`.
  enum class Last {
    kAskStat,     // not listed, listed as a link, or of a type the listing doesn't give
    kAbsent,      // its directory was listed and holds no such entry
    kRegular,     // listed as a regular file
    kNotRegular,  // listed as a directory, FIFO, device or socket
  };

  std::string path;
  Last last = Last::kAskStat;
};

PosixFileSystem::PosixFileSystem() = default;
PosixFileSystem::~PosixFileSystem() = default;

std::string PosixFileSystem::Resolve(std::string_view path) { return ResolveEntry(path).path; }

PosixFileSystem::Resolution PosixFileSystem::ResolveEntry(std::string_view path) {
  Resolution result;
  const bool absolute = !path.empty() && (path.front() == '/' || path.front() == '\\');
  if (absolute) result.path = "/";
  // The directory the next component is looked up in.
  std::string directory = absolute ? "/" : ".";
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(begin, end - begin);
    begin = end + 1;
    if (component.empty() || component == ".") continue;

    result.last = Resolution::Last::kAskStat;
    std::string_view name = component;
    // ".." is taken as written: following it lexically would give a different
    // directory than the system does when the path went through a link.
    if (component != "..") {
      if (const Listing* listing = ListDirectory(directory)) {
        const Listing::Entry* entry = listing->Find(component);
        if (entry == nullptr) {
          result.last = Resolution::Last::kAbsent;
        } else {
          name = entry->name;
          switch (entry->type) {
            case DT_REG:
              result.last = Resolution::Last::kRegular;
              break;
            case DT_LNK:
            case DT_UNKNOWN:
              break;
            default:
              result.last = Resolution::Last::kNotRegular;
              break;
          }
        }
      }
    }
    if (!result.path.empty() && result.path.back() != '/') result.path.push_back('/');
    result.path.append(name);
    directory = result.path;
  }
  if (result.path.empty()) result.path = ".";
  return result;
}

const PosixFileSystem::Listing* PosixFileSystem::ListDirectory(const std::string& directory) {
  const auto cached = listings_.find(directory);
  if (cached != listings_.end()) return cached->second.get();

  std::unique_ptr<Listing> listing;
  if (DIR* stream = ::opendir(directory.c_str())) {
    listing = std::make_unique<Listing>();
    for (;;) {
      // readdir reports both the end and a failure with null; only errno
      // tells them apart. A listing cut short would make names look absent
      // that are there, so a failed listing counts as no listing.
      errno = 0;
      const dirent* entry = ::readdir(stream);
      if (entry == nullptr) {
        if (LastError() != 0) listing.reset();
        break;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      listing->entries.push_back({std::string(name), entry->d_type});
    }
    ::closedir(stream);
  }
  if (listing != nullptr) {
    std::vector<Listing::Entry>& entries = listing->entries;
    std::sort(entries.begin(), entries.end(),
              [](const Listing::Entry& a, const Listing::Entry& b) { return a.name < b.name; });
    listing->firstFolded.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      listing->firstFolded.try_emplace(Folded(entries[i].name), i);
    }
  }
  const Listing* result = listing.get();
  listings_.emplace(directory, std::move(listing));
  return result;
}

std::unique_ptr<ByteSource> PosixFileSystem::OpenFile(std::string_view path) {
  const int fd = OpenNonBlocking(Resolve(path));
  if (fd < 0) return nullptr;
  auto source = std::make_unique<FdSource>(fd);
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  // Reads from a regular file never wait anyway; clearing the flag keeps the
  // descriptor ordinary.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return nullptr;
  return source;
}

bool PosixFileSystem::SearchDirectory(std::string_view directory, std::string_view fileName,
                                      TextRef path) {
  std::string joined(directory);
  joined.push_back('/');
  joined.append(fileName);
  const Resolution resolved = ResolveEntry(joined);
  if (resolved.path.size() >= path.capacity()) return false;
  // The listing's type is the entry's own, so only links, and entries the
  // listing couldn't tell about, need a stat.
  const bool regular =
      resolved.last == Resolution::Last::kRegular ||
      (resolved.last == Resolution::Last::kAskStat && IsRegularFile(resolved.path));
  return regular && path.Assign(resolved.path);
}

}  // namespace m2order
