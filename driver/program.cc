// SPDX-License-Identifier: Apache-2.0
#include "driver/program.h"

#include <string_view>
#include <unordered_set>

#include "driver/json_output.h"
#include "driver/modules.h"
#include "driver/options.h"
#include "driver/output.h"
#include "driver/why.h"
#include "location/redirections.h"
#include "os/error.h"
#include "text/text.h"

#ifndef M2ORDER_VERSION
#error "the build defines M2ORDER_VERSION"
#endif

namespace m2order {
namespace {

constexpr std::string_view kTableFullMessage = "Redirection table is full";
constexpr std::string_view kTryHelp = "Try 'm2order --help'.";

bool EndsWithSourceExtension(std::string_view name) {
  constexpr std::string_view kExtension = ".MOD";
  if (name.size() < kExtension.size()) return false;
  const std::string_view end = name.substr(name.size() - kExtension.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char c = end[i] >= 'a' && end[i] <= 'z' ? static_cast<char>(end[i] - 'a' + 'A') : end[i];
    if (c != kExtension[i]) return false;
  }
  return true;
}

// Tells, for -v, what the redirection file gave.
void TellRedirections(const LoadResult& loaded, const RedirectionTable& table,
                      const std::string& file, std::string_view base, FileSystem& fileSystem,
                      ErrorSink& errors) {
  if (loaded.absent) {
    errors.Report("no redirection file " + file + ": every source is looked for in " +
                  fileSystem.Resolve(base));
    return;
  }
  errors.Report("read " + std::to_string(table.size()) + " redirections from " + file);
  const std::string at = file + ":";
  if (loaded.byteOrderMark) {
    errors.Report(at +
                  "1: the file starts with a UTF-8 byte-order mark, which becomes part of "
                  "the first pattern; save it without one");
  }
  for (const std::uint32_t line : loaded.linesWithoutEquals) {
    errors.Report(at + std::to_string(line) + ": no \"=\" in the line; skipped");
  }
  if (loaded.emptyLine != 0) {
    errors.Report(
        at + std::to_string(loaded.emptyLine) + ": an empty line ends the redirections; " +
        std::to_string(loaded.linesAfterEmptyLine) + " non-empty lines after it are not read");
  }
  if (loaded.tableFull) {
    errors.Report(at + std::to_string(table.line(table.size() - 1)) + ": the table is full with " +
                  std::to_string(kRedirections) + " redirections; what follows is not read");
  }
  std::unordered_set<std::string> told;
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (const std::string& directory : table.directories(i)) {
      if (!told.insert(directory).second || fileSystem.IsDirectory(directory)) continue;
      errors.Report(at + std::to_string(table.line(i)) + ": no directory " +
                    fileSystem.Resolve(directory));
    }
  }
}

// Writes `text` to FILE, reporting a failure.
bool WriteFile(FileSystem& fileSystem, const std::string& file, std::string_view text,
               ErrorSink& errors) {
  const int error = fileSystem.WriteAtomically(file, text);
  if (error == 0) return true;
  errors.Report("cannot write " + file + ": " + ErrorText(error));
  return false;
}

int UsageError(const std::string& message, ErrorSink& errors) {
  errors.Report(message);
  errors.Hint(kTryHelp);
  return kExitUsage;
}

}  // namespace

bool ParseArgument(const std::vector<std::string>& words, std::string* baseDirectory,
                   std::string* name) {
  std::string joined;
  for (const std::string& word : words) joined.append(word).push_back(' ');
  // The whole argument is taken or none of it: a cut argument would name
  // another module.
  const std::string_view argument = Trim(joined);
  if (argument.size() > kNameLimit) return false;
  const std::size_t separator = argument.find_last_of("/\\");
  std::string_view module = argument;
  if (separator == std::string_view::npos) {
    baseDirectory->clear();
  } else {
    *baseDirectory = argument.substr(0, separator);
    module = argument.substr(separator + 1);
  }
  // A Modula-2 identifier holds no ".": Prog.MOD can only mean Prog.
  if (EndsWithSourceExtension(module)) module.remove_suffix(kSourceExtension.size());
  *name = module;
  return true;
}

