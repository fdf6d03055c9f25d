// SPDX-License-Identifier: Apache-2.0
// The modules met in a run: one entry for each name, under a slot that
// stays its own for the run.
#ifndef M2ORDER_DRIVER_MODULE_TABLE_H_
#define M2ORDER_DRIVER_MODULE_TABLE_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "location/source_lookup.h"
#include "text/arena.h"
#include "text/text.h"

namespace m2order {

using ModuleIndex = std::uint32_t;

// Never named: every new module met once the other slots are taken maps here.
inline constexpr ModuleIndex kOverflowSlot = kModuleSlots - 1;

// Stands for "no module" where a ModuleIndex is expected.
inline constexpr ModuleIndex kNoModule = kModuleSlots;

// Its texts are kept by the table (ModuleTable::Keep). The flags come last,
// in the room the search trace leaves, so that an entry takes 56 bytes.
struct ModuleEntry {
  std::string_view name;        // as met: the program's from the command line, others as imported
  std::string_view sourcePath;  // set when the module's source is found
  // The module whose import the traversal first reached it by, and the line
  // of that import in its source (or in its definition module); kNoModule
  // for the program.
  ModuleIndex importedBy = kNoModule;
  std::uint32_t importLine = 0;
  SearchTrace search;               // how its source was looked for, once visited
  bool importInDefinition = false;  // the import stands in importedBy's definition module
  bool visited = false;
  bool inProgress = false;  // its imports are being visited
};

// The modules met so far, each under the slot where its name was first met.
class ModuleTable {
 public:
  // Room for every slot is set aside at once, untouched until used, so that
  // the table never moves its entries as it grows.
  ModuleTable() { entries_.reserve(kOverflowSlot); }

  // The slot of the module called `name` (compared exactly), entering the
  // name when it is new. Once kOverflowSlot modules are stored, every new
  // name maps to kOverflowSlot, whose name stays empty.
  ModuleIndex FindOrAdd(std::string_view name);

  // A copy of `text` that lasts as long as the table: for the paths of
  // entries.
  std::string_view Keep(std::string_view text) { return texts_.Store(text); }

  // The path of the module's definition module, when definition modules
  // are read and its was found; empty else. Kept beside the entries, as
  // most runs read none.
  std::string_view definitionPath(ModuleIndex module) const {
    return module < definitionPaths_.size() ? definitionPaths_[module] : std::string_view();
  }
  void SetDefinitionPath(ModuleIndex module, std::string_view path);

  // Slots 0 to moduleCount()-1 hold the names met, in the order met.
  std::uint32_t moduleCount() const { return static_cast<std::uint32_t>(entries_.size()); }
  // REQUIRES: module < moduleCount() or module == kOverflowSlot.
  ModuleEntry& operator[](ModuleIndex module) {
    return module == kOverflowSlot ? overflow_ : entries_[module];
  }
  const ModuleEntry& operator[](ModuleIndex module) const {
    return module == kOverflowSlot ? overflow_ : entries_[module];
  }

 private:
  // A place of the hash table by name: slot+1 (0 while the place is free)
  // and the top bits of the hash of the slot's name.
  struct Place {
    std::uint16_t slotPlusOne;
    std::uint16_t hashBits;
  };

  TextArena texts_;  // the names and paths of the entries
  std::vector<ModuleEntry> entries_;
  std::vector<std::string_view> definitionPaths_;  // by slot, once one is set
  ModuleEntry overflow_;
  // Every stored slot by a hash of its name, with open addressing and linear probing.
  std::array<Place, 2 * kModuleSlots> byName_ = {};
};

// The file of `importer` that an import stands in.
inline std::string_view ImportFile(const ModuleTable& modules, ModuleIndex importer,
                                   bool inDefinition) {
  return inDefinition ? modules.definitionPath(importer) : modules[importer].sourcePath;
}

// The file that holds the import the traversal reached `module` by.
// REQUIRES: modules[module].importedBy != kNoModule.
inline std::string_view ImportingFile(const ModuleTable& modules, ModuleIndex module) {
  const ModuleEntry& entry = modules[module];
  return ImportFile(modules, entry.importedBy, entry.importInDefinition);
}

// One import read from a module's definition module or source: the module
// it names, and the line it stands on.
struct ModuleImport {
  ModuleIndex module;
  std::uint32_t line;
  bool inDefinition = false;  // read from the definition module
};

}  // namespace m2order

#endif  // M2ORDER_DRIVER_MODULE_TABLE_H_
