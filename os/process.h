// SPDX-License-Identifier: Apache-2.0
// The tool's process on the system it runs on: how it starts, and the file
// system it sees.
#ifndef M2ORDER_OS_PROCESS_H_
#define M2ORDER_OS_PROCESS_H_

#include <string>
#include <vector>

#ifdef _WIN32
#include "os/win32_file_system.h"
#else
#include "os/posix_file_system.h"
#endif

namespace m2order {

#ifdef _WIN32
using NativeFileSystem = Win32FileSystem;
#else
using NativeFileSystem = PosixFileSystem;
#endif

// Readies the process for the tool and returns the arguments after the
// program's name, main's `argc` and `argv`.
//
// On Windows, standard output and standard error are put in binary mode, so
// that the bytes written reach them unchanged (in text mode, "\r\n" would
// become CR CR LF), and the arguments are read from the wide command line as
// UTF-8 (argv holds them in the ANSI code page, which may not hold them all).
// Elsewhere, the arguments are argv's bytes as given.
std::vector<std::string> StartProcess(int argc, char** argv);

}  // namespace m2order

#endif  // M2ORDER_OS_PROCESS_H_
