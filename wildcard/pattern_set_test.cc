// SPDX-License-Identifier: Apache-2.0
#include "wildcard/pattern_set.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/plain_first_match.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

using test::Quoted;

using namespace std::string_literals;
using namespace std::string_view_literals;

std::string Describe(const std::vector<std::string>& patterns, std::string_view name) {
  std::string text = "name " + Quoted(name) + " in [";
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    text += (i == 0 ? "" : " ") + Quoted(patterns[i]);
  }
  return text + "]";
}

PatternSet Compiled(const std::vector<std::string>& patterns) {
  PatternSet set;
  for (const std::string& pattern : patterns) set.Add(pattern);
  set.Finish();
  return set;
}

struct Case {
  std::vector<std::string> patterns;
  std::string name;
  std::size_t expected;  // index of the first match; patterns.size() for none
};

// Checks each case against its expected index and against the plain walk.
void ExpectFirstMatches(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.patterns, c.name));
    ASSERT_EQ(test::PlainFirstMatch(c.patterns, c.name), c.expected) << "the case itself is wrong";
    const PatternSet set = Compiled(c.patterns);
    EXPECT_EQ(set.size(), c.patterns.size());
    EXPECT_EQ(set.FirstMatch(c.name), c.expected);
  }
}

TEST(PatternSetTest, ExactPatterns) {
  ExpectFirstMatches({
      {{"PROG.MOD"}, "Prog.MOD", 0},
      {{"PROG.MOD"}, "Prog.MO", 1},
      {{"PROG.MOD"}, "Prog.MODX", 1},
      {{"PROG.MOD"}, "XProg.MOD", 1},
      {{"A.MOD", "B.MOD", "C.MOD"}, "c.mod", 2},
      {{"A.MOD", "B.MOD", "C.MOD"}, "D.MOD", 3},
  });
}

TEST(PatternSetTest, PrefixesAndSuffixes) {
  ExpectFirstMatches({
      {{"Geo*", "Str*"}, "StrOps1.MOD", 1},
      {{"Geo*", "Str*"}, "XGeo", 2},
      {{"*.DEF", "*.MOD"}, "Geo.MOD", 1},
      {{"*.DEF", "*.MOD"}, "Geo.MODX", 2},
      {{"Geo*.MOD"}, "Geo.MOD", 0},
      {{"Geo*.MOD"}, "GeoMOD", 1},
      // Prefix and suffix overlap in a name shorter than both together.
      {{"ABC*CDE"}, "ABCDE", 1},
      {{"ABC*CDE"}, "ABCCDE", 0},
  });
}

TEST(PatternSetTest, InnerLiterals) {
  ExpectFirstMatches({
      {{"*Q9*.MOD", "*Rala*J3*.MOD"}, "xxRALAyyj3.MOD", 1},
      {{"*Q9*.MOD", "*Rala*J3*.MOD"}, "xxJ3yyRala.MOD", 2},
      {{"*Q9*.MOD", "*Rala*J3*.MOD"}, "Q9.MOD", 0},
      {{"*Q9*.MOD", "*Rala*J3*.MOD"}, "Q.9.MOD", 2},
      // Literals that are suffixes or parts of each other, found in one pass.
      {{"*ABCDE*", "*BCD*", "*CDX*"}, "ABCDX", 1},
      {{"*ABCDE*", "*CDX*", "*BCD*"}, "ABCDX", 1},
      {{"*ABCDE*", "*CDX*", "*BCD*"}, "ABCDE", 0},
      {{"*AAB*"}, "AAAAB", 0},
      {{"*ABAB*"}, "ABAAB", 1},
      {{"*X*Y*"}, "YX", 1},
  });
}

TEST(PatternSetTest, RunsOfQuestionMarks) {
  ExpectFirstMatches({
      {{"Z??4*", "*?X?5*.M?D"}, "Zab4", 0},
      {{"Z??4*", "*?X?5*.M?D"}, "Za4b", 2},
      {{"Z??4*", "*?X?5*.M?D"}, "aXb5.MID", 1},
      {{"Z??4*", "*?X?5*.M?D"}, "Xb5.MOD", 2},
      {{"Z??4*", "*?X?5*.M?D"}, "aXb5.MOD.", 2},
      {{"??.MOD", "???.MOD"}, "abc.MOD", 1},
      {{"??.MOD", "???.MOD"}, "ab.mod", 0},
      {{"?????????A?"}, "123456789AB", 0},
      {{"?????????A?"}, "123456789BA", 1},
      {{"*?????????A"}, "x123456789A", 0},
      {{"*?????????A"}, "123456789A", 0},
      {{"*?????????A"}, "12345678A", 1},
  });
}

