// The table of modules met in a run, and the depth-first traversal that
// prints them in initialisation order.
#ifndef M2ORDER_DRIVER_MODULES_H_
#define M2ORDER_DRIVER_MODULES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "text/text.h"

namespace m2order {

struct Run;

using ModuleIndex = std::uint32_t;

inline constexpr std::uint32_t kModuleSlots = 2048;
// Never named: every new module met once the other slots are taken maps here.
inline constexpr ModuleIndex kOverflowSlot = kModuleSlots - 1;

struct ModuleEntry {
  CompactText<kName> name;        // as met: slot 0 from the command line, others as imported
  CompactText<kName> sourcePath;  // set when the module's source is found
  bool visited = false;
};

struct ModuleTable {
  std::uint32_t moduleCount = 0;  // slots 0 to moduleCount-1 hold names; never above kOverflowSlot
  std::array<ModuleEntry, kModuleSlots> entries;
  // A place of the hash table below: slot+1 (0 while the place is free) and
  // the top bits of the hash of the slot's name.
  struct Place {
    std::uint16_t slotPlusOne;
    std::uint16_t hashBits;
  };
  // The slots 0 to indexed-1 by a hash of their names, with open addressing
  // and linear probing. Kept by FindOrAddModule, which also takes in slots
  // that were named and counted directly, as slot 0 is, and starts over when
  // moduleCount has gone down.
  std::array<Place, 2 * kModuleSlots> byName = {};
  std::uint32_t indexed = 0;
};

// One element of a module's import list.
struct ImportNode {
  ModuleIndex module = 0;
  std::unique_ptr<ImportNode> next;

  ImportNode() = default;
  // Releases the rest of the list one node at a time, so that lists of any
  // length go without deep recursion.
  ~ImportNode();
};

// The slot of the module called `name` (compared exactly), entering the name
// when it is new. Once kOverflowSlot modules are stored, every new name maps
// to kOverflowSlot and is not stored.
ModuleIndex FindOrAddModule(ModuleTable& table, std::string_view name);

// Visits the node's module unless it is already visited: looks up its
// source; when found, reads its imports, visits them in list order and then
// writes the module's name. Returns false when a fatal error has been
// reported and the run must stop.
bool VisitModule(Run& run, const ImportNode& node);

// Visits the starting module (slot 0), which writes the whole output. An
// empty starting name visits nothing and leaves moduleCount 0. Returns false
// on a fatal error.
bool RunTraversal(Run& run);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_MODULES_H_
