// SPDX-License-Identifier: Apache-2.0
#include "scanner/byte_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace m2order {
namespace {

TEST(ByteMasksTest, MarksStarsAndLineEnds) {
  std::string window(kWindowSize, 'a');
  window[0] = '*';
  window[15] = '\n';
  window[16] = '\0';
  window[40] = '*';
  window[63] = '\n';
  window[20] = '\r';
  window[21] = '\x1A';
  window[22] = static_cast<char>('*' | 0x80);
  window[23] = static_cast<char>('\n' | 0x80);
  const ByteMasks masks = MaskBytes(window.data());
  EXPECT_EQ(masks.stars, (std::uint64_t{1} << 0) | (std::uint64_t{1} << 40));
  EXPECT_EQ(masks.lineEnds,
            (std::uint64_t{1} << 15) | (std::uint64_t{1} << 16) | (std::uint64_t{1} << 63));
}

#if defined(__SSE2__)
TEST(ByteMasksTest, Sse2MasksAsThePlainLoopDoes) {
  // Bytes drawn mostly from those that count, at every alignment.
  const std::string common = std::string("*\n\0 (<)>\r\x1A", 10) + "\x80\xAA\xFF" + "x";
  std::mt19937 random(64);
  std::string bytes(kWindowSize + 16, ' ');
  for (int round = 0; round < 20000; ++round) {
    for (char& byte : bytes) {
      byte = random() % 4 == 0 ? static_cast<char>(random()) : common[random() % common.size()];
    }
    const char* window = bytes.data() + round % 16;
    ASSERT_EQ(MaskBytesSse2(window), MaskBytesPlain(window)) << "round " << round;
  }
}
#endif

}  // namespace
}  // namespace m2order
