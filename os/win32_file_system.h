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
// Listings are kept for the run. The files the tool writes are named as the
// user wrote them, and handed to the system as they are.
#ifndef M2ORDER_OS_WIN32_FILE_SYSTEM_H_
#define M2ORDER_OS_WIN32_FILE_SYSTEM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "os/dependency_path.h"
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

  // Identifies a file by its volume serial number and file ID; one that is
  // not there by its name as written.
  bool IdentifyFile(std::string_view path, FileId* id) override;

  std::string DependencyPath(std::string_view path) override;

  // A file that is there is replaced under its own name, as the system
  // spells it. The temporary file is the first of <file>.<process
  // number>-0.tmp, -1.tmp, ... not there yet, marked to be deleted when the
  // tool lets go of it, also when the process ends before it is moved over
  // the file (MoveFileExW, replacing). While the outputs are put in place,
  // Ctrl+C and Ctrl+Break are ignored.
  int WriteOutputs(std::span<const Output> outputs, std::size_t* failed) override;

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

  // Asks GetFileAttributesW and GetFinalPathNameByHandleW.
  class PathKinds : public DependencyPaths::Platform {
   public:
    explicit PathKinds(const Win32FileSystem::Platform& platform) : platform_(platform) {}
    bool IsSeparator(char c) const override { return c == '/' || c == '\\'; }
    std::size_t RootLength(std::string_view path) const override {
      return platform_.RootLength(path);
    }
    std::string SpellRoot(std::string_view root) const override;
    PathKind KindOf(const std::string& path) override;
    bool RealPath(const std::string& path, std::string* real) override;

   private:
    const Win32FileSystem::Platform& platform_;
  };

  Platform platform_;
  PathResolver resolver_{platform_, '\\'};
  PathKinds pathKinds_{platform_};
  DependencyPaths dependencyPaths_{pathKinds_, '\\'};
};

}  // namespace m2order

#endif  // M2ORDER_OS_WIN32_FILE_SYSTEM_H_
