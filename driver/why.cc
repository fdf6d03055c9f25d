// SPDX-License-Identifier: Apache-2.0
#include "driver/why.h"

#include <string>
#include <vector>

#include "text/text.h"

namespace m2order {

// Finds the module in the table, follows importedBy from it back to the program, then walks that
// chain in reverse to tell it from the program down. The steps are built once and go either to
// *text or, when the module has no source, into a single error message.
bool FormatWhy(const Traversal& traversal, std::string_view module, std::string_view lineEnd,
               std::string* text, RunAccount& account) {
  const ModuleTable& modules = traversal.modules();
  // Asked once a run: a look along the table does.
  ModuleIndex wanted = kNoModule;
  for (ModuleIndex i = 0; i < modules.moduleCount() && wanted == kNoModule; ++i) {
    // A name that is in the table but was not visited counts as not found.
    if (modules[i].name == module && modules[i].visited) wanted = i;
  }
  if (wanted == kNoModule) {
    account.errors().Report(Concat(
        {module, " is not in the program ", modules[0].name, ": none of its modules imports it"}));
    return false;
  }
  std::vector<ModuleIndex> chain;
  for (ModuleIndex at = wanted; at != kNoModule; at = modules[at].importedBy) chain.push_back(at);
  const ModuleEntry& program = modules[chain.back()];
  std::vector<std::string> steps = {Concat({program.name, " (", program.sourcePath, ")"})};
  // With P importing A and A importing B, the chain is B, A, P: i = 2 adds A and i = 1 adds B. A
  // chain of the program alone skips the loop.
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    const ModuleEntry& imported = modules[chain[i - 1]];
    steps.push_back(Concat({"-> ", imported.name, " (", ImportingFile(modules, chain[i - 1]), ":",
                            std::to_string(imported.importLine), ")"}));
  }
  if (modules[wanted].sourcePath.empty()) {
    // A run that fails writes nothing on standard output: the chain is
    // told with the error.
    std::string message = Concat({"no source found for ", modules[wanted].name, ", reached by"});
    for (const std::string& step : steps) message.append(" ").append(step);
    account.errors().Report(message);
    account.TellSearch(modules[wanted]);
    return false;
  }
  // The first write to *text, after both failure returns.
  for (const std::string& step : steps) text->append(step).append(lineEnd);
  return true;
}

}  // namespace m2order
