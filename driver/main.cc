// SPDX-License-Identifier: Apache-2.0
// m2order: prints the modules of a Modula-2 program in initialisation order.
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "driver/program.h"
#include "os/console.h"
#include "os/error.h"
#include "os/process.h"

// Runs the program with its result going to standard output and its messages to standard error,
// and turns memory exhaustion into a failure status.
int main(int argc, char** argv) {
  m2order::StderrSink errors;
  try {
    m2order::FdSink out(STDOUT_FILENO);
    m2order::NativeFileSystem fileSystem;
    const std::vector<std::string> arguments = m2order::StartProcess(argc, argv);
    const int status = m2order::RunProgram(arguments, fileSystem, out, errors);
    // Checked even after a successful run, since a write error would otherwise leave the caller
    // with status 0 and incomplete output.
    if (!out.Flush()) {
      errors.Report("cannot write standard output: " + m2order::ErrorText(out.error()));
      return m2order::kExitFailure;
    }
    return status;
  } catch (const std::bad_alloc&) {
    errors.Report("out of memory");
    return m2order::kExitFailure;
  }
}
