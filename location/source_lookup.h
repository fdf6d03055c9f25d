// Finding a module's implementation source through the redirection table.
#ifndef M2ORDER_LOCATION_SOURCE_LOOKUP_H_
#define M2ORDER_LOCATION_SOURCE_LOOKUP_H_

#include <string_view>

#include "location/redirections.h"
#include "os/file_system.h"
#include "text/text.h"

namespace m2order {

// The extension of an implementation source.
inline constexpr std::string_view kSourceExtension = ".MOD";

// Looks for the file moduleName + ".MOD". Returns true and writes its path
// into `sourcePath` when found; otherwise returns false and leaves
// `sourcePath` empty. A name too long to leave room for the whole extension
// within kName-1 characters is never found.
bool FindSource(const RedirectionTable& table, FileSystem& fileSystem, std::string_view moduleName,
                TextRef sourcePath);

// Looks for `fileName` in the directories of the first redirection whose
// pattern it matches, in their order, and in no other. Returns true and
// writes the found path into `path` on success; otherwise returns false and
// empties `path`.
bool SearchRedirections(const RedirectionTable& table, FileSystem& fileSystem,
                        std::string_view fileName, TextRef path);

}  // namespace m2order

#endif  // M2ORDER_LOCATION_SOURCE_LOOKUP_H_
