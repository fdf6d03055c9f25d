// SPDX-License-Identifier: Apache-2.0
#include "os/heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace m2order {
namespace {

TEST(BumpRegionTest, HandsOutAlignedBlocksInOrderUntilFull) {
  constexpr std::size_t kAlign = BumpRegion::kAlignment;
  alignas(kAlign) static char memory[8 * kAlign];
  BumpRegion region;
  EXPECT_EQ(region.Take(1), nullptr) << "no region yet";
  region.Assign(memory, sizeof memory);

  struct Case {
    std::size_t size;
    std::ptrdiff_t offset;  // of the block in the region; -1 for none
  };
  const Case cases[] = {
      {0, 0},  // a block of its own, like any other
      {1, kAlign},
      {kAlign, 2 * kAlign},
      {kAlign + 1, 3 * kAlign},
      {std::numeric_limits<std::size_t>::max(), -1},  // rounding it up would wrap
      {4 * kAlign, -1},                               // more than is left
      {2 * kAlign, 5 * kAlign},
      {1, 7 * kAlign},
      {1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    void* block = region.Take(c.size);
    if (c.offset < 0) {
      EXPECT_EQ(block, nullptr);
    } else {
      EXPECT_EQ(block, memory + c.offset);
    }
  }
  EXPECT_TRUE(region.Holds(memory));
  EXPECT_TRUE(region.Holds(memory + sizeof memory - 1));
  EXPECT_FALSE(region.Holds(memory + sizeof memory));
  int elsewhere = 0;
  EXPECT_FALSE(region.Holds(&elsewhere));
  EXPECT_FALSE(region.Holds(nullptr));
}

}  // namespace
}  // namespace m2order
