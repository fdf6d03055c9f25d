// SPDX-License-Identifier: Apache-2.0
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace m2order {
namespace {

// Tests DecodeUtf8 from both sides: sequences at the edges of each length must decode, and
// malformed ones must be refused without moving the position.
TEST(DecodeUtf8Test, TakesCharactersAndSurrogates) {
  struct Case {
    std::string text;
    char32_t codePoint;
  };
  const Case cases[] = {
      {"a", U'a'},
      {std::string(1, '\0'), 0},
      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},
      {"\xED\xA0\x80", 0xD800},  // a surrogate, which IsSurrogate tells
      {"\xEF\xBF\xBF", 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
    // The letters around the sequence show that decoding starts at *pos, not at the start of the
    // text, and stops at the sequence's end.
    const std::string text = "x" + c.text + "y";
    std::size_t pos = 1;
    char32_t codePoint = 0;
    ASSERT_TRUE(DecodeUtf8(text, &pos, &codePoint));
    EXPECT_EQ(codePoint, c.codePoint);
    EXPECT_EQ(pos, 1 + c.text.size());
    // Just one case is a surrogate; U+FFFF lies above that range.
    EXPECT_EQ(IsSurrogate(codePoint), c.codePoint == 0xD800);
  }
}

TEST(DecodeUtf8Test, RefusesWhatIsNoSequence) {
  const std::string cases[] = {
      "\x80",      // a continuation byte alone
      "\xC2",      // cut short
      "\xE0\xA0",  // cut short
      "\xC2"
      "a",                 // no continuation
      "\xC0\x80",          // overlong
      "\xE0\x9F\xBF",      // overlong
      "\xF0\x8F\xBF\xBF",  // overlong
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xF8\x88\x80\x80\x80",
      "\xFF",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::size_t pos = 0;
    char32_t codePoint = 0;
    EXPECT_FALSE(DecodeUtf8(text, &pos, &codePoint));
    // Callers rely on an unmoved position to step over the bad byte themselves.
    EXPECT_EQ(pos, 0u);
  }
}

}  // namespace
}  // namespace m2order
