// SPDX-License-Identifier: Apache-2.0
// Reading a module's import clauses.
#ifndef M2ORDER_DRIVER_IMPORTS_H_
#define M2ORDER_DRIVER_IMPORTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "os/byte_source.h"
#include "scanner/scanner.h"

namespace m2order {

// A module name as an import clause names it, and the line it stands on.
struct ImportedName {
  std::string name;
  std::uint32_t line = 0;
};

// The import forms of other compilers that are read as such.
struct ImportForms {
  bool aliases = false;  // "IMPORT a := M" imports M, in every place a name can take
};

// Where an import section ended without the word that ends one in a
// Modula-2 module (a declaration, BEGIN, END, ...) or the end of the text.
struct StrayEnd {
  std::string found;  // the token where the reading went astray, ":=" for the two; empty: none
  std::uint32_t line = 0;
  bool aliasForm = false;  // the form "IMPORT a := M", not read as such
};

// Reads the import section of the source `source` with `scanner`: after the
// module heading (up to its first ";"), the clauses "IMPORT a, b;" and
// "FROM m IMPORT ...;" until any other identifier or the end of the text.
// Sets *names to the imported module names in source order, one per name
// read, repeats included, each with its line, and *stray to where the section ended astray, if
// it did: at a word no module puts there, or after a token that breaks the
// clause the reading was in. Afterwards scanner.stop() tells whether the
// reading was cut short.
void ReadImports(Scanner& scanner, ByteSource& source, const ImportForms& forms,
                 std::vector<ImportedName>* names, StrayEnd* stray);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_IMPORTS_H_
