#include "driver/modules.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>

#include "driver/imports.h"
#include "driver/run.h"
#include "location/source_lookup.h"

namespace m2order {

ImportNode::~ImportNode() {
  std::unique_ptr<ImportNode> rest = std::move(next);
  while (rest != nullptr) rest = std::move(rest->next);
}

ModuleIndex FindOrAddModule(ModuleTable& table, std::string_view name) {
  constexpr std::size_t kPlaces = std::tuple_size_v<decltype(table.byName)>;
  static_assert((kPlaces & (kPlaces - 1)) == 0, "the places must be a power of two");
  // The top 16 bits of a hash, which the place (its low bits) doesn't tell.
  const auto topBits = [](std::size_t hash) {
    return static_cast<std::uint16_t>(hash >> (8 * sizeof hash - 16));
  };
  if (table.indexed > table.moduleCount) {
    table.byName.fill({});
    table.indexed = 0;
  }
  // A name entered twice directly keeps its first slot: the first one lies
  // earlier on the probe path, as it would in a search in slot order.
  for (; table.indexed < table.moduleCount; ++table.indexed) {
    const std::size_t hash =
        std::hash<std::string_view>()(table.entries[table.indexed].name.view());
    std::size_t place = hash % kPlaces;
    while (table.byName[place].slotPlusOne != 0) place = (place + 1) % kPlaces;
    table.byName[place] = {static_cast<std::uint16_t>(table.indexed + 1), topBits(hash)};
  }
  // Names are compared only where the hash bits agree: that keeps the
  // look-up out of the entries of other names.
  const std::size_t hash = std::hash<std::string_view>()(name);
  for (std::size_t place = hash % kPlaces; table.byName[place].slotPlusOne != 0;
       place = (place + 1) % kPlaces) {
    const ModuleTable::Place& at = table.byName[place];
    if (at.hashBits != topBits(hash)) continue;
    const ModuleIndex slot = at.slotPlusOne - 1u;
    if (table.entries[slot].name.view() == name) return slot;
  }
  if (table.moduleCount == kOverflowSlot) return kOverflowSlot;
  ModuleEntry& entry = table.entries[table.moduleCount];
  entry.name.Assign(name);
  entry.visited = false;
  return table.moduleCount++;
}

namespace {

// Finds the entry's source and keeps its path in the entry. Kept out of line
// so that the buffer for the path is not part of every frame of the
// recursion in VisitModule.
[[gnu::noinline]] bool LookUpSource(Run& run, ModuleEntry& entry) {
  Text<kName> path;
  const bool found = FindSource(run.redirections, run.fileSystem, entry.name.view(), path.ref());
  entry.sourcePath.Assign(path.view());
  return found;
}

}  // namespace

bool VisitModule(Run& run, const ImportNode& node) {
  ModuleEntry& entry = run.modules.entries[node.module];
  if (entry.visited) return true;
  // Marked before anything else, so that an import cycle back to this module
  // stops here.
  entry.visited = true;
  if (!LookUpSource(run, entry)) return true;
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
