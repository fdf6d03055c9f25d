/*
 * Builds one text from the arguments, ending in a blank unless there are none.
 */
#include "os/command_line.h"

namespace m2order {

std::string JoinArguments(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    joined.append(argv[i]);
    joined.push_back(' ');
  }
  return joined;
}

}  // namespace m2order
