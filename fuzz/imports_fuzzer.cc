// SPDX-License-Identifier: Apache-2.0
// Reads the import section of arbitrary bytes as a module source and checks
// the names read; enters them in a module table that is empty and in one two
// slots short of full and checks the table; and runs a traversal through a
// module with that source, once as the starting module and once with the
// traversal's table two slots short of full, and checks its table, its
// output and its messages.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/account.h"
#include "driver/imports.h"
#include "driver/output.h"
#include "driver/traversal.h"
#include "fuzz/checks.h"
#include "location/redirections.h"
#include "scanner/scanner.h"
#include "testing/memory_file_system.h"
#include "testing/memory_source.h"
#include "tests/sinks.h"
#include "text/text.h"

namespace {

using namespace m2order;
using fuzz::Check;
using fuzz::IsIdentifier;

constexpr std::string_view kOverflowWarning = "warning: more than 2047 modules: ";
// The most bytes a source in memory hands out a read.
constexpr std::size_t kReadSize = 16384;
// The names besides "P" in a table two slots short of full.
constexpr std::uint32_t kTableFiller = kOverflowSlot - 3;
// The modules S imports before P, which leave the traversal's table two
// slots short of full once P is entered: S, the fillers and P.
constexpr std::uint32_t kTraversalFiller = kOverflowSlot - 4;

// The import names of `source`, where and why the scanning stopped, and
// where the import section ended astray.
struct Imports {
  std::vector<std::string> names;
  ScanStop stop = ScanStop::kNone;
  std::uint32_t stopLine = 0;
  StrayEnd stray;
};

Imports Read(std::string_view source, const ImportForms& forms) {
  test::MemorySource bytes(source, kReadSize);
  Scanner scanner;
  Imports imports;
  ImportedNames read;
  ReadImports(scanner, bytes, forms, &read, &imports.stray);
  std::uint32_t line = 1;
  for (const ImportedName name : read) {
    // Names come in source order, each on a line the scanner reached.
    Check(name.line >= line && name.line <= scanner.line());
    line = name.line;
    imports.names.emplace_back(name.name);
  }
  imports.stop = scanner.stop();
  imports.stopLine = scanner.stopLine();
  Check(imports.stop != ScanStop::kReadError);
  for (const std::string& name : imports.names) {
    Check(name.size() <= kNameLimit && IsIdentifier(name));
  }
  Check(imports.stray.found.size() <= kNameLimit);
  Check(imports.stray.found.empty() || imports.stray.line != 0);
  Check(!imports.stray.aliasForm || (imports.stray.found == ":=" && !forms.aliases));
  return imports;
}

// Alias imports read as such change nothing in a source without ":".
void CheckAliases(std::string_view source, const Imports& plain) {
  const Imports aliases = Read(source, {.aliases = true});
  if (source.find(':') != std::string_view::npos) return;
  Check(aliases.names == plain.names);
  Check(aliases.stray.found == plain.stray.found && aliases.stray.line == plain.stray.line);
}

// Enters `names` in a table that holds "P" and, when `nearlyFull`,
// kTableFiller more names, none of which the scanner can produce; checks the
// table.
void CheckTable(const std::vector<std::string>& names, bool nearlyFull) {
  // A table keeps its names in its own arena, so it is filled anew each
  // time rather than copied.
  ModuleTable table;
  Check(table.FindOrAdd("P") == 0);
  for (std::uint32_t i = 1; nearlyFull && i <= kTableFiller; ++i) {
    Check(table.FindOrAdd("#" + std::to_string(i)) == i);
  }
  const std::uint32_t startCount = table.moduleCount();

  std::vector<bool> entered(kOverflowSlot, false);
  for (const std::string& name : names) {
    const ModuleIndex module = table.FindOrAdd(name);
    if (module == kOverflowSlot) {
      Check(table.moduleCount() == kOverflowSlot);
      continue;
    }
    Check(module < table.moduleCount() && table[module].name == name);
    if (module == 0) continue;
    Check(module >= startCount);
    entered[module] = true;
  }
  Check(table.moduleCount() >= startCount && table.moduleCount() <= kOverflowSlot);
  Check(table[kOverflowSlot].name.empty());
  // Every name entered was imported, and every name stored, old or new,
  // leads back to its own slot: no name is stored twice.
  const std::uint32_t count = table.moduleCount();
  for (std::uint32_t i = startCount; i < count; ++i) Check(entered[i]);
  for (std::uint32_t i = 0; i < count; ++i) {
    Check(table.FindOrAdd(table[i].name) == i);
  }
  Check(table.moduleCount() == count);
}

std::string FillerName(std::uint32_t i) { return "Filler" + std::to_string(i); }

// Checks the messages of a traversal through P, whose source is at `path`:
// the overflow warning comes once, when it happens, and names the module
// `overflowName`; a long line is told once, with its number; so is the end
// of the text inside a comment, pragma or section, when no long line ended
// it.
void CheckMessages(const std::vector<std::string>& messages, const Imports& imports,
                   const std::string& path, const std::string* overflowName) {
  const std::string linePrefix = "warning: " + path + ": line ";
  const std::string unclosedPrefix = "warning: " + path + ":";
  std::size_t overflowWarnings = 0;
  std::size_t lineWarnings = 0;
  std::size_t unclosedWarnings = 0;
  std::size_t strayWarnings = 0;
  for (const std::string& message : messages) {
    if (message.starts_with(unclosedPrefix + std::to_string(imports.stray.line) +
                            ": the imports end at '")) {
      ++strayWarnings;
    } else if (message.starts_with(unclosedPrefix) && !message.starts_with(linePrefix)) {
      ++unclosedWarnings;
      Check(message.find(" opened here runs to the end of the file") != std::string::npos);
    } else if (message.starts_with(kOverflowWarning)) {
      ++overflowWarnings;
      Check(overflowName != nullptr &&
            message.starts_with(std::string(kOverflowWarning) + *overflowName + ", imported by " +
                                path + ","));
    } else {
      Check(message.starts_with(linePrefix + std::to_string(imports.stopLine) + " "));
      ++lineWarnings;
    }
  }
  Check(overflowWarnings == (overflowName != nullptr ? 1u : 0u));
  Check(lineWarnings <= 1);
  Check(unclosedWarnings <= 1);
  Check(unclosedWarnings == 0 || lineWarnings == 0);
  Check((lineWarnings == 1) == (imports.stop == ScanStop::kLineTooLong));
  Check(strayWarnings == (imports.stray.found.empty() ? 0u : 1u));
}

// Runs a traversal from "P", whose source is `source`, or when `nearlyFull`
// from "S", whose source imports kTraversalFiller modules and then "P"; only
// P.MOD and S.MOD exist. Checks the traversal's table against a table given
// the same names in the same order, and its output and messages.
void CheckTraversal(std::string_view source, const Imports& imports, bool nearlyFull) {
  static const std::string fillerSource = [] {
    std::string text = "MODULE S;\nIMPORT";
    for (std::uint32_t i = 1; i <= kTraversalFiller; ++i) text += " " + FillerName(i) + ",\n";
    return text + " P;\nEND S.\n";
  }();

  test::MemoryFileSystem fileSystem(kReadSize);
  fileSystem.AddFile("P.MOD", source);
  if (nearlyFull) fileSystem.AddFile("S.MOD", fillerSource);
  // The fillers match no pattern, so that passing over them is quick.
  RedirectionTable redirections;
  redirections.Add("P.MOD", {"."}, 1);
  redirections.Add("S.MOD", {"."}, 2);
  redirections.Finish();
  test::CollectErrors errors;
  const LoadResult loaded;
  RunAccount account(redirections, loaded, "VESK.RED", fileSystem, errors, false);
  Traversal traversal(redirections, fileSystem, account, {});
  Check(traversal.Run(nearlyFull ? "S" : "P") == TraversalEnd::kDone);

  // P's imports are entered after S and its imports; the first new name
  // that finds the table full is the one the overflow warning names.
  ModuleTable expected;
  if (nearlyFull) {
    // S and the modules it imports before P, as the traversal enters them.
    expected.FindOrAdd("S");
    for (std::uint32_t i = 1; i <= kTraversalFiller; ++i) expected.FindOrAdd(FillerName(i));
  }
  const ModuleIndex p = expected.FindOrAdd("P");
  const std::string* overflowName = nullptr;
  for (const std::string& name : imports.names) {
    if (expected.FindOrAdd(name) == kOverflowSlot && overflowName == nullptr) overflowName = &name;
  }
  const ModuleTable& table = traversal.modules();
  Check(table.moduleCount() == expected.moduleCount());
  for (std::uint32_t i = 0; i < table.moduleCount(); ++i) {
    Check(table[i].name == expected[i].name);
  }
  Check(table[kOverflowSlot].name.empty());

  // Nothing else has a source: P is written, then S.
  const std::string path(table[p].sourcePath);
  Check(path == "./P.MOD");
  Check(FormatOrder(traversal, false, "\r\n") == (nearlyFull ? "P\r\nS\r\n" : "P\r\n"));

  CheckMessages(errors.messages, imports, path, overflowName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const Imports imports = Read(source, {});
  CheckAliases(source, imports);
  CheckTable(imports.names, false);
  CheckTable(imports.names, true);
  CheckTraversal(source, imports, false);
  // Filling the traversal's table takes some 2000 visits, which would slow
  // the target down more than tenfold if done for every input. It is done
  // for the sources that import two or more modules besides P, which can
  // fill the table or overflow it; with fewer, that traversal differs from
  // the one above only in the slots its names get.
  const std::set<std::string_view> others(imports.names.begin(), imports.names.end());
  if (others.size() - others.count("P") >= 2) CheckTraversal(source, imports, true);
  return 0;
}
