// SPDX-License-Identifier: Apache-2.0
// The file system of a Windows machine, resolved as
// os/resolving_file_system.h says:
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
// Files are identified by their volume serial number and file ID; one that
// is not there by its name as written.
//
// WriteOutputs replaces a file that is there under its own name, as the
// system spells it. The temporary file is the first of <file>.<process
// number>-0.tmp, -1.tmp, ... not there yet, marked to be deleted when the
// tool lets go of it, also when the process ends before it is moved over
// the file (MoveFileExW, replacing). While the outputs are put in place,
// Ctrl+C and Ctrl+Break are ignored.
#ifndef M2ORDER_OS_WIN32_FILE_SYSTEM_H_
#define M2ORDER_OS_WIN32_FILE_SYSTEM_H_

#include "os/resolving_file_system.h"

namespace m2order {

// Failures are told as errno values from Win32Error.
class Win32FileSystem final : public ResolvingFileSystem {
 public:
  Win32FileSystem();
};

}  // namespace m2order

#endif  // M2ORDER_OS_WIN32_FILE_SYSTEM_H_
