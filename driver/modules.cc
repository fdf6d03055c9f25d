// SPDX-License-Identifier: Apache-2.0
#include "driver/modules.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "driver/imports.h"
#include "os/error.h"
#include "text/text.h"
#include "text/words.h"

namespace m2order {

// Works out the initialisation order of a Modula-2 program by walking its imports depth first,
// with a hash table that gives each module name a fixed slot. Run looks the program up and passes
// it to Visit, which reads a module's imports, visits those not yet visited and then appends the
// module to order_. A look-up has to come before the reading, as it sets the paths that are
// opened. Nested visits share chain_ and pending_ as stacks. A fatal error is reported and passed
// up as false or kFailed, while an import without a source is merely left out of the order.
ModuleIndex ModuleTable::FindOrAdd(std::string_view name) {
  constexpr std::size_t kPlaces = std::tuple_size_v<decltype(byName_)>;
  static_assert((kPlaces & (kPlaces - 1)) == 0, "the places must be a power of two");
  // Names are compared only where the top 16 bits of the hash, which the
  // place (its low bits) doesn't tell, agree: that keeps the look-up out of
  // the entries of other names.
  const std::uint64_t hash = HashWords(name);
  // For a 64-bit hash the shift is 64 - 16 = 48, leaving bits 48 to 63. The place comes from the
  // low 12 bits, as there are 4096 places.
  const auto hashBits = static_cast<std::uint16_t>(hash >> (8 * sizeof hash - 16));
  std::size_t place = hash % kPlaces;
  // Ends at the name or at the free place where it would go. There is always a free one: at most
  // 2047 of the 4096 places are taken.
  for (; byName_[place].slotPlusOne != 0; place = (place + 1) % kPlaces) {
    const Place& at = byName_[place];
    if (at.hashBits != hashBits) continue;
    const ModuleIndex slot = at.slotPlusOne - 1u;
    if (entries_[slot].name == name) return slot;
  }
  // Comes after the search, so that names already stored are still found when the table is full.
  // Nothing is entered for the new name.
  if (entries_.size() == kOverflowSlot) return kOverflowSlot;
  const auto slot = static_cast<ModuleIndex>(entries_.size());
  // Stays within the room reserved by the constructor, so references to entries held by callers
  // remain valid.
  entries_.emplace_back().name = name;
  byName_[place] = {static_cast<std::uint16_t>(slot + 1), hashBits};
  return slot;
}

namespace {

// `text` with each byte outside printable ASCII as \xHH, so that a
// message stays one line of text.
std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string printable;
  for (const char c : text) {
    // char may be signed; without the cast a byte such as 0xC3 could be negative and index outside
    // kHex. As it is, it gives C and 3, written as \xC3.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      printable.push_back(c);
    } else {
      printable.append("\\x").push_back(kHex[byte >> 4]);
      printable.push_back(kHex[byte & 0xF]);
    }
  }
  return printable;
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  quoted.append(text);
  quoted.push_back('"');
  return quoted;
}

}  // namespace

TraversalEnd Traversal::Run(std::string_view programName) {
  const ModuleIndex program = modules_.FindOrAdd(programName);
  // The program is looked up here and not in Visit, because a missing source ends the run only for
  // the program; Visit takes it as success.
  switch (LookUp(program, true)) {
    case Found::kYes:
      break;
    case Found::kNo:
      return TraversalEnd::kProgramNotFound;
    case Found::kFailed:
      return TraversalEnd::kFailed;
  }
  return Visit(program) ? TraversalEnd::kDone : TraversalEnd::kFailed;
}

Traversal::Found Traversal::LookUp(ModuleIndex module, bool isProgram) {
  ModuleEntry& entry = modules_[module];
  // Marked before anything else, so that an import cycle back to this module
  // stops at it.
  entry.visited = true;
  SearchTrace trace;
  FileError error;
  const bool found =
      FindSource(redirections_, fileSystem_, entry.name, &entry.sourcePath, &error, &trace);
  if (Failed(error)) return Found::kFailed;
  NoteSearchedInVain(trace, found);
  // The account covers every look-up. Without it only a program not found is told.
  if (explain_) {
    errors_.Report(isProgram ? entry.name + ", the program"
                             : entry.name + ", imported by " + modules_[entry.importedBy].name);
    TellSearch(entry.name + std::string(kSourceExtension), trace, entry.sourcePath, "not found");
  } else if (isProgram && !found) {
    errors_.Report("no source found for " + entry.name);
    TellSearch(entry.name + std::string(kSourceExtension), trace, entry.sourcePath, "not found");
  }
  // The line meant for it may be one that was not read, or not as written.
  if (isProgram && !found && !readShort_.empty()) {
    errors_.Report("  " + redirectionFile_ + " was read short: " + readShort_);
  }
  if (!found) return Found::kNo;
  // Reached only when the source was found. A missing definition module isn't a failure; only an
  // error while looking for it is.
  if (definitions_ && !LookUpDefinition(module)) return Found::kFailed;
  return Found::kYes;
}

