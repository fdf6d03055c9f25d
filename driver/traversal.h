// SPDX-License-Identifier: Apache-2.0
// The depth-first walk through a program's modules that finds them in
// initialisation order.
#ifndef M2ORDER_DRIVER_TRAVERSAL_H_
#define M2ORDER_DRIVER_TRAVERSAL_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/imports.h"
#include "driver/module_table.h"
#include "location/redirections.h"
#include "location/source_lookup.h"
#include "os/file_system.h"
#include "scanner/scanner.h"

namespace m2order {

// What a traversal meets that the user may hear of, told as it is met. The
// traversal decides nothing by it: what is told, and how, is the report's.
class TraversalReport {
 public:
  // The source of modules[module] was looked for; found when its
  // sourcePath is set. The program is the module imported by kNoModule.
  virtual void SourceLookedUp(const ModuleTable& modules, ModuleIndex module) = 0;
  // The definition module of modules[module] was looked for as `trace`
  // tells; found when its definitionPath is set.
  virtual void DefinitionLookedUp(const ModuleTable& modules, ModuleIndex module,
                                  const SearchTrace& trace) = 0;
  // The imports of the file at `path` were read with `scanner`, which tells
  // where it stopped and what it left open, and `stray` where the import
  // section ended astray. A read error is told as a failure instead.
  virtual void ImportsRead(std::string_view path, const Scanner& scanner,
                           const StrayEnd& stray) = 0;
  // An import closed a cycle: `cycle` runs from the module imported to the
  // one that imports it.
  virtual void CycleClosed(const ModuleTable& modules, std::span<const ModuleIndex> cycle) = 0;
  // The module table is full: `name`, imported by the file at `path`, and
  // every new module met after it are left out. Told once.
  virtual void TableFull(std::string_view name, std::string_view path) = 0;
  // The run ends: a file could not be opened, read or listed.
  virtual void Failed(const FileError& error) = 0;
  // The run ends: the source at `path`, found before, is no longer a
  // regular file.
  virtual void NoLongerAFile(std::string_view path) = 0;

 protected:
  ~TraversalReport() = default;
};

// How a traversal ended.
enum class TraversalEnd {
  kDone,             // the program's source was found and everything it reaches visited
  kProgramNotFound,  // the program's own source was not found; reported
  kFailed,           // a fatal error was reported
};

// What a traversal keeps beyond the order.
struct TraversalWants {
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
  // Sources are looked up through `redirections` and read from
  // `fileSystem`; what is met goes to `report`. All must outlive the
  // traversal.
  Traversal(const RedirectionTable& redirections, FileSystem& fileSystem, TraversalReport& report,
            TraversalWants wants)
      : redirections_(redirections), fileSystem_(fileSystem), report_(report), wants_(wants) {}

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

 private:
  // How looking a file up went.
  enum class Found : std::uint8_t { kYes, kNo, kFailed };

  bool Visit(ModuleIndex module);
  // Visits the import `next` of the visit in progress of `module`, whose
  // later imports start at pending_[later].
  bool VisitImport(ModuleIndex module, ModuleImport next, std::size_t later);
  // Looks the module's source up, and its definition module when those are
  // read.
  Found LookUp(ModuleIndex module);
  // Looks the definition module of `module` up; false when that failed.
  bool LookUpDefinition(ModuleIndex module);
  // Reports the failure of a look-up, when it failed; true then.
  bool Failed(const FileError& error);
  // Notes the directories that a look-up searched in vain.
  void NoteSearchedInVain(const SearchTrace& trace, bool found);
  // Reads the imports of `module`'s definition module, when one was found,
  // and of its source, and enters them in the table; appends their slots to
  // *imports in that order.
  bool ReadImportsOf(ModuleIndex module, std::vector<ModuleImport>* imports);
  // The same for the one file at `path`.
  bool ReadImportsIn(ModuleIndex module, std::string_view path, bool isDefinition,
                     std::vector<ModuleImport>* imports);
  // Enters the names just read from the file at `path` of `module`.
  void EnterImports(ModuleIndex module, std::string_view path, bool isDefinition,
                    std::vector<ModuleImport>* imports);

  const RedirectionTable& redirections_;
  FileSystem& fileSystem_;
  TraversalReport& report_;
  const TraversalWants wants_;
  ModuleTable modules_;
  std::string path_;  // the path a look-up found, until the table keeps it
  Scanner scanner_;
  ImportedNames names_;  // the names read from the current source
  std::vector<ModuleIndex> order_;
  std::vector<std::pair<ModuleIndex, ModuleIndex>> imports_;
  // By module, when wanted: the imports read from its files.
  std::vector<std::vector<ModuleImport>> importLists_;
  // For each module, the last module it was imported by, so that each
  // import goes into imports_ once; empty unless the import graph is wanted.
  std::vector<ModuleIndex> lastImporter_ =
      std::vector<ModuleIndex>(wants_.importGraph ? kModuleSlots : 0, kNoModule);
  std::vector<ModuleIndex> chain_;  // the visits in progress, outermost first
  // The imports of the visits in progress, outermost visit's first.
  std::vector<ModuleImport> pending_;
  std::vector<std::string> searchedInVain_;
  // For each directory list, how many of its first directories are in
  // searchedInVain_: redirections that share a list note them once.
  std::vector<std::uint32_t> inVainNoted_ =
      std::vector<std::uint32_t>(redirections_.listCount(), 0);
  bool overflowReported_ = false;  // the full module table has been told
};

}  // namespace m2order

#endif  // M2ORDER_DRIVER_TRAVERSAL_H_
