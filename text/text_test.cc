#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace m2order {
namespace {

// The stored characters, a NUL shown as "|" when the text carries one.
template <std::size_t N>
std::string Stored(const Text<N>& text) {
  std::string s(text.view());
  if (!text.full()) s += "|";
  return s;
}

TEST(TextTest, AssignAroundCapacity) {
  struct Case {
    std::string input;
    std::string stored;
    bool fitted;
  };
  const Case cases[] = {
      {"", "|", true},
      {"abc", "abc|", true},     // N-1: room for the NUL
      {"abcd", "abcd", true},    // N: full, no NUL
      {"abcde", "abcd", false},  // N+1: cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Text<4> text("zzzz");
    EXPECT_EQ(text.Assign(c.input), c.fitted);
    EXPECT_EQ(Stored(text), c.stored);
    EXPECT_EQ(text.size(), std::min<std::size_t>(c.input.size(), 4));
  }
}

TEST(TextTest, AppendAroundCapacity) {
  struct Case {
    std::string start, added, stored;
    bool fitted;
  };
  const Case cases[] = {
      {"ab", "c", "abc|", true},    {"ab", "cd", "abcd", true}, {"ab", "cde", "abcd", false},
      {"abcd", "e", "abcd", false}, {"", "", "|", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + "+" + c.added);
    Text<4> text(c.start);
    EXPECT_EQ(text.Append(c.added), c.fitted);
    EXPECT_EQ(Stored(text), c.stored);
  }
}

TEST(TextTest, LengthEndsAtFirstNul) {
  Text<8> text;
  text.Assign(std::string_view("ab\0cd", 5));
  EXPECT_EQ(text.view(), "ab");
  text.Append("x");
  EXPECT_EQ(text.view(), "abx");
}

TEST(TextTest, Trim) {
  struct Case {
    std::string input, trimmed;
  };
  const Case cases[] = {
      {"  two words\t", "two words"}, {"\t x \t", "x"}, {" \t  ", ""}, {"", ""}, {"plain", "plain"},
      {"in  side", "in  side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.input + "]");
    Text<16> text(c.input);
    Trim(text.ref());
    EXPECT_EQ(Stored(text), c.trimmed + "|");
    EXPECT_EQ(TrimmedView(c.input), c.trimmed);
  }
}

TEST(TextTest, TrimFullText) {
  Text<4> blanks(" ab ");  // fills the capacity, no NUL
  Trim(blanks.ref());
  EXPECT_EQ(Stored(blanks), "ab|");
  Text<4> none("abcd");
  Trim(none.ref());
  EXPECT_EQ(Stored(none), "abcd");
}

TEST(CompactTextTest, HoldsWhatATextOfTheSameCapacityHolds) {
  const std::string inputs[] = {
      "", "abc", "1234567", "12345678", "123456789", "abcdefghijk", std::string("ab\0cd", 5)};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    Text<8> text;
    CompactText<8> compact;
    EXPECT_EQ(compact.Assign(input), text.Assign(input));
    EXPECT_EQ(compact.view(), text.view());
    EXPECT_EQ(compact.full(), text.full());
    EXPECT_EQ(compact.empty(), text.empty());
  }
}

}  // namespace
}  // namespace m2order