TEST(PatternSetTest, PatternsWithoutLiterals) {
  ExpectFirstMatches({
      {{""}, "", 0},
      {{""}, "A", 1},
      {{"*"}, "", 0},
      {{"**"}, "anything", 0},
      {{"?"}, "", 1},
      {{"???", "??*"}, "a", 2},
      {{"???", "??*"}, "ab", 1},
      {{"???", "??*"}, "abc", 0},
      {{"???", "??*"}, "abcd", 1},
      {{"?*?*?"}, "ab", 1},
      {{"?*?*?"}, "abc", 0},
      // Longer than every pattern: only those with a star can match.
      {{"???", "?*", "??"}, "0123456789", 1},
      {{"???", "??"}, "0123456789", 2},
      {{"A*", "", "*B"}, "", 1},
      {{"A*", "*"}, "", 1},
  });
}

TEST(PatternSetTest, OnlyLettersFold) {
  ExpectFirstMatches({
      {{"*.mod"}, "X.MOD", 0},
      {{"*.MOD"}, "x.mod", 0},
      {{"MiXeD*"}, "mIxEdUp", 0},
      {{"@*"}, "`", 1},
      {{"*`"}, "@", 1},
      {{"*[*"}, "{", 1},
      {{"*{"}, "[", 1},
      {{"*\xe4*"}, "x\xc4y", 1},
      {{"*\xe4*"}, "x\xe4y", 0},
      {{"\xc4*"}, "\xe4", 1},
      {{"*\xff"}, "a\xdf", 1},
      {{"*A\0B*"s}, "xa\0by"s, 0},
      {{"*A\0B*"s}, "xa\0cy"s, 1},
  });
}

TEST(PatternSetTest, NameCharactersAreNeverSpecial) {
  ExpectFirstMatches({
      {{"A"}, "?", 1},
      {{"AB"}, "*", 1},
      {{"*?*"}, "*", 0},
      {{"*X*"}, "*?*", 1},
  });
}

TEST(PatternSetTest, FirstInTableOrderWins) {
  ExpectFirstMatches({
      // Both match; the candidates come from different literals.
      {{"*Q9*", "*X*"}, "X Q9", 0},
      {{"*X*", "*Q9*"}, "X Q9", 0},
      // A pattern without a literal before, between and after keyed ones.
      {{"??*", "Geo*"}, "GeoOps", 0},
      {{"Geo*", "??*"}, "GeoOps", 0},
      {{"Str*", "??*", "Geo*"}, "GeoOps", 1},
      {{"Str*", "Geo*O*", "*", "Geo*"}, "GeoOps", 1},
      {{"Str*", "Geo*X", "*", "Geo*"}, "GeoOps", 2},
      // Many patterns under one literal: the first that matches.
      {{"*.MOD", "*.MOD?", "X*.MOD", "*.MOD*"}, "A.MODX", 1},
      {{"X*.MOD", "*Y*.MOD", "*.MOD", "*Z.MOD"}, "Z.MOD", 2},
  });
}

TEST(PatternSetTest, ManyPatternsUnderOneLiteral) {
  // Only the number of "?" tells these apart, the longest runs first, with
  // a few that need the name to start with "G" among them.
  std::vector<std::string> patterns;
  for (int k = 60; k > 0; --k) {
    patterns.push_back(std::string(static_cast<std::size_t>(k), '?') + (k % 3 == 0 ? "*" : "") +
                       ".MOD");
    if (k % 17 == 0) patterns.push_back("G" + patterns.back());
  }
  const PatternSet set = Compiled(patterns);
  for (std::size_t length = 0; length <= 70; ++length) {
    for (const char first : {'G', 'x'}) {
      const std::string name =
          length < 4 ? std::string(length, first) : first + std::string(length - 1, 'x');
      const std::string withSuffix = length < 4 ? name : name.substr(0, length - 4) + ".MOD";
      SCOPED_TRACE(Quoted(withSuffix));
      EXPECT_EQ(set.FirstMatch(withSuffix), test::PlainFirstMatch(patterns, withSuffix));
    }
  }
}

TEST(PatternSetTest, CopiesOfEarlierPatterns) {
  ExpectFirstMatches({
      {{"Geo*", "Geo*"}, "GeoOps", 0},
      {{"X*", "Geo*", "Geo*"}, "GeoOps", 1},
      {{"geo*", "GEO*"}, "GeoOps", 0},
      {{"A**B", "A*B", "A***B"}, "AxB", 0},
      {{"*", "**"}, "", 0},
      {{"???", "???", "*"}, "ab", 2},
      // Alike but not copies: "?" and "*" differ.
      {{"A?", "A*"}, "A", 1},
      {{"A?", "A*"}, "AB", 0},
      {{"A*B", "A**B*"}, "ABC", 1},
  });
}

