// The file system of the machine the tool runs on, made to behave like the
// one the users' source trees were written for:
//   - "\" and "/" both separate path components ("\" becomes "/");
//   - letter case is kept but ignored: each component is first taken exactly
//     as written; when its directory holds no entry of exactly that name, an
//     entry whose name is equal with ASCII letters folded is used, the first
//     in byte order when several are;
//   - relative paths are relative to the process's current directory.
// Directory listings, and the resolutions of the directories that paths
// lead through, are worked out once and kept for the rest of the run: the
// tree is not expected to change while the tool runs.
#ifndef M2ORDER_OS_POSIX_FILE_SYSTEM_H_
#define M2ORDER_OS_POSIX_FILE_SYSTEM_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "os/file_system.h"

namespace m2order {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;

  // Opens `path`, resolved as above, when it names a regular file (links
  // followed). FIFOs, devices and directories are refused without blocking.
  std::unique_ptr<ByteSource> OpenFile(std::string_view path, int* error) override;

  // Resolves `directory` + "/" + `fileName` as above; found when the result
  // names a regular file (links followed). The path given is the resolved one.
  bool SearchDirectory(std::string_view directory, std::string_view fileName,
                       std::string* path) override;

  // Resolved as above, whether or not it exists.
  bool IsDirectory(std::string_view path) override;

  // The path `path` resolves to by the rules above, whether or not it exists.
  std::string Resolve(std::string_view path) override;

  // Writes a temporary file beside `path` and renames it over `path`; the
  // temporary file is removed when anything fails.
  int ReplaceFile(std::string_view path, std::string_view contents) override;

 private:
  struct Listing;

  // A path resolved by the rules above.
  struct Resolution {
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

  // A directory met as the part of a path up to its last separator.
  struct Prefix {
    Resolution resolution;             // before an empty path becomes "."
    const Listing* listing = nullptr;  // the directory's listing, once `listed`
    bool listed = false;
  };

  // Resolve, also telling what the listings say about the last component;
  // the path is empty where Resolve gives ".".
  Resolution ResolveEntry(std::string_view path);

  // `prefix` (a path that ends in a separator), resolved on first use.
  Prefix& PrefixOf(std::string_view prefix);

  // The listing of the directory `prefix` stands for; see ListDirectory.
  const Listing* ListingOf(Prefix& prefix);

  // Resolves `component` in the directory `result` stands for and adds it to
  // result.path; passes over "" and ".". `within`, when given, is that
  // directory, whose listing it keeps.
  void AddComponent(Resolution& result, std::string_view component, Prefix* within = nullptr);

  // The listing of `directory` (a resolved path), read on first use; null
  // when the directory cannot be read.
  const Listing* ListDirectory(std::string_view directory);

  // Lets the maps below be searched with a string_view.
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const {
      return std::hash<std::string_view>()(path);
    }
  };

  std::unordered_map<std::string, std::unique_ptr<Listing>, PathHash, std::equal_to<>> listings_;
  std::unordered_map<std::string, Prefix, PathHash, std::equal_to<>> prefixes_;
};

}  // namespace m2order

#endif  // M2ORDER_OS_POSIX_FILE_SYSTEM_H_
