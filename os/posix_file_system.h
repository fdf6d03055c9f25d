// The file system of the machine the tool runs on, made to behave like the
// one the users' source trees were written for:
//   - "\" and "/" both separate path components ("\" becomes "/");
//   - letter case is kept but ignored: each component is first taken exactly
//     as written; when its directory holds no entry of exactly that name, an
//     entry whose name is equal with ASCII letters folded is used, the first
//     in byte order when several are;
//   - relative paths are relative to the process's current directory.
// Directory listings are read once and kept for the rest of the run: the
// tree is not expected to change while the tool runs.
#ifndef M2ORDER_OS_POSIX_FILE_SYSTEM_H_
#define M2ORDER_OS_POSIX_FILE_SYSTEM_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "os/file_system.h"

namespace m2order {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;

  // Opens `path`, resolved as above, when it names a regular file (links
  // followed). FIFOs, devices and directories are refused without blocking.
  std::unique_ptr<ByteSource> OpenFile(std::string_view path) override;

  // Resolves `directory` + "/" + `fileName` as above; found when the result
  // names a regular file (links followed) and fits in path.capacity()-1
  // characters. The path written is the resolved one.
  bool SearchDirectory(std::string_view directory, std::string_view fileName,
                       TextRef path) override;

  // The path `path` resolves to by the rules above, whether or not it exists.
  std::string Resolve(std::string_view path);

 private:
  struct Listing;
  struct Resolution;

  // Resolve, also telling what the listings say about the last component.
  Resolution ResolveEntry(std::string_view path);

  // The listing of `directory` (a resolved path), read on first use; null
  // when the directory cannot be read.
  const Listing* ListDirectory(const std::string& directory);

  std::map<std::string, std::unique_ptr<Listing>, std::less<>> listings_;
};

}  // namespace m2order

#endif  // M2ORDER_OS_POSIX_FILE_SYSTEM_H_
