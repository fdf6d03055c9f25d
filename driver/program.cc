// SPDX-License-Identifier: Apache-2.0
#include "driver/program.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/account.h"
#include "driver/json_output.h"
#include "driver/options.h"
#include "driver/output.h"
#include "driver/output_files.h"
#include "driver/traversal.h"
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

int UsageError(const std::string& message, ErrorSink& errors) {
  errors.Report(message);
  errors.Hint(kTryHelp);
  return kExitUsage;
}

// Reads the options into *options. Returns the exit status when the run
// ends here: on a usage error, or once the help or the version is written.
std::optional<int> ReadOptions(const std::vector<std::string>& arguments, ByteSink& out,
                               ErrorSink& errors, Options* options) {
  std::string error;
  if (!ParseOptions(arguments, options, &error)) return UsageError(error, errors);
  if (options->help) {
    out.Write(HelpText());
    return kExitOk;
  }
  if (options->version) {
    out.Write("m2order " M2ORDER_VERSION "\n");
    return kExitOk;
  }
  return std::nullopt;
}

// Reads the program's folder and name from the words after the options.
// Returns false after telling why the command line cannot be used.
bool ReadProgramName(const std::vector<std::string>& words, FileSystem& fileSystem,
                     ErrorSink& errors, std::string* baseDirectory, std::string* name) {
  if (!ParseArgument(words, baseDirectory, name)) {
    const std::string joined =
        words.size() == 1 ? "" : ", " + std::to_string(words.size()) + " words joined,";
    errors.Report("the program name" + joined + " is longer than " + std::to_string(kNameLimit) +
                  " characters");
    return false;
  }
  if (!name->empty()) return true;
  errors.Report("no program module named");
  HintAtFolder(words, fileSystem, errors);
  errors.Hint(kUsage);
  errors.Hint(kTryHelp);
  return false;
}

// Tells, and returns true, when -o and --depfile name one file.
bool OutputsCollide(const Options& options, FileSystem& fileSystem, ErrorSink& errors) {
  if (options.depfile.empty() || !LeadToOneFile(fileSystem, options.outputFile, options.depfile)) {
    return false;
  }
  const std::string both = options.outputFile == options.depfile
                               ? options.outputFile
                               : options.outputFile + " and " + options.depfile;
  UsageError("options '-o' and '--depfile' name the same file: " + both, errors);
  return true;
}

// Tells, and returns true, when the redirection file could not be read.
bool LoadFailed(const LoadResult& loaded, const std::string& redirectionFile, ErrorSink& errors) {
  if (loaded.openError.code != 0) {
    errors.Report(loaded.openError.path + ": " + ErrorText(loaded.openError.code));
    return true;
  }
  if (loaded.readError != 0) {
    errors.Report(redirectionFile + ": " + ErrorText(loaded.readError));
    return true;
  }
  return false;
}

// Appends `part` to *text, taking it over when *text is empty: a result
// may run to hundreds of kilobytes.
void Append(std::string* text, std::string part) {
  if (text->empty()) {
    *text = std::move(part);
  } else {
    text->append(part);
  }
}

// What the traversal keeps for the result `options` ask for.
TraversalWants WantsOf(const Options& options) {
  const bool json = options.format == OutputFormat::kJson;
  return {.importGraph = options.format == OutputFormat::kDot || json,
          .importLists = json,
          .forms = {.aliases = options.aliases},
          .definitions = options.definitions};
}

// One run of the tool: its steps, in the order Main takes them, and what
// each hands on to the next.
class Run {
 public:
  Run(FileSystem& fileSystem, ByteSink& out, ErrorSink& messages)
      : fileSystem_(fileSystem), out_(out), errors_(messages) {}

  int Main(const std::vector<std::string>& arguments) {
    if (const std::optional<int> status = ReadCommandLine(arguments)) return *status;
    if (!LoadRedirectionFile()) return kExitFailure;
    RunAccount account(redirections_, loaded_, redirectionFile_, fileSystem_, errors_,
                       options_.verbose);
    account.TellRedirections(base());
    Traversal traversal(redirections_, fileSystem_, account, WantsOf(options_));
    std::string text;
    if (!MakeResult(traversal, account, &text)) return kExitFailure;
    return Deliver(traversal, text);
  }

