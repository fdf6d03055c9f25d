// SPDX-License-Identifier: Apache-2.0
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace m2order {
namespace {

// Checks that Trim removes spaces and tabs at both ends only, keeps inner blanks and other white
// space such as form feeds, and copes with empty and all-blank text.
TEST(TextTest, Trim) {
  struct Case {
    std::string input, trimmed;
  };
  const Case cases[] = {
      {"  two words\t", "two words"},
      {"\t x \t", "x"},
      {" \t  ", ""},
      {"", ""},
      {"plain", "plain"},
      {"in  side", "in  side"},
      {"\f x\v", "\f x\v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.input + "]");
    EXPECT_EQ(Trim(c.input), c.trimmed);
  }
}

}  // namespace
}  // namespace m2order
