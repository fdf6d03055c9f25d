// SPDX-License-Identifier: Apache-2.0
#include "scanner/byte_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace m2order {
namespace {

TEST(StarsAndLineFeedsTest, MarksStarsAndLfs) {
  std::string window(kWindowSize, 'a');
  window.replace(0, 3, "(*)");
  window.replace(20, 4, "\n\0\r\x1A", 4);
  window[40] = static_cast<char>('*' | 0x80);
  window[41] = static_cast<char>('\n' | 0x80);
  window[63] = '*';
  const std::uint64_t expected =
      (std::uint64_t{1} << 1) | (std::uint64_t{1} << 20) | (std::uint64_t{1} << 63);
  EXPECT_EQ(StarsAndLineFeeds(window.data()), expected);
}

TEST(StarRunTest, CountsTheStarsOfARun) {
  for (const std::size_t length : {1, 2, 15, 16, 17, 31, 32, 33, 80}) {
    // Room for the bytes read past the run.
    const std::string bytes = std::string(length, '*') + ")" + std::string(16, '*');
    EXPECT_EQ(StarRun(bytes.data()), length);
    EXPECT_EQ(StarRunPlain(bytes.data()), length);
  }
}

#if defined(__SSE2__)
TEST(StarsAndLineFeedsTest, Sse2MasksAsThePlainLoopDoes) {
  // Bytes drawn mostly from those that count, at every alignment.
  const std::string common = std::string("*\n\0 (<)>\r\x1A", 10) + "\x80\xAA\xFF" + "x";
  std::mt19937 random(64);
  std::string bytes(kWindowSize + 16, ' ');
  for (int round = 0; round < 20000; ++round) {
    for (char& byte : bytes) {
      byte = random() % 4 == 0 ? static_cast<char>(random()) : common[random() % common.size()];
    }
    const char* window = bytes.data() + round % 16;
    ASSERT_EQ(StarsAndLineFeedsSse2(window), StarsAndLineFeedsPlain(window)) << "round " << round;
  }
}
#endif

}  // namespace
}  // namespace m2order
