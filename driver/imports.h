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

// Reads the import section of the source `source` with `scanner`: after the
// module heading (up to its first ";"), the clauses "IMPORT a, b;" and
// "FROM m IMPORT ...;" until any other identifier or the end of the text.
// Sets *names to the imported module names in source order, one per name
// read, repeats included, each with its line. Afterwards scanner.stop() tells whether the
// reading was cut short.
void ReadImports(Scanner& scanner, ByteSource& source, std::vector<ImportedName>* names);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_IMPORTS_H_
