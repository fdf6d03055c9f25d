#include "os/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "os/error.h"
#include "os/posix_io.h"

namespace m2order {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The directory a resolved path stands for when the next component is
// looked up in it: "." while the path is still empty.
std::string_view DirectoryOf(const std::string& resolvedPath) {
  return resolvedPath.empty() ? std::string_view(".") : std::string_view(resolvedPath);
}

// Only the 52 ASCII letters fold; bytes from 0x80 up are other characters
// in other code pages and compare exactly.
char FoldLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a over the name with letters folded: names equal with letters folded
// hash alike.
std::uint64_t FoldedHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(FoldLetter(c))) * 1099511628211ull;
  }
  return hash;
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return FoldLetter(x) == FoldLetter(y); });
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

  // Where an entry's name stands among the names with letters folded.
  struct Folded {
    std::uint64_t hash;   // FoldedHash of the name
    std::uint32_t index;  // in `entries`
  };

  // The entry `name` picks: the one of exactly that name, else the first in
  // byte order of those equal with letters folded; null when there is none.
  const Entry* Find(std::string_view name) const {
    // A name equal to an entry's is equal with letters folded too, so a
    // folded hash that no entry has settles most searches at once.
    const auto [from, to] =
        std::equal_range(byFolded.begin(), byFolded.end(), Folded{FoldedHash(name), 0},
                         [](const Folded& a, const Folded& b) { return a.hash < b.hash; });
    if (from == to) return nullptr;
    const auto exact = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const Entry& entry, std::string_view wanted) { return entry.name < wanted; });
    if (exact != entries.end() && exact->name == name) return &*exact;
    for (auto it = from; it != to; ++it) {
      if (FoldedEqual(entries[it->index].name, name)) return &entries[it->index];
    }
    return nullptr;
  }

  std::vector<Entry> entries;  // sorted by name in byte order; no "." or ".."
  // One for each entry, sorted by hash and among equal hashes by index, so
  // that of the names equal with letters folded the first in byte order
  // comes first.
  std::vector<Folded> byFolded;
};

PosixFileSystem::PosixFileSystem() = default;
PosixFileSystem::~PosixFileSystem() = default;

std::string PosixFileSystem::Resolve(std::string_view path) {
  return std::string(DirectoryOf(ResolveEntry(path).path));
}

PosixFileSystem::Resolution PosixFileSystem::ResolveEntry(std::string_view path) {
  // Everything up to the last separator names a directory, mostly one met
  // before, so its resolution is looked up; only the last component is new.
  const auto last = std::find_if(path.rbegin(), path.rend(), IsSeparator).base();
  const std::size_t split = static_cast<std::size_t>(last - path.begin());
  Resolution result;
  Prefix* prefix = nullptr;
  if (split > 0) {
    prefix = &PrefixOf(path.substr(0, split));
    result = prefix->resolution;
  }
  AddComponent(result, path.substr(split), prefix);
  return result;
}

PosixFileSystem::Prefix& PosixFileSystem::PrefixOf(std::string_view prefix) {
  const auto kept = prefixes_.find(prefix);
  if (kept != prefixes_.end()) return kept->second;
  Prefix result;
  if (IsSeparator(prefix.front())) result.resolution.path.push_back('/');
  std::size_t begin = 0;
  while (begin < prefix.size()) {
    const auto end = std::find_if(prefix.begin() + begin, prefix.end(), IsSeparator);
    const auto length = static_cast<std::size_t>(end - prefix.begin()) - begin;
    AddComponent(result.resolution, prefix.substr(begin, length));
    begin += length + 1;
  }
  return prefixes_.emplace(prefix, std::move(result)).first->second;
}

const PosixFileSystem::Listing* PosixFileSystem::ListingOf(Prefix& prefix) {
  if (!prefix.listed) {
    prefix.listing = ListDirectory(DirectoryOf(prefix.resolution.path));
    prefix.listed = true;
  }
  return prefix.listing;
}

