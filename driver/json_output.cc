// SPDX-License-Identifier: Apache-2.0
#include "driver/json_output.h"

#include <cstdint>
#include <utility>

#include "driver/graph.h"
#include "location/source_lookup.h"
#include "text/json_writer.h"
#include "text/text.h"

namespace m2order {
namespace {

// Builds the JSON report of a finished traversal and, while a run goes on, collects the warnings
// such a report lists. FormatJson opens the outer object and has one helper write each further
// member; the helpers share its JsonWriter, and each closes what it opens, so BeginObject and
// BeginArray calls must stay matched by End calls on every path. Modules found, modules missing
// and import cycles are drawn from the same Traversal, which has to be complete and have kept its
// import graph and lists. WarningLog stands in front of another sink and keeps a copy of what it
// recognises as a warning.
constexpr std::string_view kWarningPrefix = "warning: ";

// Writes the member `key`: the line of the redirection file that `search`
// used, or null for none or for the default redirection.
void RedirectionLine(JsonWriter& json, std::string_view key, const SearchTrace& search,
                     const RedirectionTable& redirections) {
  json.Key(key);
  if (search.redirection < redirections.size() && redirections.line(search.redirection) != 0) {
    json.Number(redirections.line(search.redirection));
  } else {
    json.Null();
  }
}

// Writes the member "importedBy": the import the traversal reached
// `module` by, null for the program.
void ImportedBy(JsonWriter& json, const ModuleTable& modules, ModuleIndex module) {
  const ModuleEntry& entry = modules[module];
  json.Key("importedBy");
  // kNoModule lies one past the last slot, so it has to be caught before it is used as an index
  // below.
  if (entry.importedBy == kNoModule) {
    json.Null();
    return;
  }
  const ModuleEntry& importer = modules[entry.importedBy];
  json.BeginObject(JsonLayout::kInline);
  json.Field("module", importer.name);
  // File and line belong together: an import in a definition module has its line counted there,
  // and ImportingFile picks the file by the flag kept in the same entry.
  json.Field("file", ImportingFile(modules, module));
  json.Field("line", entry.importLine);
  json.End();
}

void Program(JsonWriter& json, const RunFacts& facts) {
  json.Key("program");
  json.BeginObject(JsonLayout::kInline);
  json.Field("name", facts.program);
  json.Field("folder", facts.folder);
  json.End();
}

void RedirectionFile(JsonWriter& json, const RunFacts& facts, FileSystem& fileSystem) {
  json.Key("redirectionFile");
  json.BeginObject();
  json.Field("path", facts.redirectionFile);
  json.Key("present");
  json.Bool(!facts.redirectionFileAbsent);
  json.Key("rules");
  json.BeginArray();
  const RedirectionTable& table = facts.redirections;
  // With the file absent, "rules" is an empty array whatever the table holds, so a default
  // redirection isn't shown as a rule.
  for (std::size_t i = 0; i < table.size() && !facts.redirectionFileAbsent; ++i) {
    json.BeginObject(JsonLayout::kInline);
    json.Field("line", table.line(i));
    json.Field("pattern", table.pattern(i));
    json.Key("directories");
    json.BeginArray();
    for (const std::string& directory : table.directories(i)) {
      json.BeginObject(JsonLayout::kInline);
      json.Field("path", fileSystem.Resolve(directory));
      json.End();
    }
    json.End();
    json.End();
  }
  json.End();
  json.End();
}

void Modules(JsonWriter& json, const Traversal& traversal, const RunFacts& facts) {
  const ModuleTable& modules = traversal.modules();
  json.Key("modules");
  json.BeginArray();
  // Only modules whose source was found are in order(); the others are left to Missing.
  for (const ModuleIndex module : traversal.order()) {
    const ModuleEntry& entry = modules[module];
    json.BeginObject();
    json.Field("name", entry.name);
    json.Field("sourcePath", entry.sourcePath);
    const std::string_view definitionPath = modules.definitionPath(module);
    // Without a definition module the member is left out, not written as null.
    if (!definitionPath.empty()) json.Field("definitionPath", definitionPath);
    RedirectionLine(json, "redirectionLine", entry.search, facts.redirections);
    ImportedBy(json, modules, module);
    json.Key("imports");
    json.BeginArray();
    // Repeated imports are listed as often as they stand in the files; Cycles is where they are
    // merged.
    for (const ModuleImport& import : traversal.importsOf(module)) {
      json.BeginObject(JsonLayout::kInline);
      json.Field("name", modules[import.module].name);
      if (import.inDefinition) json.Field("file", definitionPath);
      json.Field("line", import.line);
      json.End();
    }
    json.End();
    json.End();
  }
  json.End();
}

std::string_view Reason(const SearchTrace& search, const RedirectionTable& redirections) {
  // Tested first, as such a search would otherwise be put down to one of the two reasons below.
  if (search.fileNameTooLong) return "fileNameTooLong";
  if (search.redirection >= redirections.size()) return "noMatchingRule";
  return "notInDirectories";
}

void Missing(JsonWriter& json, const Traversal& traversal, const RunFacts& facts,
             FileSystem& fileSystem) {
  const ModuleTable& modules = traversal.modules();
  json.Key("missing");
  json.BeginArray();
  // Walks the slots, since order() leaves out the modules wanted here. The overflow entry isn't
  // counted by moduleCount() and so isn't listed.
  for (ModuleIndex module = 0; module < modules.moduleCount(); ++module) {
    const ModuleEntry& entry = modules[module];
    // The search trace means something only once a module is visited; an empty path after that
    // tells that no source was found.
    if (!entry.visited || !entry.sourcePath.empty()) continue;
    const SearchTrace& search = entry.search;
    json.BeginObject();
    json.Field("name", entry.name);
    ImportedBy(json, modules, module);
    json.Field("fileName", Concat({entry.name, kSourceExtension}));
    json.Key("reason");
    json.String(Reason(search, facts.redirections));
    RedirectionLine(json, "redirectionLine", search, facts.redirections);
    json.Key("searched");
    json.BeginArray();
    if (search.redirection < facts.redirections.size()) {
      const std::vector<std::string>& directories =
          facts.redirections.directories(search.redirection);
      // Directories are asked from the first, so the count alone tells which ones: with 2 asked,
      // those at 0 and 1. Those too long are included in the count.
      for (std::size_t i = 0; i < search.directoriesAsked; ++i) {
        // Those too long to name a file are never searched.
        if (directories[i].size() >= kNameLimit) continue;
        json.BeginObject(JsonLayout::kInline);
        json.Field("path", fileSystem.Resolve(directories[i]));
        json.End();
      }
    }
    json.End();
    json.End();
  }
  json.End();
}

void Cycles(JsonWriter& json, const Traversal& traversal) {
  const ModuleTable& modules = traversal.modules();
  // Works on the import graph: had the run not kept it, imports() would be empty and no cycle
  // would show.
  const Components components = FindComponents(traversal.imports());
  json.Key("cycles");
  json.BeginArray();
  std::vector<bool> written(components.count, false);
  // For each module, the last member whose imports named it.
  std::vector<ModuleIndex> namedBy(kModuleSlots, kNoModule);
  for (const ModuleIndex first : traversal.order()) {
    const std::uint32_t component = components.of[first];
    // With the order A, B, C and a cycle of B and C, A is passed over, B writes both, and C finds
    // them written.
    if (!components.isCycle[component] || written[component]) continue;
    written[component] = true;
    // Its modules in initialisation order, and the imports among them.
    std::vector<ModuleIndex> members;
    for (const ModuleIndex module : traversal.order()) {
      if (components.of[module] == component) members.push_back(module);
    }
    json.BeginObject();
    json.Key("modules");
    json.BeginArray();
    for (const ModuleIndex member : members) {
      json.BeginObject(JsonLayout::kInline);
      json.Field("name", modules[member].name);
      json.End();
    }
    json.End();
    json.Key("imports");
    json.BeginArray();
    for (const ModuleIndex member : members) {
      // The exchange runs only for imports inside the cycle and records the current member as it
      // tests. If A imports B, B and C, the first B finds another value and is written, the second
      // finds A and is skipped. This relies on finishing one member before the next.
      for (const ModuleImport& import : traversal.importsOf(member)) {
        // A module named twice counts once, at its first line.
        if (components.of[import.module] != component ||
            std::exchange(namedBy[import.module], member) == member) {
          continue;
        }
        json.BeginObject(JsonLayout::kInline);
        json.Field("importer", modules[member].name);
        json.Field("imported", modules[import.module].name);
        json.Field("file", ImportFile(modules, member, import.inDefinition));
        json.Field("line", import.line);
        json.End();
      }
    }
    json.End();
    json.End();
  }
  json.End();
}

void Warnings(JsonWriter& json, const RunFacts& facts) {
  json.Key("warnings");
  json.BeginArray();
  for (const std::string& warning : facts.warnings) {
    json.BeginObject(JsonLayout::kInline);
    json.Field("message", warning);
    json.End();
  }
  json.End();
}

}  // namespace

void WarningLog::Report(std::string_view message) {
  // substr stops at the end of the text, so a message shorter than the prefix simply compares
  // unequal. The prefix counts only at the very start.
  if (message.substr(0, kWarningPrefix.size()) == kWarningPrefix) {
    warnings_.emplace_back(message.substr(kWarningPrefix.size()));
  }
  next_.Report(message);
}

std::string FormatJson(const Traversal& traversal, const RunFacts& facts, FileSystem& fileSystem,
                       std::string_view lineEnd) {
  JsonWriter json(lineEnd);
  json.BeginObject();
  json.Field("version", kJsonVersion);
  Program(json, facts);
  RedirectionFile(json, facts, fileSystem);
  Modules(json, traversal, facts);
  Missing(json, traversal, facts, fileSystem);
  Cycles(json, traversal);
  Warnings(json, facts);
  json.End();
  // Taken after the last End, when the outer object is closed.
  return json.text();
}

}  // namespace m2order