TEST(PatternSetTest, LongLiterals) {
  std::vector<std::string> numbered;
  for (int i = 0; i < 40; ++i) {
    numbered.push_back("VeryLongCommonPrefix_" + std::to_string(100 + i) + "*");
  }
  const std::string longRun(2040, 'k');
  ExpectFirstMatches({
      {numbered, "VeryLongCommonPrefix_103x", 3},
      {numbered, "VeryLongCommonPrefix_139", 39},
      {numbered, "veryLONGcommonprefix_1070", 7},
      {numbered, "VeryLongCommonPrefix_14", 40},
      {numbered, "VeryLongCommonPrefix-107", 40},
      {{"*ABCDEFGHIJKLMNOP*"}, "xxabcdefghijklmnopxx", 0},
      {{"*ABCDEFGHIJKLMNOP*"}, "xxabcdefghijklmnoxpx", 1},
      {{"*ABCDEFGHIJKLMNOP*"}, "xxabcdefghxjklmnopxx", 1},
      {{"*" + longRun + "*"}, std::string(511, 'K'), 1},
      {{"*" + longRun.substr(0, 500) + "*"}, std::string(511, 'K'), 0},
      {{longRun}, longRun, 0},
  });
}

TEST(PatternSetTest, LiteralsThatShareBytes) {
  ExpectFirstMatches({
      // Texts that differ only in trailing NUL bytes are different literals.
      {{"*A\0\0*"s, "*A\0*"s, "*A*"}, "xa\0y"s, 1},
      {{"*A\0\0*"s, "*A\0*"s, "*A*"}, "xay"s, 2},
      {{"*A*", "*A\0*"s, "*A\0\0*"s}, "\0\0a\0\0"s, 0},
      {{"*A\0\0*"s, "*A\0*"s}, "a\0\0"s, 0},
      // Equally rare pieces of one pattern: found whichever it is filed under.
      {{"*AB*CD*", "*CD*AB*"}, "xCDyAB", 1},
      {{"*AB*CD*", "*CD*AB*"}, "ABCD", 0},
      {{"*AB*AB*", "*AB*"}, "xABx", 1},
      {{"*AB*AB*", "*AB*"}, "ABAB", 0},
      // A literal that is a prefix of another, and one that ends inside it.
      {{"*ABCDEFGH*", "*ABC*", "*CDE*"}, "xABCDEFGx", 1},
      {{"*ABCDEFGH*", "*BCDEFGHI*", "*CDE*"}, "ABCDEFGHI", 0},
      {{"*BCDEFGHI*", "*ABCDEFGH*", "*DEF*"}, "xBCDEFGHx", 2},
  });
}

TEST(PatternSetTest, LongRunsAndTheBytesANameNeeds) {
  // Runs of more windows than are weighed, whose rare part is at one end.
  const std::string run(255, 'A');
  std::string pairs;
  for (int i = 0; i < 127; ++i) pairs += "A?";
  std::vector<std::string> hostile;
  for (int i = 0; i < 4; ++i) {
    hostile.push_back("*" + run + "B000" + std::to_string(i) + "*.MOD");
    hostile.push_back("*" + pairs + "AB000" + std::to_string(i) + "*.MOD");
    hostile.push_back("*C000" + std::to_string(i) + run + "*.MOD");
  }
  hostile.push_back("*" + run + "*");
  const std::string name = std::string(503, 'A') + "0002.MOD";
  ExpectFirstMatches({
      {hostile, name, 12},
      {hostile, std::string(300, 'a') + "b0002" + std::string(200, 'a') + "0002.MOD", 6},
      {hostile, "C0003" + std::string(300, 'a') + ".mod", 11},
      {hostile, std::string(254, 'A'), 13},
      // Bytes a pattern needs, present or not, or present only as a byte
      // that is the same modulo 64 ("A" and 0x81, "Q" and 0x11).
      {{"*X*\x81*", "*"}, "XA", 1},
      {{"*X*\x81*", "*"}, "A\x81X\x81", 0},
      {{"*Q*X*", "*Q*"}, "\x11QX", 0},
      {{"*Q*X*", "*Q*"}, "\x11XQ", 1},
      {{"*.MOD*Z", "*.MOD"}, "Y.MOD", 1},
  });
}

