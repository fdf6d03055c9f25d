#include "location/source_lookup.h"

#include "text/text.h"

namespace m2order {

bool FindSource(const RedirectionTable& table, FileSystem& fileSystem, std::string_view moduleName,
                std::string* sourcePath) {
  std::string fileName;
  fileName.reserve(moduleName.size() + kSourceExtension.size());
  fileName.append(moduleName).append(kSourceExtension);
  if (fileName.size() >= kNameLimit) {
    sourcePath->clear();
    return false;
  }
  return SearchRedirections(table, fileSystem, fileName, sourcePath);
}

bool SearchRedirections(const RedirectionTable& table, FileSystem& fileSystem,
                        std::string_view fileName, std::string* path) {
  // Only the first matching redirection is used, found or not.
  const std::size_t first = table.FirstMatch(fileName);
  if (first < table.size()) {
    for (const std::string& directory : table.directories(first)) {
      if (directory.size() >= kNameLimit) continue;
      if (fileSystem.SearchDirectory(directory, fileName, path) && path->size() < kNameLimit) {
        return true;
      }
    }
  }
  path->clear();
  return false;
}

}  // namespace m2order
