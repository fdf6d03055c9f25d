// SPDX-License-Identifier: Apache-2.0
// The file system of the machine the tool runs on, made to behave like the
// one the users' source trees were written for by the rules of
// os/path_resolver.h: "\" and "/" both separate, letter case is kept but
// ignored, and listings are kept for the run. Paths are resolved here, alike
// on every system; each system gives only its own calls, as a System
// (os/posix_file_system.cc, os/win32_file_system.cc). The files the tool
// writes are named as the user wrote them.
#ifndef M2ORDER_OS_RESOLVING_FILE_SYSTEM_H_
#define M2ORDER_OS_RESOLVING_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "os/dependency_path.h"
#include "os/file_system.h"
#include "os/path_resolver.h"

namespace m2order {

class ResolvingFileSystem : public FileSystem {
 public:
  // What a system does for a ResolvingFileSystem: besides spelling roots and
  // listing directories (PathResolver::Platform), open files and say what
  // a path leads to. "Resolved paths" are paths as PathResolver gives them.
  class System : public PathResolver::Platform {
   public:
    // The separator resolved paths are joined with.
    virtual char Separator() const = 0;
    // Opens the regular file at the resolved path `path` for reading.
    // Returns null when it cannot: *error is then 0 when there is no
    // regular file there (nothing, a directory, a device), else the errno
    // value of the failure. What is opened is checked, whatever a listing
    // said of the entry, as it may have been swapped since: before it is
    // read, or, when `listed` (a listing showed a regular file), at the
    // latest before it is read a second time, a read then failing with
    // kNoLongerAFile when it is not one.
    virtual std::unique_ptr<ByteSource> OpenRegularFile(const std::string& path, bool listed,
                                                        int* error) = 0;
    // True when the resolved path `path` leads to a regular file.
    virtual bool IsRegularFile(const std::string& path) = 0;
    // True when the resolved path `path` leads to a directory; `last` is
    // what the listings say of its last component.
    virtual bool IsDirectory(const std::string& path, Resolution::Last last) = 0;
    // What the system says of resolved paths, for DependencyPath.
    virtual DependencyPaths::Platform& PathKinds() = 0;
    // FileSystem::IdentifyFile and FileSystem::WriteOutputs, whose paths
    // are taken as the system takes them.
    virtual bool IdentifyFile(std::string_view path, FileId* id) = 0;
    virtual int WriteOutputs(std::span<const Output> outputs, std::size_t* failed) = 0;
  };

  // How the paths given are read: `path` itself, or its text put in
  // *storage.
  using PathDecoder = std::string_view (*)(std::string_view path, std::string* storage);

  // Paths given are read as they are, or by `decoder` when there is one.
  explicit ResolvingFileSystem(std::unique_ptr<System> system, PathDecoder decoder = nullptr);
  ~ResolvingFileSystem() override;

  // Opens `path`, resolved as above, when it leads to a regular file.
  std::unique_ptr<ByteSource> OpenFile(std::string_view path, FileError* error) override;

  // Resolves `directory` + separator + `fileName` as above; found when the
  // result leads to a regular file. The path given is the resolved one.
  bool SearchDirectory(std::string_view directory, std::string_view fileName, std::string* path,
                       FileError* error) override;

  // The same in each directory in turn. A name of one component is looked
  // up in each listing by a hash worked out once, and the directories of a
  // list are resolved once for all its searches.
  DirectoriesSearched SearchDirectories(const DirectoryList& directories, std::string_view fileName,
                                        std::size_t limit, std::string* path,
                                        FileError* error) override;

  // Resolved as above, whether or not it exists.
  bool IsDirectory(std::string_view path) override;

  // The path `path` resolves to by the rules above, whether or not it exists.
  std::string Resolve(std::string_view path) override;

  bool IdentifyFile(std::string_view path, FileId* id) override;

  std::string DependencyPath(std::string_view path) override;

  int WriteOutputs(std::span<const Output> outputs, std::size_t* failed) override;

 private:
  // `path` as the resolver is to read it, in *storage when decoded.
  std::string_view Decoded(std::string_view path, std::string* storage) const {
    return decoder_ == nullptr ? path : decoder_(path, storage);
  }

  // Whether the resolution of a search names a regular file: then true,
  // with its path in *path. Else false, with error->code the failure that
  // left that unknown, when one did.
  bool FoundRegularFile(const Resolution* resolved, std::string* path, FileError* error);

  const std::unique_ptr<System> system_;
  const PathDecoder decoder_;
  PathResolver resolver_;
  DependencyPaths dependencyPaths_;
  // Where decoded paths are kept while they are used; the paths are given
  // often, decoded seldom.
  std::string decodedPath_;
  std::string decodedFileName_;
  // The prefixes of the directories of each list searched, by the list's
  // serial, each found when it is first searched.
  std::unordered_map<std::uint64_t, std::vector<PathResolver::Prefix*>> listPrefixes_;
};

}  // namespace m2order

#endif  // M2ORDER_OS_RESOLVING_FILE_SYSTEM_H_
