// SPDX-License-Identifier: Apache-2.0
// The file system of a POSIX machine, made to behave like the one the users'
// source trees were written for by the rules of os/path_resolver.h: "\" and
// "/" both separate ("\" becomes "/"), letter case is kept but ignored, and
// listings are kept for the run.
#ifndef M2ORDER_OS_POSIX_FILE_SYSTEM_H_
#define M2ORDER_OS_POSIX_FILE_SYSTEM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "os/file_system.h"
#include "os/path_resolver.h"

namespace m2order {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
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

  // Writes a temporary file beside `path` and renames it over `path`; the
  // temporary file is removed when anything fails.
  int WriteAtomically(std::string_view path, std::string_view contents) override;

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

  Platform platform_;
  PathResolver resolver_{platform_, '/'};
};

}  // namespace m2order

#endif  // M2ORDER_OS_POSIX_FILE_SYSTEM_H_
