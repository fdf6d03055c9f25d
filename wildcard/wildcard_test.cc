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
      // Stretches longer than a word, searched bit-parallel: only a-z fold.
      {"xxMODULENAME\xe4[@]0123456789yy", "*ModuleName\xe4[@]0123456789*", true},
      {"xxmodulename\xe4[@]0123456789yy", "*ModuleName\xe4[@]0123456789*", true},
      {"xxMODULENAME\xc4[@]0123456789yy", "*ModuleName\xe4[@]0123456789*", false},
      {"xxMODULENAME\xe4{@]0123456789yy", "*ModuleName\xe4[@]0123456789*", false},
      {"xxMODULENAME\xe4[`]0123456789yy", "*ModuleName\xe4[@]0123456789*", false},
      {"xxMODULENAME\xe4[@]0123456789yy", "*m?dule?ame\xe4?@]0123456?89*", true},
      {"xxMODULENAME\xe4[@]0123456789yy", "*m?dule?ame\xc4?@]0123456?89*", false},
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
    // The reference for long texts is held to the recursive one here.
    ASSERT_EQ(test::ReferenceMatchOnce(name, pattern), test::ReferenceMatch(name, pattern))
        << Describe(name, pattern);
  }
}

// Stretches between stars around the sizes where their search changes: one
// word (8 bytes), one word of bits (64) and all of them (512).
TEST(WildcardMatchTest, StretchesAroundTheirSearchSizes) {
  for (const std::size_t size : {1, 2, 7, 8, 9, 63, 64, 65, 127, 128, 129, 511, 512, 513, 600}) {
    // A stretch of a's that ends in "B", with every third byte "?" in the
    // second form, and names that hold it late, not at all, or cut short.
    std::string plain(size - 1, 'a');
    plain += 'B';
    std::string marked = plain;
    for (std::size_t i = 1; i + 1 < size; i += 3) marked[i] = '?';
    for (const std::string& stretch : {plain, marked}) {
      const std::string pattern = "x*" + stretch + "*y";
      const std::string names[] = {
          "x" + std::string(size + 3, 'A') + "by",
          "x" + std::string(2 * size + 1, 'a') + "y",
          "x" + std::string(size - 1, 'a') + "cby",
          "x" + std::string(size - 1, 'a') + "by",
          "x" + std::string(size - 1, 'a') + "b",
          "xa" + std::string(size, 'a') + "b" + std::string(size, 'a') + "y",
      };
      for (const std::string& name : names) {
        SCOPED_TRACE(Describe(name, pattern));
        EXPECT_EQ(WildcardMatch(name, pattern), test::ReferenceMatchOnce(name, pattern));
      }
    }
  }
}

TEST(WildcardMatchTest, AgreesWithReferenceOnLongInputs) {
  // Names of a's with a few other bytes, and patterns of long stretches of
  // a's and "?" with a few other bytes, so that stretches nearly match at
  // many places.
  std::mt19937 random(20261217);
  const auto below = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const auto text = [&](std::size_t length, std::string_view common, std::string_view rare) {
    std::string result(length, ' ');
    for (char& c : result)
      c = below(40) == 0 ? rare[below(rare.size())] : common[below(common.size())];
    return result;
  };
  for (int i = 0; i < 150; ++i) {
    const std::string name = text(below(700), "aA", "b?*");
    std::string pattern;
    for (std::size_t parts = below(4) + 1; parts > 0; --parts) {
      if (!pattern.empty() || below(2) == 0) pattern += '*';
      pattern += text(below(i % 3 == 0 ? 600 : 80), below(2) == 0 ? "a" : "a?A", "b?");
    }
    if (below(2) == 0) pattern += '*';
    ASSERT_EQ(WildcardMatch(name, pattern), test::ReferenceMatchOnce(name, pattern))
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

  // A long stretch that fails only at its end, against a long name that
  // holds its start everywhere: as a run of letters and as "A?" pairs.
  std::string pairs;
  for (int i = 0; i < 127; ++i) pairs += "A?";
  for (const std::string& run : {std::string(255, 'A'), pairs + "A"}) {
    const std::string name = std::string(503, 'A') + "0042.MOD";
    SCOPED_TRACE(Describe(name, run));
    EXPECT_FALSE(WildcardMatch(name, "*" + run + "B0042*.MOD"));
    EXPECT_TRUE(WildcardMatch(name, "*" + run + "0042*.MOD"));
    EXPECT_TRUE(WildcardMatch(name, "*" + run + "*0042.MOD"));
    EXPECT_FALSE(WildcardMatch(name, "*" + run + "*0043.MOD"));
  }
}

}  // namespace
}  // namespace m2order
