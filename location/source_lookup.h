// SPDX-License-Identifier: Apache-2.0
// Finding a module's implementation source through the redirection table.
#ifndef M2ORDER_LOCATION_SOURCE_LOOKUP_H_
#define M2ORDER_LOCATION_SOURCE_LOOKUP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "location/redirections.h"
#include "os/file_system.h"

namespace m2order {

// The extensions of a module's implementation source and of its
// definition module.
inline constexpr std::string_view kSourceExtension = ".MOD";
inline constexpr std::string_view kDefinitionExtension = ".DEF";

// What a look-up did, for telling the user.
struct SearchTrace {
  bool fileNameTooLong = false;  // the file name has kNameLimit characters or more
  // The redirection used; the table's size when none matched.
  std::uint32_t redirection = 0;
  // How many of its directories were asked, from the first; the last of
  // them is where a search failed.
  std::uint32_t directoriesAsked = 0;
};

// Looks for the file moduleName + ".MOD". Returns true and sets *sourcePath
// to its path when found; otherwise returns false and empties *sourcePath,
// with error->code 0 when it is not there and else the failure that left
// that unknown. A file name of kNameLimit characters or more is never
// found. Fills *trace when given.
bool FindSource(const RedirectionTable& table, FileSystem& fileSystem, std::string_view moduleName,
                std::string* sourcePath, FileError* error, SearchTrace* trace = nullptr);

// The same for the definition module, moduleName + ".DEF".
bool FindDefinition(const RedirectionTable& table, FileSystem& fileSystem,
                    std::string_view moduleName, std::string* path, FileError* error,
                    SearchTrace* trace = nullptr);

// Looks for `fileName` in the directories of the first redirection whose
// pattern it matches, in their order, and in no other. A directory, or a
// path found, of kNameLimit characters or more counts as holding nothing.
// Returns true and sets *path to the found path on success; otherwise
// returns false and empties *path, with error->code 0 when no directory
// holds the file and else the failure of the search that stopped it. Fills
// *trace when given.
bool SearchRedirections(const RedirectionTable& table, FileSystem& fileSystem,
                        std::string_view fileName, std::string* path, FileError* error,
                        SearchTrace* trace = nullptr);

}  // namespace m2order

#endif  // M2ORDER_LOCATION_SOURCE_LOOKUP_H_
