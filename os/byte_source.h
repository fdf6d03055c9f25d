// SPDX-License-Identifier: Apache-2.0
// Sequential byte input: what the line reader reads from.
#ifndef M2ORDER_OS_BYTE_SOURCE_H_
#define M2ORDER_OS_BYTE_SOURCE_H_

#include <cstddef>

namespace m2order {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to `capacity` bytes into `buffer`. Returns the number read, 0 at
  // the end of the input, or -1 on a read error, with the error's errno value
  // in *error.
  virtual long Read(char* buffer, std::size_t capacity, int* error) = 0;
};

}  // namespace m2order

#endif  // M2ORDER_OS_BYTE_SOURCE_H_
