#include "driver/program.h"

#include <memory>
#include <string>

#include "driver/modules.h"
#include "driver/run.h"
#include "location/redirections.h"
#include "os/error.h"

namespace m2order {

bool ParseArgument(std::string_view commandLine, TextRef baseDirectory, TextRef name) {
  // The whole argument is taken or none of it: a cut argument would name
  // another module.
  const std::string_view argument = TrimmedView(commandLine);
  if (argument.size() > kName) return false;
  baseDirectory.Clear();
  const std::size_t separator = argument.find_last_of("/\\");
  if (separator == std::string_view::npos) {
    name.Assign(argument);
  } else {
    baseDirectory.Assign(argument.substr(0, separator));
    name.Assign(argument.substr(separator + 1));
  }
  return true;
}

int RunProgram(std::string_view commandLine, FileSystem& fileSystem, LineSink& out,
               ErrorSink& errors) {
  auto run = std::make_unique<Run>(fileSystem, out, errors);
  Text<kName> name;
  if (!ParseArgument(commandLine, run->baseDirectory.ref(), name.ref())) {
    errors.Report("the argument is longer than " + std::to_string(kName) + " characters");
    return kExitUsage;
  }
  run->modules.entries[0].name.Assign(name.view());
  if (run->baseDirectory.empty()) run->baseDirectory.Assign(".");

  const LoadResult loaded =
      LoadRedirections(run->redirections, run->baseDirectory.view(), fileSystem, out);
  if (loaded.readFailed) {
    errors.Report(loaded.path + ": " + ErrorText(loaded.readError));
    return kExitFailure;
  }
  if (loaded.tooLongLine != 0) {
    errors.Report("warning: " + loaded.path + ": line " + std::to_string(loaded.tooLongLine) +
                  " has " + std::to_string(kRedirectionLine) +
                  " characters or more; the redirections from there on are not read");
  }
  return RunTraversal(*run) ? kExitOk : kExitFailure;
}

}  // namespace m2order
