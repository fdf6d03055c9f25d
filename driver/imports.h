// Reading a module's import clauses.
#ifndef M2ORDER_DRIVER_IMPORTS_H_
#define M2ORDER_DRIVER_IMPORTS_H_

#include <memory>

#include "driver/modules.h"

namespace m2order {

// Reads the import section of the source at the sourcePath of the node's
// module: after the module heading (up to its first ";"), the clauses
// "IMPORT a, b;" and "FROM m IMPORT ...;" until any other identifier or the
// end of the text. Every imported module is entered with FindOrAddModule, and
// *imports receives one node per imported name, the name that stands last
// first. A source that cannot be opened gives the empty list. Returns false
// after reporting a read error, which ends the run.
bool ReadImports(Run& run, const ImportNode& node, std::unique_ptr<ImportNode>* imports);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_IMPORTS_H_
