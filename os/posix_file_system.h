// SPDX-License-Identifier: Apache-2.0
// The file system of a POSIX machine, resolved as os/resolving_file_system.h
// says: "\" in a path becomes "/". A path leads to a regular file when it
// does with links followed; FIFOs, devices and directories are refused
// without blocking.
#ifndef M2ORDER_OS_POSIX_FILE_SYSTEM_H_
#define M2ORDER_OS_POSIX_FILE_SYSTEM_H_

#include "os/posix_output.h"
#include "os/resolving_file_system.h"

namespace m2order {

class PosixFileSystem final : public ResolvingFileSystem {
 public:
  // `temporaries`: how WriteOutputs makes its temporary files; see
  // os/posix_output.h. Files are identified by their device and inode.
  explicit PosixFileSystem(Temporaries temporaries = Temporaries::kUnnamedWherePossible);
};

}  // namespace m2order

#endif  // M2ORDER_OS_POSIX_FILE_SYSTEM_H_
