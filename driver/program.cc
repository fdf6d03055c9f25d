// SPDX-License-Identifier: Apache-2.0
#include "driver/program.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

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

int UsageError(const std::string& message, ErrorSink& errors) {
  errors.Report(message);
  errors.Hint(kTryHelp);
  return kExitUsage;
}

// True when the paths `a` and `b` lead to one file, or would make one.
bool LeadToOneFile(FileSystem& fileSystem, const std::string& a, const std::string& b) {
  if (a == b) return true;
  FileId first;
  FileId second;
  return fileSystem.IdentifyFile(a, &first) && fileSystem.IdentifyFile(b, &second) &&
         first == second;
}

// `path` with its control characters written as C writes them, so that a
// message stays one line.
std::string Printable(std::string_view path) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown;
}

// The files the run read: the redirection file, when there was one, every
// source, and every definition module.
std::vector<std::string> InputsOf(const Traversal& traversal, const LoadResult& loaded,
                                  const std::string& redirectionFile) {
  std::vector<std::string> inputs;
  if (!loaded.absent) inputs.push_back(redirectionFile);
  for (const ModuleIndex module : traversal.order()) {
    const ModuleEntry& entry = traversal.modules()[module];
    inputs.push_back(entry.sourcePath);
    if (!entry.definitionPath.empty()) inputs.push_back(entry.definitionPath);
  }
  return inputs;
}

// Reports, and returns true, when one of `outputs` is one of `inputs`, as
// the system tells files apart: writing it would destroy what was read.
bool OutputIsInput(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                   FileSystem& fileSystem, ErrorSink& errors) {
  std::vector<FileId> outputIds(outputs.size());
  bool anyThere = false;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    anyThere |= fileSystem.IdentifyFile(outputs[i], &outputIds[i]) && outputIds[i].exists();
  }
  if (!anyThere) return false;
  for (const std::string& input : inputs) {
    FileId inputId;
    if (!fileSystem.IdentifyFile(input, &inputId)) continue;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (outputIds[i].exists() && outputIds[i] == inputId) {
        errors.Report("cannot write " + outputs[i] + ": it is " + input + ", which this run reads");
        return true;
      }
    }
  }
  return false;
}

// Sets *rule to the dependency file for `target`: it depends on `inputs`
// and on the directories searched in vain, each named once as the file
// system names it for a dependency file. Reports a path that cannot be
// written there, and returns false.
bool DependencyRule(const std::string& target, const std::vector<std::string>& inputs,
                    const std::vector<std::string>& searchedInVain, FileSystem& fileSystem,
                    const std::string& depfile, std::string* rule, ErrorSink& errors) {
  std::vector<Prerequisite> prerequisites;
  std::unordered_set<std::string> named;
  const auto add = [&](std::string_view path, bool directory) {
    std::string name = fileSystem.DependencyPath(path);
    if (named.insert(name).second) prerequisites.push_back({std::move(name), directory});
  };
  for (const std::string& input : inputs) add(input, false);
  for (const std::string& directory : searchedInVain) add(fileSystem.Resolve(directory), true);
  UnwritablePath unwritable;
  if (FormatDepfile(target, prerequisites, rule, &unwritable)) return true;
  errors.Report("cannot write " + depfile + ": the path " + Printable(unwritable.path) + " " +
                unwritable.reason + ", which make and ninja cannot both read in a dependency file");
  return false;
}

// Appends to *text the result in the form `options` ask for. Returns false,
// and reports why, when there is none to give.
bool FormatResult(const Options& options, Traversal& traversal, const RunFacts& facts,
                  FileSystem& fileSystem, std::string_view lineEnd, std::string* text,
                  ErrorSink& errors) {
  switch (options.format) {
    case OutputFormat::kOrder:
    case OutputFormat::kPaths:
      *text += FormatOrder(traversal, options.format == OutputFormat::kPaths, lineEnd);
      return true;
    case OutputFormat::kDot:
      *text +=
          FormatDot(traversal, {.reduce = options.reduce, .noMissing = options.noMissing}, lineEnd);
      return true;
    case OutputFormat::kJson:
      *text += FormatJson(traversal, facts, fileSystem, lineEnd);
      return true;
    case OutputFormat::kWhy:
      return FormatWhy(traversal, options.whyModule, lineEnd, text, errors);
  }
  return false;
}

// Writes the result to the file -o names, and the dependency file with it
// when one is asked for: both or, as far as the system allows, neither.
int WriteOutputFiles(const Options& options, std::string_view text, const Traversal& traversal,
                     const LoadResult& loaded, const std::string& redirectionFile,
                     FileSystem& fileSystem, ErrorSink& errors) {
  const std::vector<std::string> inputs = InputsOf(traversal, loaded, redirectionFile);
  std::vector<std::string> outputPaths = {options.outputFile};
  if (!options.depfile.empty()) outputPaths.push_back(options.depfile);
  if (OutputIsInput(outputPaths, inputs, fileSystem, errors)) return kExitFailure;

  std::vector<Output> outputs;
  std::string rule;
  if (!options.depfile.empty()) {
    if (!DependencyRule(options.outputFile, inputs, traversal.searchedInVain(), fileSystem,
                        options.depfile, &rule, errors)) {
      return kExitFailure;
    }
    outputs.push_back({options.depfile, rule});
  }
  // The result goes in place last, so that it is older neither than its
  // dependency file nor than a directory that file was renamed into.
  outputs.push_back({options.outputFile, text});
  std::size_t failed = 0;
  const int error = fileSystem.WriteOutputs(outputs, &failed);
  if (error == 0) return kExitOk;
  errors.Report("cannot write " + std::string(outputs[failed].path) + ": " + ErrorText(error));
  return kExitFailure;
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
  if (!options.depfile.empty() && LeadToOneFile(fileSystem, options.outputFile, options.depfile)) {
    const std::string both = options.outputFile == options.depfile
                                 ? options.outputFile
                                 : options.outputFile + " and " + options.depfile;
    return UsageError("options '-o' and '--depfile' name the same file: " + both, errors);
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
  // The whole result is made before any of it is written: a run that fails
  // writes none.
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
  const std::string folder = fileSystem.Resolve(base);
  const RunFacts facts = {.program = name,
                          .folder = folder,
                          .redirectionFile = redirectionFile,
                          .redirectionFileAbsent = loaded.absent,
                          .redirections = redirections,
                          .warnings = errors.warnings()};
  const TraversalEnd end = traversal.Run(name);
  if (end == TraversalEnd::kProgramNotFound) {
    HintAtFolder(options.words, fileSystem, errors);
    HintAtOptionsAfterTheName(options.words, errors);
  }
  if (end != TraversalEnd::kDone ||
      !FormatResult(options, traversal, facts, fileSystem, lineEnd, &text, errors)) {
    // The line that would have led the result is told where it is seen.
    if (loaded.tableFull && plainOrder) {
      errors.Report(std::string("warning: ") + std::string(kTableFullMessage));
    }
    return kExitFailure;
  }
  if (options.outputFile.empty()) {
    out.Write(text);
    return kExitOk;
  }
  return WriteOutputFiles(options, text, traversal, loaded, redirectionFile, fileSystem, errors);
}

}  // namespace m2order