int RunProgram(const std::vector<std::string>& arguments, FileSystem& fileSystem, ByteSink& out,
               ErrorSink& messages) {
  // The warnings are kept for --json.
  WarningLog errors(messages);
  Options options;
  std::string error;
  if (!ParseOptions(arguments, &options, &error)) return UsageError(error, errors);
  if (options.help) {
    out.Write(HelpText());
    return kExitOk;
  }
  if (options.version) {
    out.Write("m2order " M2ORDER_VERSION "\n");
    return kExitOk;
  }

  std::string baseDirectory;
  std::string name;
  if (!ParseArgument(options.words, &baseDirectory, &name)) {
    errors.Report("the argument is longer than " + std::to_string(kNameLimit) + " characters");
    return kExitUsage;
  }
  if (name.empty()) {
    errors.Report("no program module named");
    errors.Hint(kUsage);
    errors.Hint(kTryHelp);
    return kExitUsage;
  }
  // Without a directory in the argument, the program's folder is the current one.
  const std::string_view base = baseDirectory.empty() ? std::string_view(".") : baseDirectory;

  RedirectionTable redirections;
  const LoadResult loaded = LoadRedirections(base, fileSystem, options.verbose, &redirections);
  const std::string redirectionFile = fileSystem.Resolve(loaded.path);
  if (loaded.openError != 0 || loaded.readError != 0) {
    errors.Report(redirectionFile + ": " +
                  ErrorText(loaded.openError != 0 ? loaded.openError : loaded.readError));
    return kExitFailure;
  }
  if (loaded.tooLongLine != 0) {
    errors.Report("warning: " + redirectionFile + ": line " + std::to_string(loaded.tooLongLine) +
                  " has " + std::to_string(kRedirectionLineLimit) +
                  " characters or more; the redirections from there on are not read");
  }
  if (options.verbose) {
    TellRedirections(loaded, redirections, redirectionFile, base, fileSystem, errors);
  }

  const std::string_view lineEnd = options.lfLineEnds ? "\n" : "\r\n";
  std::string text;
  const bool plainOrder =
      options.format == OutputFormat::kOrder || options.format == OutputFormat::kPaths;
  if (loaded.tableFull) {
    // Callers of the plain order may look for this line; a graph, a JSON
    // document or a chain of imports would not be one with it.
    if (!plainOrder) {
      errors.Report(std::string("warning: ") + std::string(kTableFullMessage));
    } else {
      text.append(kTableFullMessage).append(lineEnd);
    }
  }

  const bool json = options.format == OutputFormat::kJson;
  Traversal traversal(redirections, redirectionFile, fileSystem, errors,
                      {.account = options.verbose,
                       .importGraph = options.format == OutputFormat::kDot || json,
                       .importLists = json});
  bool succeeded = traversal.Run(name) == TraversalEnd::kDone;
  if (plainOrder) {
    text += FormatOrder(traversal, options.format == OutputFormat::kPaths, lineEnd);
  } else if (succeeded && options.format == OutputFormat::kDot) {
    text +=
        FormatDot(traversal, {.reduce = options.reduce, .noMissing = options.noMissing}, lineEnd);
  } else if (succeeded && json) {
    const std::string folder = fileSystem.Resolve(base);
    const RunFacts facts = {.program = name,
                            .folder = folder,
                            .redirectionFile = redirectionFile,
                            .redirectionFileAbsent = loaded.absent,
                            .redirections = redirections,
                            .warnings = errors.warnings()};
    text += FormatJson(traversal, facts, fileSystem, lineEnd);
  } else if (succeeded) {
    succeeded = FormatWhy(traversal, options.whyModule, lineEnd, &text, errors);
  }
  if (!succeeded) {
    // What was found before the failure still goes to standard output, as
    // it always has; a file asked for is left as it was.
    if (options.outputFile.empty()) out.Write(text);
    return kExitFailure;
  }
  if (options.outputFile.empty()) {
    out.Write(text);
    return kExitOk;
  }

  if (!options.depfile.empty()) {
    std::vector<std::string> prerequisites;
    if (!loaded.absent) prerequisites.push_back(redirectionFile);
    for (const ModuleIndex module : traversal.order()) {
      prerequisites.push_back(fileSystem.Resolve(traversal.modules()[module].sourcePath));
    }
    for (const std::string& directory : traversal.searchedInVain()) {
      prerequisites.push_back(fileSystem.Resolve(directory));
    }
    std::string rule;
    std::string bad;
    if (!FormatDepfile(options.outputFile, prerequisites, &rule, &bad)) {
      errors.Report("cannot write " + options.depfile + ": the path " + bad +
                    " holds a line end, which a dependency file cannot");
      return kExitFailure;
    }
    // The result goes last, so that it is never newer than its dependency file.
    if (!WriteFile(fileSystem, options.depfile, rule, errors)) return kExitFailure;
  }
  return WriteFile(fileSystem, options.outputFile, text, errors) ? kExitOk : kExitFailure;
}

}  // namespace m2order
