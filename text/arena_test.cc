// SPDX-License-Identifier: Apache-2.0
#include "text/arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m2order {
namespace {

// Texts of every size around the block's, stored in turn: each copy keeps
// its bytes while the arena fills block after block.
TEST(TextArenaTest, CopiesStayIntactAcrossBlocks) {
  TextArena arena;
  std::vector<std::string> texts;
  std::vector<std::string_view> copies;
  for (std::size_t length : {0, 1, 15, 4095, 4096, 4097, 16383, 16384, 40000, 7, 9000, 3}) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      std::string text(length, '\0');
      for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>('a' + (i + texts.size()) % 26);
      copies.push_back(arena.Store(text));
      texts.push_back(std::move(text));
    }
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(copies[i], texts[i]) << "text " << i;
    EXPECT_NE(static_cast<const void*>(copies[i].data()),
              static_cast<const void*>(texts[i].data()));
  }
}

}  // namespace
}  // namespace m2order
