// SPDX-License-Identifier: Apache-2.0
#include "driver/why.h"

#include <vector>

namespace m2order {

bool FormatWhy(Traversal& traversal, std::string_view module, std::string_view lineEnd,
               std::string* text, ErrorSink& errors) {
  const ModuleTable& modules = traversal.modules();
  // Asked once a run: a look along the table does.
  ModuleIndex wanted = kNoModule;
  for (ModuleIndex i = 0; i < modules.moduleCount() && wanted == kNoModule; ++i) {
    if (modules[i].name == module && modules[i].visited) wanted = i;
  }
  if (wanted == kNoModule) {
    errors.Report(std::string(module) + " is not in the program " + modules[0].name +
                  ": none of its modules imports it");
    return false;
  }
  std::vector<ModuleIndex> chain;
  for (ModuleIndex at = wanted; at != kNoModule; at = modules[at].importedBy) chain.push_back(at);
  const ModuleEntry& program = modules[chain.back()];
  text->append(program.name).append(" (").append(program.sourcePath).append(")");
  text->append(lineEnd);
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    const ModuleEntry& imported = modules[chain[i - 1]];
    text->append("-> ").append(imported.name).append(" (");
    text->append(ImportingFile(modules, chain[i - 1]));
    text->append(":").append(std::to_string(imported.importLine)).append(")").append(lineEnd);
  }
  if (!modules[wanted].sourcePath.empty()) return true;
  errors.Report("no source found for " + modules[wanted].name);
  traversal.TellSearch(wanted);
  return false;
}

}  // namespace m2order
