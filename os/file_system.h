// SPDX-License-Identifier: Apache-2.0
// The tool's one seam to the file system: opening a file, searching
// directories for a file name, and writing the files the tool makes. Code
// above it runs on the system's own (NativeFileSystem, os/process.h) in the
// program, and on one in memory (testing/memory_file_system.h) in tests,
// fuzz targets and benchmarks.
#ifndef M2ORDER_OS_FILE_SYSTEM_H_
#define M2ORDER_OS_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/byte_source.h"

namespace m2order {

// A failure of the file system: why, and where.
struct FileError {
  int code = 0;      // the errno value; 0 when nothing failed
  std::string path;  // the file, or a directory on the way that could not be listed
};

// What a path leads to, so that two paths can be told to lead to one file
// whatever their spelling: hard links and symbolic links included.
struct FileId {
  std::uint64_t volume = 0;  // the device, or the Windows volume
  std::uint64_t file = 0;    // the file on it: its inode, or its Windows file ID
  // Empty for a file that is there. For one that is not, `volume` and
  // `file` are its directory's, and this is its name there.
  std::string name;

  bool exists() const { return name.empty(); }
  bool operator==(const FileId&) const = default;
};

// Directories to look for a file in, in turn (FileSystem::SearchDirectories).
// A list never changes, and each one made has a number of its own, kept by
// its copies, by which a file system may know it again and keep what it
// learns of its directories.
class DirectoryList {
 public:
  explicit DirectoryList(std::vector<std::string> directories);

  const std::vector<std::string>& directories() const { return directories_; }
  std::uint64_t serial() const { return serial_; }

 private:
  std::vector<std::string> directories_;
  std::uint64_t serial_;
};

// How FileSystem::SearchDirectories went.
struct DirectoriesSearched {
  bool found = false;
  // How many of the directories were asked, from the first; the last of
  // them is where the search stopped.
  std::size_t asked = 0;
};

// A file for WriteOutputs to write.
struct Output {
  std::string_view path;
  std::string_view contents;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the regular file at `path` for reading. Returns null when it
  // cannot: error->code is then 0 when there is no regular file at `path`
  // (none at all, a directory, a FIFO, a device), else the failure, with
  // error->path as this system spells it. A directory on the way that
  // cannot be listed is such a failure where the listing is needed: where
  // a name in it is not there as written.
  virtual std::unique_ptr<ByteSource> OpenFile(std::string_view path, FileError* error) = 0;

  // Looks for a regular file named `fileName` in `directory` and nowhere
  // else. Returns true and sets *path to the file's path, by which OpenFile
  // opens it, when there is one. Returns false otherwise: error->code is
  // then 0 when there is none, else the failure, as for OpenFile, that
  // leaves it unknown.
  virtual bool SearchDirectory(std::string_view directory, std::string_view fileName,
                               std::string* path, FileError* error) = 0;

  // Looks for `fileName` in each of `directories` in turn, as
  // SearchDirectory does, until one holds it or a search fails. A
  // directory, or a path found, of `limit` bytes or more counts as holding
  // nothing, though it counts as asked. When found, *path is the path found;
  // when not, error->code is 0 when no directory holds the file, else the
  // failure that stopped the search. Searches each directory with
  // SearchDirectory, unless a system does the same with less work.
  virtual DirectoriesSearched SearchDirectories(const DirectoryList& directories,
                                                std::string_view fileName, std::size_t limit,
                                                std::string* path, FileError* error);

  // True when `path` names a directory.
  virtual bool IsDirectory(std::string_view path) = 0;

  // `path` as this system spells it, for messages and dependency files:
  // its separators, and the names of the entries it leads through.
  virtual std::string Resolve(std::string_view path) = 0;

  // Identifies the file `path` leads to, links followed; for a file that is
  // not there, by its directory and name, so that two paths that would make
  // one file are identified alike. `path` is taken as the system takes it,
  // not by the rules of Resolve. Returns false when neither the file nor
  // its directory is there.
  virtual bool IdentifyFile(std::string_view path, FileId* id) = 0;

  // `path` (a path as Resolve gives it) as a dependency file names it: the
  // file or directory it leads to, or, when there is none, the nearest
  // directory above it that is there, so that creating what is missing
  // changes a directory that is named. "." and empty components are left
  // out, and "dir/.." with them where dir is a directory, so that tools that
  // take those out of a path by its text alone (ninja) read the same file
  // as the system; past a symbolic link, the path goes on from where the
  // link leads. Components are separated by "/".
  virtual std::string DependencyPath(std::string_view path) = 0;

  // Writes each output to the file at its path, taken as the user wrote it:
  // never resolved by the rules of Resolve.
  //   - A path that leads to a file that is not a regular file, such as a
  //     device or a FIFO, is written in place.
  //   - A symbolic link is followed; the file it leads to is replaced and the
  //     link stays.
  //   - Otherwise the file is replaced whole: the output is written into a
  //     temporary file beside it, which is then renamed over it, keeping the
  //     permissions of the file replaced. No temporary file outlives the
  //     process when it is interrupted.
  // Every output is written before the first is put in place; then they are
  // put in place in the order given, with interruptions held off, and each
  // file's modification time is set once it is in place, so that none is
  // older than a directory it was renamed into.
  // Returns 0, or the errno value of the first failure with *failed set to
  // its output's index. A failure while writing leaves every file as it was
  // (but devices and FIFOs written to already); one while putting in place
  // leaves the outputs before it in place.
  virtual int WriteOutputs(std::span<const Output> outputs, std::size_t* failed) = 0;

 protected:
  // SearchDirectories with `searchOne(place, directory, path, error)`
  // searching the directory at `place` as SearchDirectory does: the order,
  // the limit and where to stop, for every system alike.
  template <typename SearchOne>
  static DirectoriesSearched SearchInTurn(std::span<const std::string> directories,
                                          std::size_t limit, std::string* path, FileError* error,
                                          SearchOne searchOne) {
    error->code = 0;
    DirectoriesSearched searched;
    for (const std::string& directory : directories) {
      const std::size_t place = searched.asked++;
      if (directory.size() >= limit) continue;
      if (searchOne(place, directory, path, error)) {
        if (path->size() < limit) {
          searched.found = true;
          break;
        }
      } else if (error->code != 0) {
        break;  // whether the file is there is not known
      }
    }
    return searched;
  }
};

}  // namespace m2order

#endif  // M2ORDER_OS_FILE_SYSTEM_H_
