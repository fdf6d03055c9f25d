// SPDX-License-Identifier: Apache-2.0
#include "os/process.h"

namespace m2order {

// Copies the arguments after the program's name; none when argc is 0.
std::vector<std::string> StartProcess(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace m2order
