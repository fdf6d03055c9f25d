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
// What separates the program's folder from its name, on every system.
constexpr std::string_view kSeparators = "/\\";

// `count` and the words for it: "1 line", "2 lines".
std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The words that name the program, read as one text: each followed by one
// blank, the blanks at both ends gone.
std::string JoinedArgument(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined.append(word).push_back(' ');
  return std::string(Trim(joined));
}

// When the words name a folder, tells that, and how a program in it is named.
void HintAtFolder(const std::vector<std::string>& words, FileSystem& fileSystem,
                  ErrorSink& errors) {
  const std::string argument = JoinedArgument(words);
  const std::size_t end = argument.find_last_not_of(kSeparators);
  // An argument made of separators only names no folder: a program after
  // a leading one is looked for in the current folder.
  if (end == std::string::npos || !fileSystem.IsDirectory(argument)) return;
  const std::size_t last = argument.find_last_of(kSeparators);
  const char separator = last == std::string::npos ? '/' : argument[last];
  errors.Report(argument + " is a folder: name a program in it as " + argument.substr(0, end + 1) +
                separator + "PROGRAM");
}

// When a word after the first looks like an option, tells that options go
// first: after the program's name they are part of it.
void HintAtOptionsAfterTheName(const std::vector<std::string>& words, ErrorSink& errors) {
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i].size() < 2 || words[i][0] != '-') continue;
    errors.Report("options go before the program name; '" + words[i] + "' was read as part of it");
    return;
  }
}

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

// Warns of what was not read of the redirection file `file`, or not read
// as written.
void WarnOfShortReading(const LoadResult& loaded, const std::string& file, ErrorSink& errors) {
  const std::string at = "warning: " + file + ":";
  if (loaded.byteOrderMark) {
    errors.Report(at +
                  "1: the file starts with a UTF-8 byte-order mark, which becomes part of "
                  "the first pattern; save it without one");
  }
  if (loaded.linesWithoutEquals == 1) {
    errors.Report(at + std::to_string(loaded.firstLineWithoutEquals) +
                  ": the line holds no \"=\" and is skipped");
  } else if (loaded.linesWithoutEquals > 1) {
    errors.Report(at + std::to_string(loaded.firstLineWithoutEquals) + ": " +
                  std::to_string(loaded.linesWithoutEquals) +
                  " lines hold no \"=\" and are skipped, this one the first");
  }
  if (loaded.rulesAfterEmptyLine != 0) {
    errors.Report(at + std::to_string(loaded.emptyLine) +
                  ": an empty line ends the redirections here; the " +
                  Counted(loaded.rulesAfterEmptyLine, "rule after it is", "rules after it are") +
                  " not read");
  }
  if (loaded.tooLongLine != 0) {
    errors.Report("warning: " + file + ": line " + std::to_string(loaded.tooLongLine) + " has " +
                  std::to_string(kRedirectionLineLimit) +
                  " characters or more; the redirections from there on are not read");
  }
}

// Why a file name may match no line of the redirection file that the user
// sees there, joined by "; "; empty when it was read whole and as written.
std::string ReadShortReasons(const LoadResult& loaded) {
  std::string reasons;
  const auto add = [&reasons](const std::string& reason) {
    if (!reasons.empty()) reasons += "; ";
    reasons += reason;
  };
  if (loaded.byteOrderMark) add("line 1 starts with a byte-order mark");
  if (loaded.linesWithoutEquals != 0) {
    add(Counted(loaded.linesWithoutEquals, "line without \"=\" is", "lines without \"=\" are") +
        " skipped, from line " + std::to_string(loaded.firstLineWithoutEquals));
  }
  if (loaded.rulesAfterEmptyLine != 0) {
    add("the empty line " + std::to_string(loaded.emptyLine) + " ends the reading, with " +
        Counted(loaded.rulesAfterEmptyLine, "rule", "rules") + " after it");
  }
  if (loaded.tooLongLine != 0) {
    add("line " + std::to_string(loaded.tooLongLine) + " is too long and ends the reading");
  }
  if (loaded.tableFull) {
    add("the table is full with " + std::to_string(kRedirections) +
        " rules, and the lines after them are not read");
  }
  return reasons;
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
  errors.Report("read " + Counted(table.size(), "redirection", "redirections") + " from " + file);
  const std::string at = file + ":";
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
  const std::string joined = JoinedArgument(words);
  // The whole argument is taken or none of it: a cut argument would name
  // another module.
  const std::string_view argument = joined;
  if (argument.size() > kNameLimit) return false;
  const std::size_t separator = argument.find_last_of(kSeparators);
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
    const std::string joined = options.words.size() == 1
                                   ? ""
                                   : ", " + std::to_string(options.words.size()) + " words joined,";
    errors.Report("the program name" + joined + " is longer than " + std::to_string(kNameLimit) +
                  " characters");
    return kExitUsage;
  }
  if (name.empty()) {
    errors.Report("no program module named");
    HintAtFolder(options.words, fileSystem, errors);
    errors.Hint(kUsage);
    errors.Hint(kTryHelp);
    return kExitUsage;
  }
  // Without a directory in the argument, the program's folder is the current one.
  const std::string_view base = baseDirectory.empty() ? std::string_view(".") : baseDirectory;

  RedirectionTable redirections;
  const LoadResult loaded = LoadRedirections(base, fileSystem, &redirections);
  const std::string redirectionFile = fileSystem.Resolve(loaded.path);
  if (loaded.openError.code != 0) {
    errors.Report(loaded.openError.path + ": " + ErrorText(loaded.openError.code));
    return kExitFailure;
  }
  if (loaded.readError != 0) {
    errors.Report(redirectionFile + ": " + ErrorText(loaded.readError));
    return kExitFailure;
  }
  WarnOfShortReading(loaded, redirectionFile, errors);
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
  Traversal traversal(redirections, redirectionFile, ReadShortReasons(loaded), fileSystem, errors,
                      {.account = options.verbose,
                       .importGraph = options.format == OutputFormat::kDot || json,
                       .importLists = json,
                       .forms = {.aliases = options.aliases},
                       .definitions = options.definitions});
  const TraversalEnd end = traversal.Run(name);
  if (end == TraversalEnd::kProgramNotFound) {
    HintAtFolder(options.words, fileSystem, errors);
    HintAtOptionsAfterTheName(options.words, errors);
  }
  bool succeeded = end == TraversalEnd::kDone;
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
      const ModuleEntry& entry = traversal.modules()[module];
      prerequisites.push_back(fileSystem.Resolve(entry.sourcePath));
      if (!entry.definitionPath.empty()) {
        prerequisites.push_back(fileSystem.Resolve(entry.definitionPath));
      }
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
