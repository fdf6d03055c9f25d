// The tool's one seam to the file system: opening a file, and searching one
// directory for one file name. Code above it runs on a PosixFileSystem in the
// program and on fakes in tests.
#ifndef M2ORDER_OS_FILE_SYSTEM_H_
#define M2ORDER_OS_FILE_SYSTEM_H_

#include <memory>
#include <string_view>

#include "os/byte_source.h"
#include "text/text.h"

namespace m2order {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the regular file at `path` for reading. Returns null when the file
  // does not exist, is not a regular file or cannot be opened; the reason is
  // not reported.
  virtual std::unique_ptr<ByteSource> OpenFile(std::string_view path) = 0;

  // Looks for a regular file named `fileName` in `directory` and nowhere
  // else. On success writes the file's path, by which OpenFile opens it, into
  // `path` (NUL-terminated, so at most path.capacity()-1 characters) and
  // returns true. Returns false otherwise; `path` is then unspecified.
  virtual bool SearchDirectory(std::string_view directory, std::string_view fileName,
                               TextRef path) = 0;
};

}  // namespace m2order

#endif  // M2ORDER_OS_FILE_SYSTEM_H_
