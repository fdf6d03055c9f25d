// SPDX-License-Identifier: Apache-2.0
#include "location/source_lookup.h"

#include "text/text.h"

namespace m2order {

bool FindSource(const RedirectionTable& table, FileSystem& fileSystem, std::string_view moduleName,
                std::string* sourcePath, SearchTrace* trace) {
  std::string fileName;
  fileName.reserve(moduleName.size() + kSourceExtension.size());
  fileName.append(moduleName).append(kSourceExtension);
  if (fileName.size() >= kNameLimit) {
    if (trace != nullptr) *trace = {true, table.size(), 0};
    sourcePath->clear();
    return false;
  }
  return SearchRedirections(table, fileSystem, fileName, sourcePath, trace);
}

bool SearchRedirections(const RedirectionTable& table, FileSystem& fileSystem,
                        std::string_view fileName, std::string* path, SearchTrace* trace) {
  // Only the first matching redirection is used, found or not.
  const std::size_t first = table.FirstMatch(fileName);
  std::size_t asked = 0;
  bool found = false;
  if (first < table.size()) {
    for (const std::string& directory : table.directories(first)) {
      ++asked;
      if (directory.size() >= kNameLimit) continue;
      if (fileSystem.SearchDirectory(directory, fileName, path) && path->size() < kNameLimit) {
        found = true;
        break;
      }
    }
  }
  if (trace != nullptr) *trace = {false, first, asked};
  if (!found) path->clear();
  return found;
}

}  // namespace m2order
