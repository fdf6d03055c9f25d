// SPDX-License-Identifier: Apache-2.0
// Writing to POSIX file descriptors.
#ifndef M2ORDER_OS_POSIX_IO_H_
#define M2ORDER_OS_POSIX_IO_H_

#include <string_view>

namespace m2order {

// Writes all of `bytes` to `fd`, going on after interruptions. Returns 0, or
// the errno value of the failure.
int WriteAll(int fd, std::string_view bytes);

}  // namespace m2order

#endif  // M2ORDER_OS_POSIX_IO_H_
