// Everything one run of the tool owns.
#ifndef M2ORDER_DRIVER_RUN_H_
#define M2ORDER_DRIVER_RUN_H_

#include "driver/modules.h"
#include "location/redirections.h"
#include "os/console.h"
#include "os/file_system.h"
#include "scanner/scanner.h"
#include "text/text.h"

namespace m2order {

struct Run {
  Run(FileSystem& fileSystem, LineSink& out, ErrorSink& errors)
      : fileSystem(fileSystem), out(out), errors(errors) {}

  FileSystem& fileSystem;
  LineSink& out;      // the result
  ErrorSink& errors;  // fatal errors and warnings
  Text<kName> baseDirectory;
  ModuleTable modules;
  RedirectionTable redirections;
  Scanner scanner;
  bool overflowReported = false;  // the full module table has been told
};

}  // namespace m2order

#endif  // M2ORDER_DRIVER_RUN_H_
