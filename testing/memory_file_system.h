// SPDX-License-Identifier: Apache-2.0
// A FileSystem in memory, for the tests, fuzz targets and benchmarks.
#ifndef M2ORDER_TESTING_MEMORY_FILE_SYSTEM_H_
#define M2ORDER_TESTING_MEMORY_FILE_SYSTEM_H_

#include <cerrno>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/file_system.h"
#include "testing/memory_source.h"

namespace m2order::test {

// Files by path, each path taken in one spelling: "\" and "/" alike, "/"
// between components, empty and "." components left out, letter case
// exact; a path that starts with a separator is another than the same path
// without it. A directory is there when a file is in it, and
// the current one always. A search gives directory + "/" + file name as the
// path, and records it, as OpenFile records the paths it is given.
class MemoryFileSystem : public FileSystem {
 public:
  // Files are read at most `readSize` bytes at a time (see MemorySource).
  explicit MemoryFileSystem(std::size_t readSize = 5) : readSize_(readSize) {}

  // Adds a file, or replaces one that no source is open on. Reading it
  // fails with `failWith` after `failAt` bytes when given.
  void AddFile(std::string_view path, std::string_view contents,
               std::size_t failAt = MemorySource::kUnlimited, int failWith = EIO);
  // Adds a file that searches find but that cannot be opened.
  void AddUnopenableFile(std::string_view path);
  // Makes every search in `directory`, and every open of a file in it,
  // fail as a directory that cannot be listed does, with `error`.
  void AddUnlistableDirectory(std::string_view directory, int error);

  std::unique_ptr<ByteSource> OpenFile(std::string_view path, FileError* error) override;
  bool SearchDirectory(std::string_view directory, std::string_view fileName, std::string* path,
                       FileError* error) override;
  bool IsDirectory(std::string_view path) override;
  // The path in its one spelling; "." for the current directory.
  std::string Resolve(std::string_view path) override;
  // A file that is there, a file added or written, is told by its path;
  // one that is not, by its directory and name.
  bool IdentifyFile(std::string_view path, FileId* id) override;
  // The path as Resolve gives it, or the nearest directory above it that
  // holds a file.
  std::string DependencyPath(std::string_view path) override;
  // Fails, writing nothing, when failWrites is set and failPath is empty or
  // names the output; else keeps every output in `written`.
  int WriteOutputs(std::span<const Output> outputs, std::size_t* failed) override;

  std::vector<std::string> searches;           // directory + "/" + file name, in call order
  std::vector<std::string> opened;             // paths given to OpenFile, in call order
  std::map<std::string, std::string> written;  // by WriteOutputs, by path in its one spelling
  int failWrites = 0;                          // when set, WriteOutputs fails with it
  std::string failPath;  // when set, only for this output (in its one spelling)

 private:
  struct File {
    std::string contents;
    std::size_t failAt;
    int failWith;
    bool openable;
  };

  // True, with *error set, when `directory` (in its one spelling) cannot be
  // listed.
  bool Unlisted(const std::string& directory, FileError* error) const;

  std::size_t readSize_;
  std::map<std::string, File> files_;      // by path in its one spelling
  std::map<std::string, int> unlistable_;  // likewise
};

}  // namespace m2order::test

#endif  // M2ORDER_TESTING_MEMORY_FILE_SYSTEM_H_
