// The table of modules met in a run, and the depth-first traversal that
// prints them in initialisation order.
#ifndef M2ORDER_DRIVER_MODULES_H_
#define M2ORDER_DRIVER_MODULES_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "location/redirections.h"
#include "os/console.h"
#include "os/file_system.h"
#include "scanner/scanner.h"

namespace m2order {

using ModuleIndex = std::uint32_t;

inline constexpr std::uint32_t kModuleSlots = 2048;
// Never named: every new module met once the other slots are taken maps here.
inline constexpr ModuleIndex kOverflowSlot = kModuleSlots - 1;

struct ModuleEntry {
  std::string name;  // as met: the starting module's from the command line, others as imported
  std::string sourcePath;  // set when the module's source is found
  bool visited = false;
};

// The modules met so far, each under the slot where its name was first met.
class ModuleTable {
 public:
  // The slot of the module called `name` (compared exactly), entering the
  // name when it is new. Once kOverflowSlot modules are stored, every new
  // name maps to kOverflowSlot, whose name stays empty.
  ModuleIndex FindOrAdd(std::string_view name);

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

  std::vector<ModuleEntry> entries_;
  ModuleEntry overflow_;
  // Every stored slot by a hash of its name, with open addressing and linear probing.
  std::array<Place, 2 * kModuleSlots> byName_ = {};
};

// One run's walk through the modules of a program.
class Traversal {
 public:
  // Sources are looked up through `redirections` and read from
  // `fileSystem`; module names go to `out`, fatal errors and warnings to
  // `errors`. All must outlive the traversal.
  Traversal(const RedirectionTable& redirections, FileSystem& fileSystem, LineSink& out,
            ErrorSink& errors)
      : redirections_(redirections), fileSystem_(fileSystem), out_(out), errors_(errors) {}

  // Visits the module `startName` and every module it reaches: each module
  // whose source is found is written to `out` after the modules it imports,
  // which are visited from the last one named to the first. A module is
  // visited once, where it is first reached. An empty name visits nothing.
  // Returns false when a fatal error has been reported and the run must stop.
  bool Run(std::string_view startName);

  const ModuleTable& modules() const { return modules_; }

 private:
  bool Visit(ModuleIndex module);
  // Reads the imports of `module`'s source and enters them in the table;
  // *imports gets their slots in source order.
  bool ReadImportsOf(ModuleIndex module, std::vector<ModuleIndex>* imports);

  const RedirectionTable& redirections_;
  FileSystem& fileSystem_;
  LineSink& out_;
  ErrorSink& errors_;
  ModuleTable modules_;
  Scanner scanner_;
  std::vector<std::string> names_;  // the names read from the current source
  bool overflowReported_ = false;   // the full module table has been told
};

}  // namespace m2order

#endif  // M2ORDER_DRIVER_MODULES_H_
