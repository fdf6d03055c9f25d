// SPDX-License-Identifier: Apache-2.0
// The files -o and --depfile name: the result, and the dependency file that
// names what the result was made from.
#ifndef M2ORDER_DRIVER_OUTPUT_FILES_H_
#define M2ORDER_DRIVER_OUTPUT_FILES_H_

#include <string>
#include <string_view>

#include "driver/options.h"
#include "driver/traversal.h"
#include "location/redirections.h"
#include "os/console.h"
#include "os/file_system.h"

namespace m2order {

// True when the paths `a` and `b` lead to one file, or would make one.
bool LeadToOneFile(FileSystem& fileSystem, const std::string& a, const std::string& b);

// Writes `text` to the file -o names, and the dependency file with it when
// one is asked for: both or, as far as the system allows, neither. Neither
// may be a file the run read: the redirection file (`redirectionFile`, as
// `loaded` tells) or a file `traversal` read. Returns false after reporting
// what could not be done.
bool WriteOutputFiles(const Options& options, std::string_view text, const Traversal& traversal,
                      const LoadResult& loaded, const std::string& redirectionFile,
                      FileSystem& fileSystem, ErrorSink& errors);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_OUTPUT_FILES_H_
