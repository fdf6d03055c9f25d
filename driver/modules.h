// SPDX-License-Identifier: Apache-2.0
// The table of modules met in a run, and the depth-first traversal that
// prints them in initialisation order.
#ifndef M2ORDER_DRIVER_MODULES_H_
#define M2ORDER_DRIVER_MODULES_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/imports.h"
#include "location/redirections.h"
#include "location/source_lookup.h"
#include "os/console.h"
#include "os/file_system.h"
#include "scanner/scanner.h"

namespace m2order {

using ModuleIndex = std::uint32_t;

inline constexpr std::uint32_t kModuleSlots = 2048;
// Never named: every new module met once the other slots are taken maps here.
inline constexpr ModuleIndex kOverflowSlot = kModuleSlots - 1;

// Stands for "no module" where a ModuleIndex is expected.
inline constexpr ModuleIndex kNoModule = kModuleSlots;

struct ModuleEntry {
  std::string name;            // as met: the program's from the command line, others as imported
  std::string sourcePath;      // set when the module's source is found
  std::string definitionPath;  // set when definition modules are read and the module's is found
  // The module whose import the traversal first reached it by, and the line
  // of that import in its source (or in its definition module); kNoModule
  // for the program.
  ModuleIndex importedBy = kNoModule;
  std::uint32_t importLine = 0;
  bool importInDefinition = false;  // the import stands in importedBy's definition module
  SearchTrace search;               // how its source was looked for, once visited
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

// The file of `importer` that an import stands in.
inline const std::string& ImportFile(const ModuleEntry& importer, bool inDefinition) {
  return inDefinition ? importer.definitionPath : importer.sourcePath;
}

// The file that holds the import the traversal reached `module` by.
// REQUIRES: modules[module].importedBy != kNoModule.
inline const std::string& ImportingFile(const ModuleTable& modules, ModuleIndex module) {
  const ModuleEntry& entry = modules[module];
  return ImportFile(modules[entry.importedBy], entry.importInDefinition);
}

// One import read from a module's definition module or source: the module
// it names, and the line it stands on.
struct ModuleImport {
  ModuleIndex module;
  std::uint32_t line;
  bool inDefinition = false;  // read from the definition module
};

// How a traversal ended.
enum class TraversalEnd {
  kDone,             // the program's source was found and everything it reaches visited
  kProgramNotFound,  // the program's own source was not found; reported
  kFailed,           // a fatal error was reported
};

// What a traversal does beyond finding the order the plain way.
struct TraversalWants {
  bool account = false;      // tell every look-up on the error sink
  bool importGraph = false;  // keep imports()
  bool importLists = false;  // keep importsOf()
  ImportForms forms;         // the import forms of other compilers read as such
  // Read the definition module of each module whose source is found; its
  // imports count as the module's own, before those of the source.
  bool definitions = false;
};

// One run's walk through the modules of a program.
class Traversal {
 public:
  // Sources are looked up through `redirections`, which were read from
  // `redirectionFile` (as shown in messages), and read from `fileSystem`.
  // `readShort` says why the redirections may lack a line that the file
  // shows, told where the program is not found; empty when they do not.
  // Fatal errors, warnings and the account `wants` asks for go to `errors`.
  // All must outlive the traversal.
  Traversal(const RedirectionTable& redirections, std::string redirectionFile,
            std::string readShort, FileSystem& fileSystem, ErrorSink& errors, TraversalWants wants)
      : redirections_(redirections),
        redirectionFile_(std::move(redirectionFile)),
        readShort_(std::move(readShort)),
        fileSystem_(fileSystem),
        errors_(errors),
        explain_(wants.account),
        keepImports_(wants.importGraph),
        forms_(wants.forms),
        definitions_(wants.definitions),
        keepLists_(wants.importLists) {}

  // Visits the program module `programName` and every module it reaches.
  // Each module is visited once, where it is first reached; a module whose
  // source is found is put in order() after the modules it imports, which
  // are visited from the last one named to the first.
  TraversalEnd Run(std::string_view programName);

