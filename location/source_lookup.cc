#include "location/source_lookup.h"

#include "wildcard/wildcard.h"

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
  for (std::uint32_t i = 0; i < table.count; ++i) {
    const Redirection& entry = table.entries[i];
    if (!WildcardMatch(fileName, entry.pattern.view())) continue;
    // Only the first matching redirection is used, found or not.
    for (const DirNode* node = entry.directories.get(); node != nullptr; node = node->next.get()) {
      if (node->path.full()) continue;
      if (fileSystem.SearchDirectory(node->path.view(), fileName, path)) return true;
    }
    break;
  }
  path.Clear();
  return false;
}

}  // namespace m2order
