// SPDX-License-Identifier: Apache-2.0
// Paths as the users' source trees were written for them, on the file system
// the tool runs on:
//   - "\" and "/" both separate path components (os/separators.h);
//   - letter case is kept but ignored: each component is first taken exactly
//     as written; when its directory holds no entry of exactly that name, an
//     entry whose name is equal with ASCII letters folded is used, the first
//     in byte order when several are;
//   - a path's root (see Platform::RootLength) is taken as written; a path
//     without one is relative to the process's current directory.
// Directory listings, and the resolutions of the directories that paths lead
// through, are worked out once and kept for the rest of the run: the tree is
// not expected to change while the tool runs.
//
// The system's file system (os/resolving_file_system.h) resolves paths here
// and asks the system the rest: opening, and what an entry is.
#ifndef M2ORDER_OS_PATH_RESOLVER_H_
#define M2ORDER_OS_PATH_RESOLVER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "os/file_system.h"
#include "text/words.h"

namespace m2order {

// What a directory listing tells about one entry.
enum class EntryKind : unsigned char {
  kRegular,     // a regular file
  kNotRegular,  // a directory, FIFO, device or socket
  kAskSystem,   // a link, or a type the listing doesn't give
};

// A path resolved by the rules above.
struct Resolution {
  // What the listings say about the last component of `path`.
  enum class Last {
    kAskSystem,   // not listed, listed as EntryKind::kAskSystem, or the path is its root
    kAbsent,      // its directory was listed and holds no such entry
    kRegular,     // listed as a regular file
    kNotRegular,  // listed as a directory, FIFO, device or socket
  };

  std::string path;          // empty for the current directory
  std::size_t rootSize = 0;  // the root at the start of `path`, in bytes
  Last last = Last::kAskSystem;
  // A directory on the way could not be listed, and the name after it is
  // not there as written, so that the name could not be looked for in
  // other letter case: the errno value of the listing's failure, else 0.
  // The directory is the first `unlistedSize` bytes of `path`. The rest of
  // `path` is taken as written.
  int listError = 0;
  std::size_t unlistedSize = 0;
};

// The failure a resolution with a listError stands for: that error, in the
// directory that could not be listed.
FileError ListingFailure(const Resolution& resolution);

class PathResolver {
  struct Listing;

 public:
  // Takes in the entries of one directory as a platform lists them.
  class Entries {
   public:
    // `name` is copied.
    virtual void Add(std::string_view name, EntryKind kind) = 0;

   protected:
    ~Entries() = default;
  };

  // How the platform spells roots and lists directories.
  class Platform {
   public:
    virtual ~Platform() = default;
    // The number of bytes at the start of `path` that make its root; 0 when
    // `path` is relative.
    virtual std::size_t RootLength(std::string_view path) const = 0;
    // `root`, delimited by RootLength, as resolved paths spell it. A
    // component follows it without a separator in between.
    virtual std::string SpellRoot(std::string_view root) const = 0;
    // Hands each entry of `directory` (a resolved path, "." for the current
    // directory), "." and ".." left out, to entries.Add. Returns false when
    // the directory cannot be read whole: *error is then 0 when there is no
    // directory there, else the errno value of the failure.
    virtual bool ListDirectory(const std::string& directory, Entries& entries, int* error) = 0;
    // True when there is an entry of exactly the name `path` (a resolved
    // path) ends in, of any kind; asked only where the directory it is in
    // cannot be listed.
    virtual bool HasEntry(const std::string& path) = 0;
  };

  // A directory met as the part of a path up to its last separator, kept
  // for the resolver's life. Others hold one only to give it back.
  class Prefix {
    friend class PathResolver;
    Resolution resolution;
    const Listing* listing = nullptr;  // the directory's listing, once `listed`
    int listError = 0;                 // why there is no listing, once `listed`
    bool listed = false;
  };

  // A file name to be looked for in directory after directory by
  // ResolveIn: what that takes is worked out once.
  class Component {
   public:
    // `name` must outlive the component.
    explicit Component(std::string_view name);

    // True when the name is one component: not empty, "." or "..", and
    // without a separator. Only such a name is looked for by a Component.
    bool one() const { return one_; }

   private:
    friend class PathResolver;
    std::string_view name_;
    std::uint64_t hash_;  // folded, as listings find names
    bool one_;
  };

  // Joins components with `separator`. `platform` must outlive the resolver.
  PathResolver(Platform& platform, char separator);
  ~PathResolver();
  PathResolver(const PathResolver&) = delete;
  PathResolver& operator=(const PathResolver&) = delete;

  // The resolution of `path`. It is the resolver's own, valid until the next
  // call of Resolve or ResolveIn. REQUIRES: `path` lies outside it.
  const Resolution& Resolve(std::string_view path);

  // Resolve(directory + separator + fileName). Returns null when `fileName`
  // is one component and the listings show that `directory` holds no entry
  // for it: most searches miss, and this tells so before any path is built.
  // REQUIRES: neither argument lies in a resolution the resolver gave.
  const Resolution* ResolveIn(std::string_view directory, std::string_view fileName);

  // The same for a file name looked for in many directories, each given
  // by its prefix. REQUIRES: fileName.one().
  const Resolution* ResolveIn(Prefix& directory, const Component& fileName);

  // The directory `directory` names, as ResolveIn takes it: resolved the
  // first time, then found by `directory` as given.
  Prefix& PrefixOfDirectory(std::string_view directory);

  // The directory `resolvedPath` stands for: "." when it is empty.
  static std::string_view DirectoryOf(const std::string& resolvedPath);

 private:
  // A directory's listing, or why there is none.
  struct Listed {
    std::unique_ptr<Listing> listing;  // null when the directory could not be listed
    int error = 0;                     // then: 0 when no directory is there
  };

  // `prefix` (a path up to and with its last separator, or a root),
  // resolved on first use.
  Prefix& PrefixOf(std::string_view prefix);

  // The listing of the directory `prefix` stands for; see ListDirectory.
  const Listing* ListingOf(Prefix& prefix);

  // Resolves `component` in the directory `result` stands for and adds it to
  // result.path; passes over "" and ".". `within`, when given, is that
  // directory, whose listing it keeps.
  void AddComponent(Resolution& result, std::string_view component, Prefix* within = nullptr);

  // Adds `component` as written to result.path, the directory it is in
  // having failed to list with `error`: the name is taken when it is there
  // exactly, else the failure is noted in `result`.
  void AddUnlisted(Resolution& result, std::string_view component, int error);

  // Adds `name`, a component as spelt in the result, to result.path and
  // sets result.last to `last`.
  void AddName(Resolution& result, std::string_view name, Resolution::Last last) const;

  // The listing of `directory` (a resolved path), read on first use.
  const Listed& ListDirectory(std::string_view directory);

  Platform& platform_;
  const char separator_;
  std::unordered_map<std::string, Listed, TextHash, std::equal_to<>> listings_;
  // Where ListDirectory reads a listing.
  std::unique_ptr<Listing> reading_;
  std::unordered_map<std::string, Prefix, TextHash, std::equal_to<>> prefixes_;
  // Directories as ResolveIn was given them, and their prefixes in prefixes_.
  std::unordered_map<std::string, Prefix*, TextHash, std::equal_to<>> directories_;
  // The last resolution given out; at first that of "", the current
  // directory.
  Resolution answer_;
};

}  // namespace m2order

#endif  // M2ORDER_OS_PATH_RESOLVER_H_
