// SPDX-License-Identifier: Apache-2.0
// The tool's one seam to the file system: opening a file, searching one
// directory for one file name, and replacing a file whole. Code above it
// runs on the system's own (NativeFileSystem, os/process.h) in the program
// and on fakes in tests.
#ifndef M2ORDER_OS_FILE_SYSTEM_H_
#define M2ORDER_OS_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <string_view>

#include "os/byte_source.h"

namespace m2order {

// A failure of the file system: why, and where.
struct FileError {
  int code = 0;      // the errno value; 0 when nothing failed
  std::string path;  // the file, or a directory on the way that could not be listed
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

  // True when `path` names a directory.
  virtual bool IsDirectory(std::string_view path) = 0;

  // `path` as this system spells it, for messages and dependency files:
  // its separators, and the names of the entries it leads through.
  virtual std::string Resolve(std::string_view path) = 0;

  // Makes the file at `path` hold `contents`, atomically: a reader sees the
  // old file or the new one, never a part. Returns 0, or the errno value of
  // the failure, in which case the old file is untouched.
  virtual int WriteAtomically(std::string_view path, std::string_view contents) = 0;
};

}  // namespace m2order

#endif  // M2ORDER_OS_FILE_SYSTEM_H_
