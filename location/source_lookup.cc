// SPDX-License-Identifier: Apache-2.0
#include "location/source_lookup.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "text/text.h"

namespace m2order {

namespace {

// Looks for the file moduleName + `extension`, as FindSource does.
bool FindModuleFile(const RedirectionTable& table, FileSystem& fileSystem,
                    std::string_view moduleName, std::string_view extension, std::string* path,
                    FileError* error, SearchTrace* trace) {
  // Cleared here because the return for an over-long name below never gets as far as
  // SearchRedirections, which clears it for itself.
  error->code = 0;
  const std::size_t size = moduleName.size() + extension.size();
  // The extension counts towards the limit: with the four characters of ".MOD", a module name of
  // 507 makes 511 and goes on, while 508 makes 512 and is refused.
  if (size >= kNameLimit) {
    // No redirection was tried, so the trace gives the table's size, the value that stands for no
    // match.
    if (trace != nullptr) *trace = {true, static_cast<std::uint32_t>(table.size()), 0};
    path->clear();
    return false;
  }
  // Put together on the stack: a look-up allocates nothing for the name.
  std::array<char, kNameLimit> fileName;
  // The inner copy returns the position just after the module name, which is where the extension
  // goes. No terminator is added; the view passed on carries the length.
  std::copy(extension.begin(), extension.end(),
            std::copy(moduleName.begin(), moduleName.end(), fileName.begin()));
  return SearchRedirections(table, fileSystem, std::string_view(fileName.data(), size), path, error,
                            trace);
}

}  // namespace

bool FindSource(const RedirectionTable& table, FileSystem& fileSystem, std::string_view moduleName,
                std::string* sourcePath, FileError* error, SearchTrace* trace) {
  return FindModuleFile(table, fileSystem, moduleName, kSourceExtension, sourcePath, error, trace);
}

bool FindDefinition(const RedirectionTable& table, FileSystem& fileSystem,
                    std::string_view moduleName, std::string* path, FileError* error,
                    SearchTrace* trace) {
  return FindModuleFile(table, fileSystem, moduleName, kDefinitionExtension, path, error, trace);
}

bool SearchRedirections(const RedirectionTable& table, FileSystem& fileSystem,
                        std::string_view fileName, std::string* path, FileError* error,
                        SearchTrace* trace) {
  error->code = 0;
  // Only the first matching redirection is used, found or not.
  const std::size_t first = table.FirstMatch(fileName);
  DirectoriesSearched searched;
  // An index equal to the table's size means that no pattern matched, so there is no directory
  // list to ask for.
  if (first < table.size()) {
    searched =
        fileSystem.SearchDirectories(table.directoryList(first), fileName, kNameLimit, path, error);
  }
  if (trace != nullptr) {
    *trace = {false, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(searched.asked)};
  }
  // Also covers the case where nothing matched and no search ran, so a path left by an earlier
  // look-up cannot remain.
  if (!searched.found) path->clear();
  return searched.found;
}

}  // namespace m2order
