// SPDX-License-Identifier: Apache-2.0
#include "driver/account.h"

#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include "os/error.h"
#include "text/text.h"

namespace m2order {
namespace {

// `count` and the words for it: "1 line", "2 lines".
std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  // Only a count of exactly 1 takes the singular, so 0 reads as "0 lines".
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Quotes inside the text are not escaped: a"b comes out as "a"b".
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

// Why a file name may match no line of the redirection file that the user
// sees there, joined by "; "; empty when it was read whole and as written.
std::string ReadShortReasons(const LoadResult& loaded) {
  std::string reasons;
  // The separator goes in only before a second or later reason. With no reason the text stays
  // empty, which SourceLookedUp takes to mean that there is nothing to add.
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

}  // namespace

// The reasons for a short reading are worked out once, here, so the redirection file must have
// been loaded before the account is made. A later change to the load result would not reach them.
RunAccount::RunAccount(const RedirectionTable& redirections, const LoadResult& loaded,
                       std::string redirectionFile, FileSystem& fileSystem, ErrorSink& errors,
                       bool verbose)
    : redirections_(redirections),
      loaded_(loaded),
      redirectionFile_(std::move(redirectionFile)),
      readShort_(ReadShortReasons(loaded)),
      fileSystem_(fileSystem),
      errors_(errors),
      verbose_(verbose) {}

// The warnings come in every run, the details only in a verbose one. A verbose run needs this call
// before the first look-up is told: TellSearch then leaves out its line about a missing
// redirection file, counting on TellWhatWasRead to have given it.
void RunAccount::TellRedirections(std::string_view base) {
  WarnOfShortReading();
  if (verbose_) TellWhatWasRead(base);
}

// The conditions are tested independently, so one file can draw several warnings. A full table is
// not among them: TellWhatWasRead tells of it in verbose runs, and the reasons for a short reading
// name it when the program's source is not found.
void RunAccount::WarnOfShortReading() {
  const std::string at = "warning: " + redirectionFile_ + ":";
  if (loaded_.byteOrderMark) {
    errors_.Report(at +
                   "1: the file starts with a UTF-8 byte-order mark, which becomes part of "
                   "the first pattern; save it without one");
  }
  if (loaded_.linesWithoutEquals == 1) {
    errors_.Report(at + std::to_string(loaded_.firstLineWithoutEquals) +
                   ": the line holds no \"=\" and is skipped");
  } else if (loaded_.linesWithoutEquals > 1) {
    errors_.Report(at + std::to_string(loaded_.firstLineWithoutEquals) + ": " +
                   std::to_string(loaded_.linesWithoutEquals) +
                   " lines hold no \"=\" and are skipped, this one the first");
  }
  if (loaded_.rulesAfterEmptyLine != 0) {
    errors_.Report(at + std::to_string(loaded_.emptyLine) +
                   ": an empty line ends the redirections here; the " +
                   Counted(loaded_.rulesAfterEmptyLine, "rule after it is", "rules after it are") +
                   " not read");
  }
  if (loaded_.tooLongLine != 0) {
    errors_.Report("warning: " + redirectionFile_ + ": line " +
                   std::to_string(loaded_.tooLongLine) + " has " +
                   std::to_string(kRedirectionLineLimit) +
                   " characters or more; the redirections from there on are not read");
  }
}

void RunAccount::TellWhatWasRead(std::string_view base) {
  // Without a file there are no lines to count or to check directories for, so the account ends
  // after naming the one folder searched.
  if (loaded_.absent) {
    errors_.Report("no redirection file " + redirectionFile_ + ": every source is looked for in " +
                   fileSystem_.Resolve(base));
    return;
  }
  errors_.Report("read " + Counted(redirections_.size(), "redirection", "redirections") + " from " +
                 redirectionFile_);
  const std::string at = redirectionFile_ + ":";
  // The line given is that of the last redirection kept, at index size() - 1. This relies on a
  // full table holding at least one.
  if (loaded_.tableFull) {
    errors_.Report(at + std::to_string(redirections_.line(redirections_.size() - 1)) +
                   ": the table is full with " + std::to_string(kRedirections) +
                   " redirections; what follows is not read");
  }
  std::unordered_set<std::string> told;
  for (std::size_t i = 0; i < redirections_.size(); ++i) {
    for (const std::string& directory : redirections_.directories(i)) {
      // The insertion comes first, so a directory named by many lines is checked on disk once and,
      // if missing, reported at the first line naming it. Names are compared as written: two
      // spellings of one directory count as two.
      if (!told.insert(directory).second || fileSystem_.IsDirectory(directory)) continue;
      errors_.Report(at + std::to_string(redirections_.line(i)) + ": no directory " +
                     fileSystem_.Resolve(directory));
    }
  }
}

// Expects the search to be over, as an empty source path is read as not found. A module that
// nothing imports is the program. Verbose runs tell of every module; others speak only when the
// program itself has no source, so an import without one passes silently here.
void RunAccount::SourceLookedUp(const ModuleTable& modules, ModuleIndex module) {
  const ModuleEntry& entry = modules[module];
  const bool isProgram = entry.importedBy == kNoModule;
  const bool found = !entry.sourcePath.empty();
  if (verbose_) {
    errors_.Report(isProgram
                       ? Concat({entry.name, ", the program"})
                       : Concat({entry.name, ", imported by ", modules[entry.importedBy].name}));
    TellSearch(entry);
  } else if (isProgram && !found) {
    errors_.Report(Concat({"no source found for ", entry.name}));
    TellSearch(entry);
  }
  // The line meant for it may be one that was not read, or not as written.
  if (isProgram && !found && !readShort_.empty()) {
    errors_.Report("  " + redirectionFile_ + " was read short: " + readShort_);
  }
}

// The trace comes from the caller because the module's own entry holds the one for its source,
// which the other TellSearch uses.
void RunAccount::DefinitionLookedUp(const ModuleTable& modules, ModuleIndex module,
                                    const SearchTrace& trace) {
  if (!verbose_) return;
  TellSearch(Concat({modules[module].name, kDefinitionExtension}), trace,
             modules.definitionPath(module), "no definition module");
}

void RunAccount::TellSearch(const ModuleEntry& module) {
  TellSearch(Concat({module.name, kSourceExtension}), module.search, module.sourcePath,
             "not found");
}

// Tells one search in the order it went: the line matched, the directories tried, the outcome. An
// empty `found` means that the search failed, and `missing` is then the closing line. A
// redirection index equal to the table's size stands for no match, so it must be ruled out before
// the table is indexed.
void RunAccount::TellSearch(std::string_view fileName, const SearchTrace& trace,
                            std::string_view found, std::string_view missing) {
  const auto tell = [this](const std::string& line) { errors_.Report("  " + line); };
  const std::string file(fileName);
  if (trace.fileNameTooLong) {
    tell(file + " would have " + std::to_string(kNameLimit) +
         " characters or more: not looked for");
  } else if (trace.redirection == redirections_.size()) {
    tell(file + " matches no line of " + redirectionFile_);
  } else {
    const std::uint32_t line = redirections_.line(trace.redirection);
    const std::vector<std::string>& directories = redirections_.directories(trace.redirection);
    if (line == 0) {
      // The account has told already, once for all, that there is no
      // redirection file and where every source is looked for.
      if (!verbose_)
        tell("no redirection file: " + file + " is looked for in the program's folder");
    } else {
      tell(file + " matches " + redirectionFile_ + ":" + std::to_string(line) + " " +
           Quoted(redirections_.pattern(trace.redirection)));
    }
    if (directories.empty()) tell("which names no directory");
    // Only the directories tried are told, and a file that was found lies in the last of them.
    // With directories a, b and c and the file in b, two were asked: "not in" a, then "found" with
    // the path, and nothing about c.
    for (std::size_t i = 0; i < trace.directoriesAsked; ++i) {
      const std::string& directory = directories[i];
      if (directory.size() >= kNameLimit) {
        tell("not searched: " + directory.substr(0, 40) + "... has " + std::to_string(kNameLimit) +
             " characters or more");
      } else if (!found.empty() && i + 1 == trace.directoriesAsked) {
        tell(Concat({"found ", found}));
      } else {
        tell("not in " + fileSystem_.Resolve(directory));
      }
    }
  }
  // This also closes the cases above that searched no directory, such as a name that is too long
  // or matches no line.
  if (found.empty()) tell(std::string(missing));
}

// Call it once the scanner has stopped, since its final state is read here. A line that is too
// long takes the place of the warning about an unclosed construct; a stray end is told in either
// case.
void RunAccount::ImportsRead(std::string_view path, const Scanner& scanner, const StrayEnd& stray) {
  if (scanner.stop() == ScanStop::kLineTooLong) {
    errors_.Report(Concat({"warning: ", path, ": line ", std::to_string(scanner.stopLine()),
                           " has ", std::to_string(kSourceLineLimit),
                           " characters or more; the imports after it are not read"}));
  } else {
    TellUnclosed(path, scanner);
  }
  TellStray(path, stray);
}

// The line reported is where the construct opens, not the end of the file where the scanner ran
// out. A new kind of construct needs its own case, or `what` stays null.
void RunAccount::TellUnclosed(std::string_view path, const Scanner& scanner) {
  const char* what = nullptr;
  switch (scanner.unclosed()) {
    case Unclosed::kNone:
      return;
    case Unclosed::kComment:
      what = "comment";
      break;
    case Unclosed::kPragma:
      what = "pragma";
      break;
    case Unclosed::kSection:
      what = "conditional section";
      break;
  }
  errors_.Report(
      Concat({"warning: ", path, ":", std::to_string(scanner.unclosedLine()), ": the ", what,
              " opened here runs to the end of the file; imports after it are not read"}));
}

// Empty text in `found` means that the imports ended properly. The hint about --aliases is added
// only when the stray text has the form of an alias.
void RunAccount::TellStray(std::string_view path, const StrayEnd& stray) {
  if (stray.found.empty()) return;
  std::string message =
      Concat({"warning: ", path, ":", std::to_string(stray.line), ": the imports end at '",
              Printable(stray.found), "' here; the rest of the import section is not read"});
  if (stray.aliasForm) message += "; --aliases reads 'IMPORT a := M' as an import of M";
  errors_.Report(message);
}

// The cycle must not be empty, as its first module is named again at the end to close the ring: A,
// B, C is told as "A -> B -> C -> A".
void RunAccount::CycleClosed(const ModuleTable& modules, std::span<const ModuleIndex> cycle) {
  if (!verbose_) return;
  std::string names;
  for (const ModuleIndex module : cycle) names.append(modules[module].name).append(" -> ");
  errors_.Report(Concat({"import cycle: ", names, modules[cycle.front()].name,
                         "; the order among these modules is the order they are reached in"}));
}

// `name` is the module that no longer fitted and `path` the file importing it. This is told in
// quiet runs too, because the output then lacks modules.
void RunAccount::TableFull(std::string_view name, std::string_view path) {
  errors_.Report(Concat({"warning: more than ", std::to_string(kOverflowSlot), " modules: ", name,
                         ", imported by ", path, ", and every module met after it are left out"}));
}

void RunAccount::Failed(const FileError& error) {
  // Where the file is, or whether it is anywhere, is not known.
  errors_.Report(error.path + ": " + ErrorText(error.code));
}

// Goes through Failed with an error code of its own, so that the wording comes from ErrorText as
// for other file errors.
void RunAccount::NoLongerAFile(std::string_view path) {
  Failed({kNoLongerAFile, std::string(path)});
}

}  // namespace m2order
