// SPDX-License-Identifier: Apache-2.0
// A ByteSource over bytes in memory, for the fuzz targets.
#ifndef M2ORDER_FUZZ_MEMORY_SOURCE_H_
#define M2ORDER_FUZZ_MEMORY_SOURCE_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "os/byte_source.h"

namespace m2order::fuzz {

// Hands out `bytes` (which must outlive the source) at most `chunk` bytes per
// Read, so that reads end at every possible place. Never fails.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = 16384)
      : bytes_(bytes), chunk_(chunk == 0 ? 1 : chunk) {}

  long Read(char* buffer, std::size_t capacity, int*) override {
    const std::size_t n = std::min({capacity, chunk_, bytes_.size()});
    if (n > 0) std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<long>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

}  // namespace m2order::fuzz

#endif  // M2ORDER_FUZZ_MEMORY_SOURCE_H_
