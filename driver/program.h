// SPDX-License-Identifier: Apache-2.0
// The program: the command line, start-up, the output and the exit status.
#ifndef M2ORDER_DRIVER_PROGRAM_H_
#define M2ORDER_DRIVER_PROGRAM_H_

#include <string>
#include <vector>

#include "os/console.h"
#include "os/file_system.h"

namespace m2order {

// Exit statuses.
inline constexpr int kExitOk = 0;
// A file could not be read or written, or the program's own source was not found.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;  // a command line the tool cannot use

// Runs the tool on the arguments after the program's name: reads the
// options, loads the redirection file and writes the program's
// initialisation order to `out` or to the files asked for, only when the
// whole run succeeds. Messages go to `errors`. Returns the process's exit
// status.
int RunProgram(const std::vector<std::string>& arguments, FileSystem& fileSystem, ByteSink& out,
               ErrorSink& errors);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_PROGRAM_H_