 private:
  // Reads the options and the program's name. Returns the exit status when
  // the run ends here.
  std::optional<int> ReadCommandLine(const std::vector<std::string>& arguments) {
    if (const std::optional<int> status = ReadOptions(arguments, out_, errors_, &options_)) {
      return status;
    }
    if (!ReadProgramName(options_.words, fileSystem_, errors_, &baseDirectory_, &name_) ||
        OutputsCollide(options_, fileSystem_, errors_)) {
      return kExitUsage;
    }
    return std::nullopt;
  }

  // Without a directory in the argument, the program's folder is the current one.
  std::string_view base() const {
    return baseDirectory_.empty() ? std::string_view(".") : baseDirectory_;
  }

  // Reads the redirection file of the program's folder; false after telling
  // why it could not be read.
  bool LoadRedirectionFile() {
    loaded_ = LoadRedirections(base(), fileSystem_, &redirections_);
    redirectionFile_ = fileSystem_.Resolve(loaded_.path);
    return !LoadFailed(loaded_, redirectionFile_, errors_);
  }

  // Walks the program with `traversal` and sets *text to the whole result;
  // false when the run fails.
  bool MakeResult(Traversal& traversal, RunAccount& account, std::string* text) {
    // Callers of the plain order may look for the full table's line; a
    // graph, a JSON document or a chain of imports would not be one with it,
    // nor is the output of a run that fails, which is none.
    const bool tableFullLine = loaded_.tableFull && (options_.format == OutputFormat::kOrder ||
                                                     options_.format == OutputFormat::kPaths);
    if (loaded_.tableFull && !tableFullLine) WarnTableFull();
    const TraversalEnd end = traversal.Run(name_);
    if (end == TraversalEnd::kProgramNotFound) {
      HintAtFolder(options_.words, fileSystem_, errors_);
      HintAtOptionsAfterTheName(options_.words, errors_);
    }
    if (tableFullLine) text->append(kTableFullMessage).append(lineEnd());
    if (end == TraversalEnd::kDone && AppendResult(traversal, account, text)) return true;
    if (tableFullLine) WarnTableFull();
    return false;
  }

  // Appends to *text the result in the form the options ask for. Returns
  // false, and reports why, when there is none to give.
  bool AppendResult(const Traversal& traversal, RunAccount& account, std::string* text) {
    switch (options_.format) {
      case OutputFormat::kOrder:
      case OutputFormat::kPaths:
        Append(text, FormatOrder(traversal, options_.format == OutputFormat::kPaths, lineEnd()));
        return true;
      case OutputFormat::kDot:
        Append(text,
               FormatDot(traversal, {.reduce = options_.reduce, .noMissing = options_.noMissing},
                         lineEnd()));
        return true;
      case OutputFormat::kJson: {
        const std::string folder = fileSystem_.Resolve(base());
        const RunFacts facts = {.program = name_,
                                .folder = folder,
                                .redirectionFile = redirectionFile_,
                                .redirectionFileAbsent = loaded_.absent,
                                .redirections = redirections_,
                                .warnings = errors_.warnings()};
        Append(text, FormatJson(traversal, facts, fileSystem_, lineEnd()));
        return true;
      }
      case OutputFormat::kWhy:
        return FormatWhy(traversal, options_.whyModule, lineEnd(), text, account);
    }
    return false;
  }

  std::string_view lineEnd() const { return options_.lfLineEnds ? "\n" : "\r\n"; }

  void WarnTableFull() { errors_.Report("warning: " + std::string(kTableFullMessage)); }

  // Writes the result where it was asked for.
  int Deliver(const Traversal& traversal, std::string_view text) {
    if (options_.outputFile.empty()) {
      out_.Write(text);
      return kExitOk;
    }
    return WriteOutputFiles(options_, text, traversal, loaded_, redirectionFile_, fileSystem_,
                            errors_)
               ? kExitOk
               : kExitFailure;
  }

  FileSystem& fileSystem_;
  ByteSink& out_;
  WarningLog errors_;  // the warnings are kept for --json
  Options options_;
  std::string baseDirectory_;
  std::string name_;
  RedirectionTable redirections_;
  LoadResult loaded_;
  std::string redirectionFile_;
};

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, FileSystem& fileSystem, ByteSink& out,
               ErrorSink& messages) {
  return Run(fileSystem, out, messages).Main(arguments);
}

}  // namespace m2order