bool Traversal::LookUpDefinition(ModuleIndex module) {
  ModuleEntry& entry = modules_[module];
  SearchTrace trace;
  FileError error;
  const bool found =
      FindDefinition(redirections_, fileSystem_, entry.name, &entry.definitionPath, &error, &trace);
  if (Failed(error)) return false;
  NoteSearchedInVain(trace, found);
  if (explain_) {
    TellSearch(entry.name + std::string(kDefinitionExtension), trace, entry.definitionPath,
               "no definition module");
  }
  return true;
}

bool Traversal::Failed(const FileError& error) {
  // Code 0 means the look-up reached an answer, whether or not it found a file.
  if (error.code == 0) return false;
  // Where the file is, or whether it is anywhere, is not known.
  errors_.Report(error.path + ": " + ErrorText(error.code));
  return true;
}

void Traversal::NoteSearchedInVain(const SearchTrace& trace, bool found) {
  // A redirection's directories are asked from the first, so those searched
  // in vain are always the first few: only the ones past those already
  // noted are new.
  if (trace.redirection >= redirections_.size()) return;
  // When the file was found, the last directory asked is the one that held it: 3 asked makes 2 in
  // vain. With 1 already noted, only the directory at index 1 is new.
  const std::size_t inVain = found ? trace.directoriesAsked - 1 : trace.directoriesAsked;
  std::uint32_t& noted = inVainNoted_[trace.redirection];
  for (; noted < inVain; ++noted) {
    const std::string& directory = redirections_.directories(trace.redirection)[noted];
    // One too long is counted in `noted` but not listed, as it was never searched.
    if (directory.size() < kNameLimit) searchedInVain_.push_back(directory);
  }
}

void Traversal::TellSearch(std::string_view fileName, const SearchTrace& trace,
                           const std::string& found, std::string_view missing) {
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
      tell("no redirection file: " + file + " is looked for in the program's folder");
    } else {
      tell(file + " matches " + redirectionFile_ + ":" + std::to_string(line) + " " +
           Quoted(redirections_.pattern(trace.redirection)));
    }
    if (directories.empty()) tell("which names no directory");
    // The trace holds just a count, so each outcome is worked out from its position: on success
    // the last directory asked is the one with the file, and those before it were searched in vain
    // or too long.
    for (std::size_t i = 0; i < trace.directoriesAsked; ++i) {
      const std::string& directory = directories[i];
      if (directory.size() >= kNameLimit) {
        tell("not searched: " + directory.substr(0, 40) + "... has " + std::to_string(kNameLimit) +
             " characters or more");
      } else if (!found.empty() && i + 1 == trace.directoriesAsked) {
        tell("found " + found);
      } else {
        tell("not in " + fileSystem_.Resolve(directory));
      }
    }
  }
  if (found.empty()) tell(std::string(missing));
}

bool Traversal::Visit(ModuleIndex module) {
  // The program was looked up by Run; every other module is looked up here,
  // where it is first reached.
  if (!modules_[module].visited) {
    switch (LookUp(module, false)) {
      case Found::kYes:
        break;
      case Found::kNo:
        // Nothing has been pushed on chain_ or pending_ yet, so there is nothing to undo, and the
        // caller goes on with its next import.
        return true;
      case Found::kFailed:
        return false;
    }
  }
  modules_[module].inProgress = true;
  chain_.push_back(module);
  // This visit's imports go on the shared stack after those of the visits
  // that called it; the visits it makes take the stack back to this size.
  const std::size_t first = pending_.size();
  // On failure the stacks are left as they are: false passes through every caller up to Run, which
  // ends the walk.
  if (!ReadImportsOf(module, &pending_)) return false;
  // Imports A, B, C are visited as C, B, A. The stack is read by index, as nested visits push onto
  // it and may move its storage.
  for (std::size_t i = pending_.size(); i > first; --i) {
    const ModuleIndex next = pending_[i - 1];
    const ModuleEntry& imported = modules_[next];
    if (imported.visited) {
      // A module in progress is on chain_, so this import closes a cycle. It isn't followed: if A
      // imports B and B imports A, a walk from A puts B before A.
      if (imported.inProgress && explain_) TellCycle(next);
      continue;
    }
    if (!Visit(next)) return false;
  }
  pending_.resize(first);
  chain_.pop_back();
  modules_[module].inProgress = false;
  // Comes after the loop, so that the modules this one imports are already in place, apart from
  // those in progress or without a source.
  order_.push_back(module);
  return true;
}

