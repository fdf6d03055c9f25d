// SPDX-License-Identifier: Apache-2.0
#include "driver/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m2order {
namespace {

TEST(FormatDepfileTest, EscapesPathsAsMakeReadsThem) {
  struct Case {
    std::string path, written;
  };
  const Case cases[] = {
      {"src/A.MOD", "src/A.MOD"},   {"my src/A.MOD", "my\\ src/A.MOD"},
      {"tab\there", "tab\\\there"}, {"cost$1/A.MOD", "cost$$1/A.MOD"},
      {"#1/A.MOD", "\\#1/A.MOD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text;
    std::string bad;
    ASSERT_TRUE(FormatDepfile("out dir/order.txt", {c.path}, &text, &bad));
    EXPECT_EQ(text, "out\\ dir/order.txt: \\\n  " + c.written + "\n");
  }
}

TEST(FormatDepfileTest, RefusesLineEnds) {
  std::string text;
  std::string bad;
  EXPECT_FALSE(FormatDepfile("o", {"a", "b\nc: d"}, &text, &bad));
  EXPECT_EQ(bad, "b\nc: d");
  ASSERT_TRUE(FormatDepfile("o", {}, &text, &bad));
  EXPECT_EQ(text, "o:\n");
}

}  // namespace
}  // namespace m2order