void PosixFileSystem::AddComponent(Resolution& result, std::string_view component, Prefix* within) {
  if (component.empty() || component == ".") return;
  result.last = Resolution::Last::kAskStat;
  std::string_view name = component;
  // ".." is taken as written: following it lexically would give a different
  // directory than the system does when the path went through a link.
  if (component != "..") {
    const Listing* listing =
        within != nullptr ? ListingOf(*within) : ListDirectory(DirectoryOf(result.path));
    if (listing != nullptr) {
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
}

const PosixFileSystem::Listing* PosixFileSystem::ListDirectory(std::string_view directory) {
  const auto cached = listings_.find(directory);
  if (cached != listings_.end()) return cached->second.get();

  std::unique_ptr<Listing> listing;
  if (DIR* stream = ::opendir(std::string(directory).c_str())) {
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
    listing->byFolded.reserve(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      listing->byFolded.push_back({FoldedHash(entries[i].name), i});
    }
    std::sort(listing->byFolded.begin(), listing->byFolded.end(),
              [](const Listing::Folded& a, const Listing::Folded& b) {
                return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
              });
  }
  const Listing* result = listing.get();
  listings_.emplace(directory, std::move(listing));
  return result;
}

std::unique_ptr<ByteSource> PosixFileSystem::OpenFile(std::string_view path, int* error) {
  *error = 0;
  const Resolution resolved = ResolveEntry(path);
  // An empty resolution is the current directory.
  if (resolved.path.empty() || resolved.last == Resolution::Last::kAbsent ||
      resolved.last == Resolution::Last::kNotRegular) {
    return nullptr;
  }
  const int fd = OpenNonBlocking(resolved.path);
  if (fd < 0) {
    const int reason = LastError();
    // A dangling link, or one that loops, leads to no file either.
    if (reason != ENOENT && reason != ENOTDIR && reason != ELOOP) *error = reason;
    return nullptr;
  }
  auto source = std::make_unique<FdSource>(fd);
  // An entry listed as a regular file is one, as the listings are taken to
  // stay true for the run; only others need the fstat. O_NONBLOCK stays set:
  // it changes nothing for reads from a regular file.
  if (resolved.last != Resolution::Last::kRegular) {
    struct stat status;
    if (::fstat(fd, &status) != 0) {
      *error = LastError();
      return nullptr;
    }
    if (!S_ISREG(status.st_mode)) return nullptr;
  }
  return source;
}

bool PosixFileSystem::SearchDirectory(std::string_view directory, std::string_view fileName,
                                      std::string* path) {
  std::string joined(directory);
  joined.push_back('/');
  Resolution resolved;
  const bool singleComponent = !fileName.empty() && fileName != "." && fileName != ".." &&
                               std::none_of(fileName.begin(), fileName.end(), IsSeparator);
  if (singleComponent) {
    // What ResolveEntry would do with joined + fileName, in steps. Most
    // searches miss, as every directory of a redirection is searched for
    // each module the redirection places: the listing tells so before any
    // path is built.
    Prefix& prefix = PrefixOf(joined);
    const Listing* listing = ListingOf(prefix);
    if (listing != nullptr && listing->Find(fileName) == nullptr) return false;
    resolved = prefix.resolution;
    AddComponent(resolved, fileName, &prefix);
  } else {
    joined.append(fileName);
    resolved = ResolveEntry(joined);
  }
  // The listing's type is the entry's own, so only links, and entries the
  // listing couldn't tell about, need a stat.
  const bool regular =
      resolved.last == Resolution::Last::kRegular ||
      (resolved.last == Resolution::Last::kAskStat && IsRegularFile(resolved.path));
  if (!regular) return false;
  *path = std::move(resolved.path);
  return true;
}

bool PosixFileSystem::IsDirectory(std::string_view path) {
  const std::string resolved(DirectoryOf(ResolveEntry(path).path));
  struct stat status;
  return ::stat(resolved.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int PosixFileSystem::ReplaceFile(std::string_view path, std::string_view contents) {
  const std::string target = Resolve(path);
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return LastError();
  int error = WriteAll(fd, contents);
  // mkstemp makes the file readable by its owner only; the file replaced, or
  // a new one, gets what a file the user creates gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (error == 0 && ::fchmod(fd, 0666 & ~mask) != 0) error = LastError();
  if (::close(fd) != 0 && error == 0) error = LastError();
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = LastError();
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace m2order
