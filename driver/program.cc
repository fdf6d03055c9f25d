// SPDX-License-Identifier: Apache-2.0
#include "driver/program.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "driver/modules.h"
#include "driver/options.h"
#include "driver/output.h"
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

// The files the run read: the redirection file, when there was one, and
// every source.
std::vector<std::string> InputsOf(const Traversal& traversal, const LoadResult& loaded,
                                  const std::string& redirectionFile) {
  std::vector<std::string> inputs;
  if (!loaded.absent) inputs.push_back(redirectionFile);
  for (const ModuleIndex module : traversal.order()) {
    inputs.push_back(traversal.modules()[module].sourcePath);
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
               ErrorSink& errors) {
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
  if (!options.depfile.empty() && LeadToOneFile(fileSystem, options.outputFile, options.depfile)) {
    const std::string both = options.outputFile == options.depfile
                                 ? options.outputFile
                                 : options.outputFile + " and " + options.depfile;
    return UsageError("options '-o' and '--depfile' name the same file: " + both, errors);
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
  // The whole result is made before any of it is written: a run that fails
  // writes none.
  std::string text;
  if (loaded.tableFull) {
    // Callers of the plain order may look for this line; a graph would not
    // be one with it.
    if (options.format == OutputFormat::kDot) {
      errors.Report(std::string("warning: ") + std::string(kTableFullMessage));
    } else {
      text.append(kTableFullMessage).append(lineEnd);
    }
  }

  Traversal traversal(
      redirections, redirectionFile, fileSystem, errors,
      {.account = options.verbose, .importGraph = options.format == OutputFormat::kDot});
  if (traversal.Run(name) != TraversalEnd::kDone) {
    // The line that would have led the result is told where it is seen.
    if (!text.empty()) errors.Report(std::string("warning: ") + std::string(kTableFullMessage));
    return kExitFailure;
  }
  if (options.format == OutputFormat::kDot) {
    text += FormatDot(traversal, lineEnd);
  } else {
    text += FormatOrder(traversal, options.format == OutputFormat::kPaths, lineEnd);
  }
  if (options.outputFile.empty()) {
    out.Write(text);
    return kExitOk;
  }
  return WriteOutputFiles(options, text, traversal, loaded, redirectionFile, fileSystem, errors);
}

}  // namespace m2order
