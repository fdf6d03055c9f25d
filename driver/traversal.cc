// SPDX-License-Identifier: Apache-2.0
#include "driver/traversal.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "text/text.h"

namespace m2order {

TraversalEnd Traversal::Run(std::string_view programName) {
  const ModuleIndex program = modules_.FindOrAdd(programName);
  switch (LookUp(program)) {
    case Found::kYes:
      break;
    case Found::kNo:
      return TraversalEnd::kProgramNotFound;
    case Found::kFailed:
      return TraversalEnd::kFailed;
  }
  return Visit(program) ? TraversalEnd::kDone : TraversalEnd::kFailed;
}

Traversal::Found Traversal::LookUp(ModuleIndex module) {
  ModuleEntry& entry = modules_[module];
  // Marked before anything else, so that an import cycle back to this module
  // stops at it.
  entry.visited = true;
  FileError error;
  const bool found =
      FindSource(redirections_, fileSystem_, entry.name, &path_, &error, &entry.search);
  if (Failed(error)) return Found::kFailed;
  entry.sourcePath = modules_.Keep(path_);
  NoteSearchedInVain(entry.search, found);
  report_.SourceLookedUp(modules_, module);
  if (!found) return Found::kNo;
  if (wants_.definitions && !LookUpDefinition(module)) return Found::kFailed;
  return Found::kYes;
}

bool Traversal::LookUpDefinition(ModuleIndex module) {
  ModuleEntry& entry = modules_[module];
  SearchTrace trace;
  FileError error;
  const bool found = FindDefinition(redirections_, fileSystem_, entry.name, &path_, &error, &trace);
  if (Failed(error)) return false;
  modules_.SetDefinitionPath(module, path_);
  NoteSearchedInVain(trace, found);
  report_.DefinitionLookedUp(modules_, module, trace);
  return true;
}

bool Traversal::Failed(const FileError& error) {
  if (error.code == 0) return false;
  report_.Failed(error);
  return true;
}

void Traversal::NoteSearchedInVain(const SearchTrace& trace, bool found) {
  // A redirection's directories are asked from the first, so those searched
  // in vain are always the first few: only the ones past those already
  // noted are new.
  if (trace.redirection >= redirections_.size()) return;
  const std::size_t inVain = found ? trace.directoriesAsked - 1 : trace.directoriesAsked;
  std::uint32_t& noted = inVainNoted_[redirections_.listOf(trace.redirection)];
  for (; noted < inVain; ++noted) {
    const std::string& directory = redirections_.directories(trace.redirection)[noted];
    if (directory.size() < kNameLimit) searchedInVain_.push_back(directory);
  }
}

bool Traversal::Visit(ModuleIndex module) {
  // The program was looked up by Run; every other module is looked up here,
  // where it is first reached.
  if (!modules_[module].visited) {
    switch (LookUp(module)) {
      case Found::kYes:
        break;
      case Found::kNo:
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
  if (!ReadImportsOf(module, &pending_)) return false;
  for (std::size_t i = pending_.size(); i > first; --i) {
    if (!VisitImport(module, pending_[i - 1], i)) return false;
  }
  pending_.resize(first);
  chain_.pop_back();
  modules_[module].inProgress = false;
  order_.push_back(module);
  return true;
}

bool Traversal::VisitImport(ModuleIndex module, ModuleImport next, std::size_t later) {
  ModuleEntry& imported = modules_[next.module];
  if (!imported.visited) {
    imported.importedBy = module;
    imported.importLine = next.line;
    imported.importInDefinition = next.inDefinition;
    return Visit(next.module);
  }
  // A module named twice in one import list closes the same cycle twice; it
  // is told where it is met first. The deeper visits have taken pending_
  // back to this visit's imports, of which those from `later` on are done.
  if (imported.inProgress &&
      std::none_of(pending_.begin() + static_cast<std::ptrdiff_t>(later), pending_.end(),
                   [&](const ModuleImport& done) { return done.module == next.module; })) {
    const auto start = std::find(chain_.begin(), chain_.end(), next.module);
    report_.CycleClosed(modules_, std::span<const ModuleIndex>(start, chain_.end()));
  }
  return true;
}

const std::vector<ModuleImport>& Traversal::importsOf(ModuleIndex module) const {
  static const std::vector<ModuleImport> kNone;
  return importLists_.empty() ? kNone : importLists_[module];
}

bool Traversal::ReadImportsOf(ModuleIndex module, std::vector<ModuleImport>* imports) {
  const ModuleEntry& entry = modules_[module];
  const std::size_t first = imports->size();
  const std::string_view definitionPath = modules_.definitionPath(module);
  if (!definitionPath.empty() && !ReadImportsIn(module, definitionPath, true, imports)) {
    return false;
  }
  if (!ReadImportsIn(module, entry.sourcePath, false, imports)) return false;
  if (wants_.importLists) {
    if (importLists_.empty()) importLists_.resize(kModuleSlots);
    importLists_[module].assign(imports->begin() + static_cast<std::ptrdiff_t>(first),
                                imports->end());
  }
  return true;
}

bool Traversal::ReadImportsIn(ModuleIndex module, std::string_view path, bool isDefinition,
                              std::vector<ModuleImport>* imports) {
  FileError openError;
  std::unique_ptr<ByteSource> file = fileSystem_.OpenFile(path, &openError);
  if (file == nullptr) {
    if (!Failed(openError)) report_.NoLongerAFile(path);
    return false;
  }
  StrayEnd stray;
  ReadImports(scanner_, *file, wants_.forms, &names_, &stray);
  EnterImports(module, path, isDefinition, imports);
  if (scanner_.stop() == ScanStop::kReadError) {
    report_.Failed({scanner_.readError(), std::string(path)});
    return false;
  }
  report_.ImportsRead(path, scanner_, stray);
  return true;
}

void Traversal::EnterImports(ModuleIndex module, std::string_view path, bool isDefinition,
                             std::vector<ModuleImport>* imports) {
  for (const ImportedName name : names_) {
    const ModuleIndex imported = modules_.FindOrAdd(name.name);
    imports->push_back({imported, name.line, isDefinition});
    if (imported == kOverflowSlot) {
      if (!std::exchange(overflowReported_, true)) report_.TableFull(name.name, path);
      continue;
    }
    // A module's imports are all met here, together: an import met before
    // was met from this module.
    if (wants_.importGraph && std::exchange(lastImporter_[imported], module) != module) {
      imports_.push_back({module, imported});
    }
  }
}

}  // namespace m2order
