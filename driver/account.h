// SPDX-License-Identifier: Apache-2.0
// The run's account on standard error: what the redirection file gave and
// lost, how each module was looked for, and what reading each source met.
// -v asks for all of it; without -v it tells the warnings, and how the
// program was looked for when it is not found.
#ifndef M2ORDER_DRIVER_ACCOUNT_H_
#define M2ORDER_DRIVER_ACCOUNT_H_

#include <span>
#include <string>
#include <string_view>

#include "driver/traversal.h"
#include "location/redirections.h"
#include "os/console.h"
#include "os/file_system.h"

namespace m2order {

class RunAccount final : public TraversalReport {
 public:
  // The redirections were read from `redirectionFile` (as shown in
  // messages) as `loaded` tells. The account goes to `errors`, in full when
  // `verbose`; paths are spelt by `fileSystem`. All must outlive the account.
  RunAccount(const RedirectionTable& redirections, const LoadResult& loaded,
             std::string redirectionFile, FileSystem& fileSystem, ErrorSink& errors, bool verbose);

  // Warns of what was not read of the redirection file, or not as written,
  // and, when verbose, tells what it gave; `base` is the program's folder.
  void TellRedirections(std::string_view base);

  // Tells, each line indented, how the source of `module` was looked for.
  void TellSearch(const ModuleEntry& module);

  // Where the account goes, for messages of the run's own.
  ErrorSink& errors() { return errors_; }

  void SourceLookedUp(const ModuleTable& modules, ModuleIndex module) override;
  void DefinitionLookedUp(const ModuleTable& modules, ModuleIndex module,
                          const SearchTrace& trace) override;
  void ImportsRead(std::string_view path, const Scanner& scanner, const StrayEnd& stray) override;
  void CycleClosed(const ModuleTable& modules, std::span<const ModuleIndex> cycle) override;
  void TableFull(std::string_view name, std::string_view path) override;
  void Failed(const FileError& error) override;
  void NoLongerAFile(std::string_view path) override;

 private:
  void WarnOfShortReading();
  void TellWhatWasRead(std::string_view base);
  // Writes what a look-up for `fileName` did, each line indented; `found`
  // is the file found, `missing` the last line when none was.
  void TellSearch(std::string_view fileName, const SearchTrace& trace, std::string_view found,
                  std::string_view missing);
  void TellUnclosed(std::string_view path, const Scanner& scanner);
  void TellStray(std::string_view path, const StrayEnd& stray);

  const RedirectionTable& redirections_;
  const LoadResult& loaded_;
  const std::string redirectionFile_;
  // Why the redirections may lack a line that the file shows, joined by
  // "; "; empty when they were read whole and as written.
  const std::string readShort_;
  FileSystem& fileSystem_;
  ErrorSink& errors_;
  const bool verbose_;
};

}  // namespace m2order

#endif  // M2ORDER_DRIVER_ACCOUNT_H_
