#include "driver/program.h"

#include <string_view>

#include "driver/modules.h"
#include "location/redirections.h"
#include "os/error.h"
#include "text/text.h"

namespace m2order {
namespace {

inline constexpr std::string_view kTableFullMessage = "Redirection table is full";

}  // namespace

bool ParseArgument(const std::vector<std::string>& arguments, std::string* baseDirectory,
                   std::string* name) {
  std::string joined;
  for (const std::string& argument : arguments) joined.append(argument).push_back(' ');
  // The whole argument is taken or none of it: a cut argument would name
  // another module.
  const std::string_view argument = Trim(joined);
  if (argument.size() > kNameLimit) return false;
  const std::size_t separator = argument.find_last_of("/\\");
  if (separator == std::string_view::npos) {
    baseDirectory->clear();
    *name = argument;
  } else {
    *baseDirectory = argument.substr(0, separator);
    *name = argument.substr(separator + 1);
  }
  return true;
}

int RunProgram(const std::vector<std::string>& arguments, FileSystem& fileSystem, LineSink& out,
               ErrorSink& errors) {
  std::string baseDirectory;
  std::string name;
  if (!ParseArgument(arguments, &baseDirectory, &name)) {
    errors.Report("the argument is longer than " + std::to_string(kNameLimit) + " characters");
    return kExitUsage;
  }
  // Without a directory in the argument, the program's folder is the current one.
  const std::string_view base = baseDirectory.empty() ? std::string_view(".") : baseDirectory;

  RedirectionTable redirections;
  const LoadResult loaded = LoadRedirections(base, fileSystem, &redirections);
  if (loaded.readError != 0) {
    errors.Report(loaded.path + ": " + ErrorText(loaded.readError));
    return kExitFailure;
  }
  if (loaded.tableFull) out.WriteLine(kTableFullMessage);
  if (loaded.tooLongLine != 0) {
    errors.Report("warning: " + loaded.path + ": line " + std::to_string(loaded.tooLongLine) +
                  " has " + std::to_string(kRedirectionLineLimit) +
                  " characters or more; the redirections from there on are not read");
  }
  Traversal traversal(redirections, fileSystem, out, errors);
  return traversal.Run(name) ? kExitOk : kExitFailure;
}

}  // namespace m2order
