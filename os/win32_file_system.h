// SPDX-License-Identifier: Apache-2.0
// The file system of a Windows machine, made to behave like the one the
// users' source trees were written for by the rules of os/path_resolver.h,
// as on other systems:
//   - "\" and "/" both separate ("/" becomes "\").
//   - Letter case is kept but ignored. Windows ignores it too, but folds more
//     than the 52 ASCII letters; here, as elsewhere, only they fold, and the
//     exact spelling comes first: names are matched against directory
//     listings, not left to the system.
//   - A root is taken as written: "C:\", "\" (the current drive's), "C:"
//     (the current directory of drive C), "\\server\share\", and the
//     "\\?\" and "\\.\" forms.
//   - Only regular files count: a directory of the name, or a device such
//     as NUL or CON, is passed over. A reparse point (symbolic link,
//     junction, cloud file) is followed as the system follows it, and counts
//     when what it leads to is a regular file.
//   - Paths are UTF-8, and UTF-16 at the Win32 API; a component that is not
//     UTF-8 is read in the OEM code page (see os/win32_text.h). Paths too
//     long for the plain Win32 forms are handed over in the "\\?\" form.
// Listings are kept for the run.
#ifndef M2ORDER_OS_WIN32_FILE_SYSTEM_H_
#define M2ORDER_OS_WIN32_FILE_SYSTEM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "os/file_system.h"
#include "os/path_resolver.h"

namespace m2order {

class Win32FileSystem : public FileSystem {
 public:
  Win32FileSystem();
  ~Win32FileSystem() override;

  // Opens `path`, resolved as above, when it names a regular file.
  // error->code is an errno value from Win32Error on a failure.
  std::unique_ptr<ByteSource> OpenFile(std::string_view path, FileError* error) override;

  // Resolves `directory` + "\" + `fileName` as above; found when the result
  // names a regular file. The path given is the resolved one, in UTF-8.
  bool SearchDirectory(std::string_view directory, std::string_view fileName, std::string* path,
                       FileError* error) override;

  // Resolved as above, whether or not it exists: a directory whose name
  // differs in letters beyond ASCII is not the one meant.
  bool IsDirectory(std::string_view path) override;

  // The path `path` resolves to by the rules above, whether or not it
  // exists, in UTF-8.
  std::string Resolve(std::string_view path) override;

  // Writes a temporary file beside `path`, the first of `path`.<process
  // number>-0.tmp, -1.tmp, ... not there yet, and moves it over `path`
  // (MoveFileExW, replacing); the temporary file is removed when anything
  // fails.
  int WriteAtomically(std::string_view path, std::string_view contents) override;

 private:
  // Lists directories with FindFirstFileExW and FindNextFileW, and asks for
  // an entry with GetFileAttributesW (which, unlike the listings, takes
  // every letter the system folds as equal).
  class Platform : public PathResolver::Platform {
   public:
    std::size_t RootLength(std::string_view path) const override;
    std::string SpellRoot(std::string_view root) const override;
    bool ListDirectory(const std::string& directory, PathResolver::Entries& entries,
                       int* error) override;
    bool HasEntry(const std::string& path) override;
  };

  Platform platform_;
  PathResolver resolver_{platform_, '\\'};
};

}  // namespace m2order

#endif  // M2ORDER_OS_WIN32_FILE_SYSTEM_H_
