// SPDX-License-Identifier: Apache-2.0
#include "testing/memory_source.h"

#include <algorithm>
#include <cstring>

namespace m2order::test {

long MemorySource::Read(char* buffer, std::size_t capacity, int* error) {
  if (pos_ >= failAt_) {
    *error = failWith_;
    return -1;
  }
  // The check above keeps failAt_ - pos_ positive. Twelve bytes with a readSize_ of 5 come as 5,
  // 5, 2, then 0.
  const std::size_t n = std::min({capacity, readSize_, bytes_.size() - pos_, failAt_ - pos_});
  if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<long>(n);
}

}  // namespace m2order::test
