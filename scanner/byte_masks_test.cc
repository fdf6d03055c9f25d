// SPDX-License-Identifier: Apache-2.0
#include "scanner/byte_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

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

TEST(IdentifierRunTest, MeasuresUpToTheFirstOtherByte) {
  struct Case {
    std::string bytes;
    std::size_t length;
  };
  const Case cases[] = {
      {"Abc_9$ x", 6},
      {"a\xC3\xA9", 1},  // a letter outside A-Z ends the run
      {"Z@[`{/:", 1},    // the bytes beside the ranges
      {std::string(40, 'q') + "-", 40},
      {std::string("ab\0cd", 5), 2},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes + std::string(16, '\0');  // room for the bytes read past
    EXPECT_EQ(IdentifierRun(bytes.data()), c.length) << c.bytes;
    EXPECT_EQ(IdentifierRunPlain(bytes.data()), c.length) << c.bytes;
  }
}

TEST(PassStopTest, StopsAtTheTokenOrWhereALookIsNeeded) {
  struct Case {
    std::string bytes;
    std::size_t length;
  };
  const Case cases[] = {
      {"MODULE Abc; x", 10},
      {"a, b (* c; *)", 5},
      {"a <* b *>;", 2},
      {"a \x1A;", 2},
      {std::string(40, 'q') + ";", 40},
      {std::string("ab\0;", 4), 2},
      {"a)>*\r\n;", 6},  // none of these stops it
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes + std::string(16, '\0');  // room for the bytes read past
    EXPECT_EQ(PassStop(bytes.data(), ';'), c.length) << c.bytes;
    EXPECT_EQ(PassStopPlain(bytes.data(), ';'), c.length) << c.bytes;
  }
}

#if defined(__SSE2__)
// Fills `bytes` with bytes drawn from `common`, and about one in `oneIn` of
// any value.
void Draw(std::string& bytes, std::mt19937& random, std::string_view common, unsigned oneIn) {
  for (char& byte : bytes) {
    byte = random() % oneIn == 0 ? static_cast<char>(random()) : common[random() % common.size()];
  }
}

// Holds `sse2` to `plain` on 20 000 random strings drawn as Draw draws
// them, at every alignment, each ended by a NUL before the room read past it.
template <typename Measure>
void ExpectAlikeOnNulEndedBytes(unsigned seed, std::string_view common, unsigned oneIn,
                                Measure sse2, Measure plain) {
  std::mt19937 random(seed);
  std::string bytes(96, 'a');
  for (int round = 0; round < 20000; ++round) {
    Draw(bytes, random, common, oneIn);
    bytes[79] = '\0';
    const char* start = bytes.data() + round % 16;
    ASSERT_EQ(sse2(start), plain(start)) << "round " << round;
  }
}

TEST(PassStopTest, Sse2StopsAsThePlainLoopDoes) {
  using Stop = std::size_t (*)(const char*);
  ExpectAlikeOnNulEndedBytes<Stop>(
      5, "aZ ,*)\r\n", 8, [](const char* at) { return PassStopSse2(at, ','); },
      [](const char* at) { return PassStopPlain(at, ','); });
}

TEST(IdentifierRunTest, Sse2MeasuresAsThePlainLoopDoes) {
  // Mostly identifier characters, so that runs cross 16 bytes.
  ExpectAlikeOnNulEndedBytes(26, "aZ_$09x", 16, IdentifierRunSse2, IdentifierRunPlain);
}

TEST(StarsAndLineFeedsTest, Sse2MasksAsThePlainLoopDoes) {
  // Bytes drawn mostly from those that count, at every alignment.
  const std::string common = std::string("*\n\0 (<)>\r\x1A", 10) + "\x80\xAA\xFF" + "x";
  std::mt19937 random(64);
  std::string bytes(kWindowSize + 16, ' ');
  for (int round = 0; round < 20000; ++round) {
    Draw(bytes, random, common, 4);
    const char* window = bytes.data() + round % 16;
    ASSERT_EQ(StarsAndLineFeedsSse2(window), StarsAndLineFeedsPlain(window)) << "round " << round;
  }
}
#endif

}  // namespace
}  // namespace m2order
