// SPDX-License-Identifier: Apache-2.0
// The file system of a POSIX machine, made to behave like the one the users'
// source trees were written for by the rules of os/path_resolver.h: "\" and
// "/" both separate ("\" becomes "/"), letter case is kept but ignored, and
// listings are kept for the run. The files the tool writes are named as the
// user wrote them.
#ifndef M2ORDER_OS_POSIX_FILE_SYSTEM_H_
#define M2ORDER_OS_POSIX_FILE_SYSTEM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "os/dependency_path.h"
#include "os/file_system.h"
#include "os/path_resolver.h"
#include "os/posix_output.h"

namespace m2order {

class PosixFileSystem : public FileSystem {
 public:
  // `temporaries`: how WriteOutputs makes its temporary files.
  explicit PosixFileSystem(Temporaries temporaries = Temporaries::kUnnamedWherePossible);
  ~PosixFileSystem() override;

  // Opens `path`, resolved as above, when it names a regular file (links
  // followed). FIFOs, devices and directories are refused without blocking.
  std::unique_ptr<ByteSource> OpenFile(std::string_view path, FileError* error) override;

  // Resolves `directory` + "/" + `fileName` as above; found when the result
  // names a regular file (links followed). The path given is the resolved one.
  bool SearchDirectory(std::string_view directory, std::string_view fileName, std::string* path,
                       FileError* error) override;

  // Resolved as above, whether or not it exists.
  bool IsDirectory(std::string_view path) override;

  // The path `path` resolves to by the rules above, whether or not it exists.
  std::string Resolve(std::string_view path) override;

  // Identifies a file by its device and inode.
  bool IdentifyFile(std::string_view path, FileId* id) override;

  std::string DependencyPath(std::string_view path) override;

  // See os/posix_output.h.
  int WriteOutputs(std::span<const Output> outputs, std::size_t* failed) override;

 private:
  // Lists directories with opendir and readdir, and asks for an entry with
  // lstat; a path's root is its leading separators, spelt "/".
  class Platform : public PathResolver::Platform {
   public:
    std::size_t RootLength(std::string_view path) const override;
    std::string SpellRoot(std::string_view root) const override;
    bool ListDirectory(const std::string& directory, PathResolver::Entries& entries,
                       int* error) override;
    bool HasEntry(const std::string& path) override;
  };

  // Asks stat, lstat and realpath.
  class PathKinds : public DependencyPaths::Platform {
   public:
    bool IsSeparator(char c) const override { return c == '/'; }
    std::size_t RootLength(std::string_view path) const override;
    std::string SpellRoot(std::string_view root) const override;
    PathKind KindOf(const std::string& path) override;
    bool RealPath(const std::string& path, std::string* real) override;
  };

  Platform platform_;
  PathResolver resolver_{platform_, '/'};
  PathKinds pathKinds_;
  DependencyPaths dependencyPaths_{pathKinds_, '/'};
  const Temporaries temporaries_;
};

}  // namespace m2order

#endif  // M2ORDER_OS_POSIX_FILE_SYSTEM_H_
