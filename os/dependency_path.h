// SPDX-License-Identifier: Apache-2.0
// Paths as dependency files name them (FileSystem::DependencyPath), worked
// out over what a platform says of each directory on the way.
//
// make hands each path of a dependency file to the system; ninja first takes
// "." components and "dir/.." pairs out of the path by its text alone. Both
// read the same file when the path holds neither, or only ".." at its start,
// so they are taken out here the way the system would: "dir/.." only where
// dir is a directory, and past a symbolic link from where the link leads.
#ifndef M2ORDER_OS_DEPENDENCY_PATH_H_
#define M2ORDER_OS_DEPENDENCY_PATH_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/words.h"

namespace m2order {

// What a path leads to, links followed.
enum class PathKind : unsigned char {
  kAbsent,           // nothing, or the system cannot say
  kDirectory,        // a directory, reached without a symbolic link at its end
  kLinkedDirectory,  // a directory, reached through a symbolic link at its end
  kOther,            // any other file
};

class DependencyPaths {
 public:
  // How the platform reads paths and what it says about them.
  class Platform {
   public:
    virtual ~Platform() = default;
    virtual bool IsSeparator(char c) const = 0;
    // The number of bytes at the start of `path` that make its root; 0 when
    // `path` is relative.
    virtual std::size_t RootLength(std::string_view path) const = 0;
    // `root`, delimited by RootLength, as a dependency file writes it, with
    // "/" for separators.
    virtual std::string SpellRoot(std::string_view root) const = 0;
    virtual PathKind KindOf(const std::string& path) = 0;
    // Sets *real to the absolute path of `path` with every link followed.
    virtual bool RealPath(const std::string& path, std::string* real) = 0;
  };

  // Asks the platform about paths whose components are joined with
  // `separator`. `platform` must outlive the object.
  DependencyPaths(Platform& platform, char separator)
      : platform_(platform), separator_(separator) {}

  // See FileSystem::DependencyPath. What the platform says of a path is
  // kept for the rest of the run.
  std::string Of(std::string_view path);

 private:
  PathKind KindOf(const std::string& path);

  Platform& platform_;
  const char separator_;
  std::unordered_map<std::string, PathKind, TextHash, std::equal_to<>> kinds_;
};

}  // namespace m2order

#endif  // M2ORDER_OS_DEPENDENCY_PATH_H_