  const ModuleTable& modules() const { return modules_; }
  // The modules whose sources were found, in initialisation order.
  const std::vector<ModuleIndex>& order() const { return order_; }
  // Each import met, importer first, once per pair, in the order met; empty
  // unless the import graph was wanted.
  const std::vector<std::pair<ModuleIndex, ModuleIndex>>& imports() const { return imports_; }
  // The directories searched in vain, for sources and definition modules,
  // each once, in the order searched.
  const std::vector<std::string>& searchedInVain() const { return searchedInVain_; }
  // The imports read from `module`'s definition module and source, in that
  // order and in source order, repeats included; empty unless the import
  // lists were wanted.
  const std::vector<ModuleImport>& importsOf(ModuleIndex module) const;

  // Tells on the error sink, each line indented, how the source of
  // `module`, a module visited, was looked for.
  void TellSearch(ModuleIndex module);

 private:
  // How looking a file up went.
  enum class Found : std::uint8_t { kYes, kNo, kFailed };

  bool Visit(ModuleIndex module);
  // Looks the module's source up, and its definition module when those are
  // read, telling the user as asked; a failure is reported.
  Found LookUp(ModuleIndex module, bool isProgram);
  // Looks the definition module of `module` up; false when that failed.
  bool LookUpDefinition(ModuleIndex module);
  // Reports the failure of a look-up, when it failed; true then.
  bool Failed(const FileError& error);
  // Notes the directories that a look-up searched in vain.
  void NoteSearchedInVain(const SearchTrace& trace, bool found);
  // Writes what a look-up did, each line indented; `missing` is the last
  // line when nothing was found.
  void TellSearch(std::string_view fileName, const SearchTrace& trace, const std::string& found,
                  std::string_view missing);
  // Reads the imports of `module`'s definition module, when one was found,
  // and of its source, and enters them in the table; appends their slots to
  // *imports in that order.
  bool ReadImportsOf(ModuleIndex module, std::vector<ModuleImport>* imports);
  // The same for the one file at `path`.
  bool ReadImportsIn(ModuleIndex module, const std::string& path, bool isDefinition,
                     std::vector<ModuleImport>* imports);
  void TellCycle(ModuleIndex module);
  // Warns when the source at `path` ended inside a comment, pragma or section.
  void TellUnclosed(const std::string& path);
  // Warns when the import section of the source at `path` ended astray.
  void TellStray(const std::string& path, const StrayEnd& stray);

  const RedirectionTable& redirections_;
  const std::string redirectionFile_;
  const std::string readShort_;
  FileSystem& fileSystem_;
  ErrorSink& errors_;
  const bool explain_;
  const bool keepImports_;
  const ImportForms forms_;
  const bool definitions_;
  const bool keepLists_;
  ModuleTable modules_;
  Scanner scanner_;
  std::vector<ImportedName> names_;  // the names read from the current source
  std::vector<ModuleIndex> order_;
  std::vector<std::pair<ModuleIndex, ModuleIndex>> imports_;
  // By module, when wanted: the imports read from its files.
  std::vector<std::vector<ModuleImport>> importLists_;
  // For each module, the last module it was imported by, so that each
  // import goes into imports_ once.
  std::vector<ModuleIndex> lastImporter_ = std::vector<ModuleIndex>(kModuleSlots, kNoModule);
  std::vector<ModuleIndex> chain_;  // the visits in progress, outermost first
  // The imports of the visits in progress, outermost visit's first.
  std::vector<ModuleImport> pending_;
  std::vector<std::string> searchedInVain_;
  // For each redirection, how many of its first directories are in searchedInVain_.
  std::vector<std::uint32_t> inVainNoted_ = std::vector<std::uint32_t>(redirections_.size(), 0);
  bool overflowReported_ = false;  // the full module table has been told
};

}  // namespace m2order

#endif  // M2ORDER_DRIVER_MODULES_H_
