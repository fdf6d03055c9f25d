// The program: the command line, start-up and the exit status.
#ifndef M2ORDER_DRIVER_PROGRAM_H_
#define M2ORDER_DRIVER_PROGRAM_H_

#include <string>
#include <vector>

#include "os/console.h"
#include "os/file_system.h"

namespace m2order {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a read or write error
inline constexpr int kExitUsage = 2;    // an argument the tool cannot hold

// Splits the arguments into the base directory and the starting module's
// name. The arguments are read as one text, each followed by one blank;
// blanks at both ends go, and the text is split at its last "/" or "\",
// which belongs to neither part. Without a separator the base directory is
// empty. Returns false, setting nothing, when the trimmed text is longer
// than kNameLimit characters.
bool ParseArgument(const std::vector<std::string>& arguments, std::string* baseDirectory,
                   std::string* name);

// Runs the tool on the arguments after the program's name: loads the
// redirection file and writes the starting module's initialisation order to
// `out`. Fatal errors and warnings go to `errors`. Returns the process's
// exit status.
int RunProgram(const std::vector<std::string>& arguments, FileSystem& fileSystem, LineSink& out,
               ErrorSink& errors);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_PROGRAM_H_