TEST(PatternSetTest, ManyDistinctLiterals) {
  // Thousands of 8-byte literals that share prefixes of every length, so
  // that the automaton has many states and long fail links.
  std::vector<std::string> patterns;
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    std::string literal;
    for (int v = i * 7919, j = 0; j < 8; ++j, v /= 3) literal += "AB\xe4"[v % 3];
    patterns.push_back(i % 5 == 0 ? literal + "*" : "*" + literal + (i % 2 == 0 ? "*" : "?"));
    names.push_back("x" + literal.substr(0, 4 + i % 5) + literal + "y");
  }
  const PatternSet set = Compiled(patterns);
  for (const std::string& name : names) {
    ASSERT_EQ(set.FirstMatch(name), test::PlainFirstMatch(patterns, name)) << Quoted(name);
  }
}

TEST(PatternSetTest, NoPatterns) {
  PatternSet set;
  set.Finish();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_EQ(set.FirstMatch(""), 0u);
  EXPECT_EQ(set.FirstMatch("A"), 0u);
}

// Patterns of literal pieces (letters of both cases, high bytes, NUL, short
// and longer than 8 bytes), runs of "?" and stars, and names that are made
// from the table's patterns, so that matches lie anywhere in the table.
class RandomTables {
 public:
  explicit RandomTables(unsigned seed) : random_(seed) {}

  std::string Pattern() {
    static constexpr std::string_view kPieces[] = {"a",    "B",  ".MOD",         ".mod", "Q9",
                                                   "RALA", "x",  "\xe4",         "\xc4", "\0"sv,
                                                   "ab",   "BA", "LongLiteral12"};
    std::string pattern;
    for (std::size_t parts = Below(6); parts > 0; --parts) {
      switch (Below(4)) {
        case 0:
          pattern += '*';
          break;
        case 1:
          pattern.append(1 + Below(3), '?');
          break;
        default:
          pattern += kPieces[Below(std::size(kPieces))];
          break;
      }
    }
    return pattern;
  }

  // A name that the pattern would match, with letter case and a byte or two
  // disturbed now and then.
  std::string NameFrom(std::string_view pattern) {
    static constexpr char kFill[] = {'a', 'B', '.', 'x', '\xe4', '2'};
    std::string name;
    for (const char c : pattern) {
      if (c == '*') {
        for (std::size_t n = Below(3); n > 0; --n) name += kFill[Below(sizeof kFill)];
      } else if (c == '?') {
        name += kFill[Below(sizeof kFill)];
      } else {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        name += letter && Below(2) == 0 ? static_cast<char>(c ^ 0x20) : c;
      }
    }
    if (Below(4) == 0 && !name.empty()) name[Below(name.size())] = kFill[Below(sizeof kFill)];
    if (Below(8) == 0) name.erase(Below(name.size() + 1), 1);
    return name;
  }

  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  std::mt19937 random_;
};

TEST(PatternSetTest, AgreesWithPlainWalkOnRandomTables) {
  RandomTables random(20250117);
  for (int table = 0; table < 400; ++table) {
    std::vector<std::string> patterns(1 + random.Below(table % 10 == 0 ? 2048 : 64));
    for (std::string& pattern : patterns) pattern = random.Pattern();
    const PatternSet set = Compiled(patterns);
    for (int n = 0; n < 40; ++n) {
      const std::string name = random.NameFrom(patterns[random.Below(patterns.size())]);
      ASSERT_EQ(set.FirstMatch(name), test::PlainFirstMatch(patterns, name))
          << Describe(patterns.size() <= 64 ? patterns : std::vector<std::string>{}, name);
    }
  }
}

TEST(PatternSetTest, LiteralPrefixesAndSuffixesInTableOrder) {
  struct Case {
    std::vector<std::string> patterns;
    std::string name;
    std::size_t expected;  // the number of patterns when none matches
  };
  const Case cases[] = {
      {{"Bar*", "foo.MOD", "*"}, "FOO.mod", 1},
      {{"*.DEF", "*o.mOD", "*"}, "Foo.MOD", 1},
      {{"F?X*", "F?O*", "*"}, "foo", 1},
      {{"AB*BA", "*"}, "ABA", 1},
      {{"abc", "*"}, "ab", 1},
      {{"*", "A*"}, "Ax", 0},
      {{"A*", "*x", "*"}, "Bx", 1},
      {{"*x", "A*"}, "Ax", 0},
      {{"?", "*?", "A*"}, "AB", 1},
      {{"\xe4*", "*"}, "\xc4x", 1},
      {{"[*", "*]", "@*"}, "{x}", 3},
      {{"a*", "b*"}, "", 2},
      {{"a*", "", "*"}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.patterns, c.name));
    PatternSet set;
    for (const std::string& pattern : c.patterns) set.Add(pattern);
    set.Finish();
    EXPECT_EQ(set.FirstMatch(c.name), c.expected);
    EXPECT_EQ(test::PlainFirstMatch(c.patterns, c.name), c.expected);
  }
}

}  // namespace
}  // namespace m2order
