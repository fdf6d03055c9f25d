// SPDX-License-Identifier: Apache-2.0
// The result as one JSON document, for scripts and build tools. Its fields
// are described in docs/m2order-json.schema.json.
#ifndef M2ORDER_DRIVER_JSON_OUTPUT_H_
#define M2ORDER_DRIVER_JSON_OUTPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "driver/traversal.h"
#include "location/redirections.h"
#include "os/console.h"
#include "os/file_system.h"

namespace m2order {

// The document's version: it changes when a field changes its meaning or
// goes away, not when fields are added.
inline constexpr int kJsonVersion = 1;

// Passes every message on to another sink and keeps the warnings: the
// messages that start "warning: ", without that.
class WarningLog : public ErrorSink {
 public:
  explicit WarningLog(ErrorSink& next) : next_(next) {}
  void Report(std::string_view message) override;
  void Hint(std::string_view line) override { next_.Hint(line); }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  ErrorSink& next_;
  std::vector<std::string> warnings_;
};

// What the document tells besides what the traversal found.
struct RunFacts {
  std::string_view program;          // the program module's name
  std::string_view folder;           // the program's folder, "." when the argument names none
  std::string_view redirectionFile;  // as the system spells its path
  bool redirectionFileAbsent = false;
  const RedirectionTable& redirections;
  const std::vector<std::string>& warnings;
};

// The document for a traversal that ended kDone, run with the import graph
// and the import lists kept. Directories are spelt by `fileSystem`.
std::string FormatJson(const Traversal& traversal, const RunFacts& facts, FileSystem& fileSystem,
                       std::string_view lineEnd);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_JSON_OUTPUT_H_
