#include "driver/modules.h"

#include "driver/imports.h"
#include "driver/run.h"
#include "location/source_lookup.h"

namespace m2order {

ImportNode::~ImportNode() {
  std::unique_ptr<ImportNode> rest = std::move(next);
  while (rest != nullptr) rest = std::move(rest->next);
}

ModuleIndex FindOrAddModule(ModuleTable& table, std::string_view name) {
  for (ModuleIndex i = 0; i < table.moduleCount; ++i) {
    if (table.entries[i].name.view() == name) return i;
  }
  if (table.moduleCount == kOverflowSlot) return kOverflowSlot;
  ModuleEntry& entry = table.entries[table.moduleCount];
  entry.name.Assign(name);
  entry.visited = false;
  return table.moduleCount++;
}

bool VisitModule(Run& run, const ImportNode& node) {
  ModuleEntry& entry = run.modules.entries[node.module];
  if (entry.visited) return true;
  // Marked before anything else, so that an import cycle back to this module
  // stops here.
  entry.visited = true;
  if (!FindSource(run.redirections, run.fileSystem, entry.name.view(), entry.sourcePath.ref())) {
    return true;
  }
  std::unique_ptr<ImportNode> imports;
  if (!ReadImports(run, node, &imports)) return false;
  while (imports != nullptr) {
    if (!VisitModule(run, *imports)) return false;
    imports = std::move(imports->next);
  }
  run.out.WriteLine(entry.name.view());
  return true;
}

bool RunTraversal(Run& run) {
  ModuleTable& table = run.modules;
  if (table.entries[0].name.empty()) {
    table.moduleCount = 0;
    return true;
  }
  table.entries[0].visited = false;
  table.moduleCount = 1;
  ImportNode start;
  return VisitModule(run, start);
}

}  // namespace m2order
