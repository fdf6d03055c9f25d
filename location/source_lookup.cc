#include "location/source_lookup.h"

namespace m2order {

bool FindSource(const RedirectionTable& table, FileSystem& fileSystem, std::string_view moduleName,
                TextRef sourcePath) {
  Text<kName> fileName;
  // A cut file name would name another file: such a module is not found.
  if (!fileName.Assign(moduleName) || !fileName.Append(kSourceExtension) || fileName.full()) {
    sourcePath.Clear();
    return false;
  }
  return SearchRedirections(table, fileSystem, fileName.view(), sourcePath);
}

bool SearchRedirections(const RedirectionTable& table, FileSystem& fileSystem,
                        std::string_view fileName, TextRef path) {
  // Only the first matching redirection is used, found or not.
  const std::uint32_t first = FirstMatchingRedirection(table, fileName);
  if (first < table.count) {
    const Redirection& entry = table.entries[first];
    for (const DirNode* node = entry.directories.get(); node != nullptr; node = node->next.get()) {
      if (node->path.full()) continue;
      if (fileSystem.SearchDirectory(node->path.view(), fileName, path)) return true;
    }
  }
  path.Clear();
  return false;
}

}  // namespace m2order
