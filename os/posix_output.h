// SPDX-License-Identifier: Apache-2.0
// The files the tool writes, on a POSIX system: FileSystem::WriteOutputs and
// FileSystem::IdentifyFile for PosixFileSystem.
#ifndef M2ORDER_OS_POSIX_OUTPUT_H_
#define M2ORDER_OS_POSIX_OUTPUT_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "os/file_system.h"

namespace m2order {

// How WritePosixOutputs makes its temporary files.
enum class Temporaries {
  // Unnamed (O_TMPFILE), linked in only once written, where the file system
  // allows: then even a process killed outright leaves none. Elsewhere as
  // kNamed.
  kUnnamedWherePossible,
  // Named beside the file they replace, removed when the process is
  // interrupted (SIGHUP, SIGINT, SIGTERM) meanwhile.
  kNamed,
};

// FileSystem::WriteOutputs. A temporary file that must have a name while it
// is renamed into place is given one while SIGHUP, SIGINT and SIGTERM are
// held off.
int WritePosixOutputs(std::span<const Output> outputs, Temporaries temporaries,
                      std::size_t* failed);

// FileSystem::IdentifyFile.
bool IdentifyPosixFile(std::string_view path, FileId* id);

}  // namespace m2order

#endif  // M2ORDER_OS_POSIX_OUTPUT_H_
