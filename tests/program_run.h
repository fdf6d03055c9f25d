// SPDX-License-Identifier: Apache-2.0
// Runs of the program on a file system in memory, for tests.
#ifndef M2ORDER_TESTS_PROGRAM_RUN_H_
#define M2ORDER_TESTS_PROGRAM_RUN_H_

#include <string>
#include <vector>

#include "driver/program.h"
#include "os/file_system.h"
#include "tests/sinks.h"

namespace m2order::test {

// What one run of the program gave.
struct ProgramResult {
  std::string out;
  std::vector<std::string> errors;
  int status = -1;
};

inline ProgramResult RunProgramOn(FileSystem& fileSystem,
                                  const std::vector<std::string>& arguments) {
  StringSink out;
  CollectErrors errors;
  ProgramResult result;
  result.status = RunProgram(arguments, fileSystem, out, errors);
  result.out = out.text;
  result.errors = errors.messages;
  return result;
}

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_PROGRAM_RUN_H_
