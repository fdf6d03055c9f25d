// SPDX-License-Identifier: Apache-2.0
#include "wildcard/wildcard.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "tests/reference_wildcard.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

using test::Quoted;

using namespace std::string_view_literals;

std::string Describe(std::string_view name, std::string_view pattern) {
  return "name " + Quoted(name) + " pattern " + Quoted(pattern);
}

struct MatchCase {
  std::string_view name;
  std::string_view pattern;
  bool expected;
};

TEST(WildcardMatchTest, Table) {
  const MatchCase kCases[] = {
      // Empty name and empty pattern.
      {"", "", true},
      {"", "*", true},
      {"", "**", true},
      {"", "?", false},
      {"", "a*", false},
      {"a", "", false},
      // Single characters.
      {"a", "*", true},
      {"a", "**", true},
      {"a", "?", true},
      {"a", "A", true},
      {"a", "a*", true},
      {"a", "*a", true},
      {"a", "a*a", false},
      {"aa", "a*a", true},
      {"ab", "a*a", false},
      {"aa", "?", false},
      {"abc", "abcd", false},
      // Letter folding goes both ways.
      {"FOO.MOD", "*.mod", true},
      {"foo.mod", "*.MOD", true},
      {"MiXeD", "mIxEd", true},
      // Name characters are never special.
      {"?", "a", false},
      {"?", "?", true},
      {"*", "a", false},
      {"*", "*", true},
      {"a", "?*", true},
      // Punctuation stands for itself.
      {"%", "%", true},
      {"x", "%", false},
      {"a.b", "a.b", true},
      {"axb", "a.b", false},
      {"a\\b", "a\\b", true},
      {"[a]", "[ab]", false},
      // A star in the middle needs its literal somewhere.
      {"abc", "*b*", true},
      {"ac", "*b*", false},
      {"abcbd", "a*b*d", true},
      {"abcbe", "a*b*d", false},
      // Runs of stars behave like a single star wherever they are.
      {"abc", "***abc", true},
      {"abc", "a***c", true},
      {"abc", "abc***", true},
      {"abc", "***b***", true},
      {"abc", "***d***", false},
      {"abc", "**?**?**?**", true},
      {"ab", "**?**?**?**", false},
      // Backtracking past a partial match.
      {"aaab", "*aab", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ipi", false},
      // Only a-z fold; neighbouring punctuation and high bytes compare exactly.
      {"@", "`", false},
      {"`", "@", false},
      {"[", "{", false},
      {"{", "[", false},
      {"~", "^", false},
      {"\xe4", "\xc4", false},
      {"\xc4", "\xe4", false},
      {"\xe4", "\xe4", true},
      {"\xe4", "?", true},
      {"\x80", "\xa0", false},
      {"\xff", "\xdf", false},
      // Segments of eight characters and more, compared a word at a time.
      {"xxModuleNameyy", "*modulename*", true},
      {"xxModuleNameyy", "*modulenamf*", false},
      {"xxModuleNameyy", "*nodulename*", false},
      {"xxMODULE\xe4NAMEyy", "*module\xc4name*", false},
      {"xxMODULE\xe4NAMEyy", "*module\xe4name*", true},
      {"xxModuleNameyy", "*module?ame*", true},
      {"abcdefghabcdefghX", "*abcdefghX", true},
      {"abcdefghabcdefgh", "*bcdefgha*gh", true},
      {"abcdefghabcdefgh", "*bcdefghac*", false},
      {"AaAaAaAaAaAaAaAaB", "*aaaaaaaab*", true},
      // NUL is an ordinary byte.
      {"a\0b"sv, "a?b", true},
      {"a\0b"sv, "A\0B"sv, true},
      {"a\0b"sv, "a", false},
      {"a"sv, "a\0"sv, false},
      {"a\0"sv, "a*"sv, true},
      {"a\0b"sv, "a\0c"sv, false},
  };
  for (const MatchCase& c : kCases) {
    SCOPED_TRACE(Describe(c.name, c.pattern));
    EXPECT_EQ(WildcardMatch(c.name, c.pattern), c.expected);
  }
}

TEST(WildcardMatchTest, NameLengthBounds) {
  // Without a star the name length must equal the pattern length; with one,
  // the name needs at least as many characters as the pattern's non-stars.
  for (std::size_t length = 0; length <= 6; ++length) {
    const std::string name(length, 'a');
    SCOPED_TRACE(Quoted(name));
    EXPECT_EQ(WildcardMatch(name, "???"), length == 3);
    EXPECT_EQ(WildcardMatch(name, "a?A"), length == 3);
    EXPECT_EQ(WildcardMatch(name, "a?*A"), length >= 3);
    EXPECT_EQ(WildcardMatch(name, "*?*a*?*"), length >= 3);
  }
}

TEST(WildcardMatchTest, AgreesWithReferenceOnRandomInputs) {
  static constexpr char kAlphabet[] = {'a', 'A', 'b', '?', '*', '\x80', '.'};
  std::mt19937 random(20240531);
  std::uniform_int_distribution<std::size_t> lengthOf(0, 8);
  std::uniform_int_distribution<std::size_t> letterOf(0, sizeof kAlphabet - 1);
  const auto randomText = [&] {
    std::string text(lengthOf(random), ' ');
    for (char& c : text) c = kAlphabet[letterOf(random)];
    return text;
  };
  for (int i = 0; i < 200000; ++i) {
    const std::string name = randomText();
    const std::string pattern = randomText();
    ASSERT_EQ(WildcardMatch(name, pattern), test::ReferenceMatch(name, pattern))
        << Describe(name, pattern);
  }
}

TEST(WildcardMatchTest, PathologicalPatternsStayCorrect) {
  // 100 star-letter segments against 500 characters: a backtracking
  // recursive matcher would never finish the failing case.
  std::string pattern;
  for (int i = 0; i < 99; ++i) pattern += "*a";
  pattern += "*b";
  const std::string allA(500, 'a');
  const std::string endsInB = std::string(499, 'a') + "B";
  EXPECT_FALSE(WildcardMatch(allA, pattern));
  EXPECT_TRUE(WildcardMatch(endsInB, pattern));
  EXPECT_FALSE(WildcardMatch(std::string(98, 'a') + "b", pattern));
  EXPECT_TRUE(WildcardMatch(std::string(99, 'a') + "b", pattern));
}

}  // namespace
}  // namespace m2order
