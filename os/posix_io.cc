// SPDX-License-Identifier: Apache-2.0
#include "os/posix_io.h"

#include <unistd.h>

#include <cerrno>

#include "os/error.h"

namespace m2order {

// Calls write on whatever remains until nothing does, since one call may take fewer bytes than
// asked.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      const int error = LastError();
      // The interrupted call wrote nothing, so the same bytes go again.
      if (error == EINTR) continue;
      return error;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace m2order