void Traversal::TellCycle(ModuleIndex module) {
  std::string cycle;
  // The cycle is the part of chain_ from `module` on. With P, A, B, C in progress and C importing
  // A, the message reads A -> B -> C -> A.
  for (auto it = std::find(chain_.begin(), chain_.end(), module); it != chain_.end(); ++it) {
    cycle += modules_[*it].name + " -> ";
  }
  errors_.Report("import cycle: " + cycle + modules_[module].name +
                 "; the order among these modules is the order they are reached in");
}

bool Traversal::ReadImportsOf(ModuleIndex module, std::vector<ModuleIndex>* imports) {
  const ModuleEntry& entry = modules_[module];
  // Imports of the definition module go on the list first; as Visit takes the list from its end,
  // those of the source are visited before them.
  if (!entry.definitionPath.empty() && !ReadImportsIn(module, entry.definitionPath, imports)) {
    return false;
  }
  return ReadImportsIn(module, entry.sourcePath, imports);
}

bool Traversal::ReadImportsIn(ModuleIndex module, const std::string& path,
                              std::vector<ModuleIndex>* imports) {
  FileError openError;
  std::unique_ptr<ByteSource> file = fileSystem_.OpenFile(path, &openError);
  if (file == nullptr) {
    errors_.Report(openError.code != 0 ? openError.path + ": " + ErrorText(openError.code)
                                       : path + ": no longer a readable file");
    return false;
  }
  StrayEnd stray;
  // names_ and scanner_ serve every file in turn, so their results are used up here, before Visit
  // goes on to another module.
  ReadImports(scanner_, *file, forms_, &names_, &stray);
  for (const std::string& name : names_) {
    const std::uint32_t known = modules_.moduleCount();
    const ModuleIndex imported = modules_.FindOrAdd(name);
    // Repeats go in as well; Visit finds them already visited and passes over them.
    imports->push_back(imported);
    if (imported == kOverflowSlot) {
      // Many modules can share the overflow slot, so it keeps the importer of the first one.
      if (modules_[imported].importedBy == kNoModule) modules_[imported].importedBy = module;
      if (!overflowReported_) {
        overflowReported_ = true;
        errors_.Report("warning: more than " + std::to_string(kOverflowSlot) + " modules: " + name +
                       ", imported by " + path + ", and every module met after it are left out");
      }
      continue;
    }
    // A grown count means the name is new, so only the first importer is recorded. The program was
    // entered by Run, and keeps kNoModule even when a module imports it.
    if (modules_.moduleCount() > known) modules_[imported].importedBy = module;
    // A module's imports are all met here, together: an import met before
    // was met from this module.
    if (keepImports_ && std::exchange(lastImporter_[imported], module) != module)
      imports_.push_back({module, imported});
  }
  // Asked once the names are entered, so imports read before a line too long still count. Only a
  // read error ends the traversal.
  switch (scanner_.stop()) {
    case ScanStop::kReadError:
      errors_.Report(path + ": " + ErrorText(scanner_.readError()));
      return false;
    case ScanStop::kLineTooLong:
      errors_.Report("warning: " + path + ": line " + std::to_string(scanner_.stopLine()) +
                     " has " + std::to_string(kSourceLineLimit) +
                     " characters or more; the imports after it are not read");
      break;
    case ScanStop::kNone:
    case ScanStop::kEndOfInput:
      TellUnclosed(path);
      break;
  }
  TellStray(path, stray);
  return true;
}

void Traversal::TellStray(const std::string& path, const StrayEnd& stray) {
  // Empty text means that the import section ended as expected.
  if (stray.found.empty()) return;
  // The text comes straight from the source and may hold control bytes, hence Printable.
  std::string message = "warning: " + path + ":" + std::to_string(stray.line) +
                        ": the imports end at '" + Printable(stray.found) +
                        "' here; the rest of the import section is not read";
  if (stray.aliasForm) message += "; --aliases reads 'IMPORT a := M' as an import of M";
  errors_.Report(message);
}

void Traversal::TellUnclosed(const std::string& path) {
  const char* what = nullptr;
  // Every case but kNone, which returns, sets `what`; a new kind of construct needs a case too, or
  // the message would be built from a null pointer.
  switch (scanner_.unclosed()) {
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
  errors_.Report("warning: " + path + ":" + std::to_string(scanner_.unclosedLine()) + ": the " +
                 what + " opened here runs to the end of the file; imports after it are not read");
}

}  // namespace m2order
