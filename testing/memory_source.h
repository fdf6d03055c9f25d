// SPDX-License-Identifier: Apache-2.0
// A ByteSource over bytes in memory, for the tests, fuzz targets and
// benchmarks.
#ifndef M2ORDER_TESTING_MEMORY_SOURCE_H_
#define M2ORDER_TESTING_MEMORY_SOURCE_H_

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "os/byte_source.h"

namespace m2order::test {

// Hands out `bytes`, which must outlive the source, at most `readSize`
// bytes a Read, so that reads can be made to end at every place; fails with
// `failWith` once `failAt` bytes have been handed out.
class MemorySource : public ByteSource {
 public:
  // As large a read as is asked for; never failing.
  static constexpr std::size_t kUnlimited = std::string_view::npos;

  explicit MemorySource(std::string_view bytes, std::size_t readSize = kUnlimited,
                        std::size_t failAt = kUnlimited, int failWith = EIO)
      : bytes_(bytes),
        readSize_(readSize == 0 ? 1 : readSize),
        failAt_(failAt),
        failWith_(failWith) {}

  long Read(char* buffer, std::size_t capacity, int* error) override;

 private:
  std::string_view bytes_;
  std::size_t readSize_;
  std::size_t failAt_;
  int failWith_;
  std::size_t pos_ = 0;
};

}  // namespace m2order::test

#endif  // M2ORDER_TESTING_MEMORY_SOURCE_H_
