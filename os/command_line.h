// The command line as one text.
#ifndef M2ORDER_OS_COMMAND_LINE_H_
#define M2ORDER_OS_COMMAND_LINE_H_

#include <string>

namespace m2order {

// The arguments after the program name, in order, each followed by one blank.
std::string JoinArguments(int argc, const char* const* argv);

}  // namespace m2order

#endif  // M2ORDER_OS_COMMAND_LINE_H_
