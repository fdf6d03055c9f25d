// SPDX-License-Identifier: Apache-2.0
#include "text/words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace m2order {
namespace {

// Hash tables take a place from the low bits of a hash (the module table)
// or from the high ones (the directory listings). Names of one family, that
// differ only in a few bytes near their end, must spread over both about as
// well as random numbers would: 2048 of them hit some 1600 of 4096 places.
TEST(HashWordsTest, SpreadsNamesOfOneFamilyOverLowAndHighBits) {
  for (const std::string stem : {"M", "Mod", "GeoOps1", "LongModuleNamePrefix", "a/b/c/"}) {
    SCOPED_TRACE(stem);
    std::set<std::uint64_t> low;
    std::set<std::uint64_t> high;
    for (int i = 0; i < 2048; ++i) {
      const std::uint64_t hash = HashWords(stem + std::to_string(i) + ".MOD");
      low.insert(hash % 4096);
      high.insert(hash >> 52);
    }
    EXPECT_GT(low.size(), 1400u);
    EXPECT_GT(high.size(), 1400u);
  }
}

TEST(HashWordsTest, EqualWordsMeanEqualTextsOfOneSize) {
  // Every byte goes into some word: texts of one size that differ anywhere
  // differ in a word, whatever their size.
  for (std::size_t size = 1; size <= 20; ++size) {
    const std::string text(size, 'a');
    for (std::size_t at = 0; at < size; ++at) {
      std::string other = text;
      other[at] = 'b';
      bool differs = false;
      for (std::size_t word = 0; word < size; word += 8) {
        differs = differs || WordAt(text, word) != WordAt(other, word);
      }
      EXPECT_TRUE(differs) << "size " << size << ", byte " << at;
    }
  }
}

}  // namespace
}  // namespace m2order
