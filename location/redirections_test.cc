// SPDX-License-Identifier: Apache-2.0
#include "location/redirections.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/memory_file_system.h"
#include "tests/test_support.h"
#include "wildcard/wildcard.h"

namespace m2order {
namespace {

using test::MemoryFileSystem;

// Checks how a redirection file's text becomes a RedirectionTable and a LoadResult, and how
// directory lists, single items and file names are resolved on their own. In the fixture, Load
// puts a text into an in-memory file system at kRedFile, runs LoadRedirections on kBase and fills
// table_, which Entries then copies out for comparison. Loading appends to the table it is given,
// so tests that compare entries case by case put a new table into table_ before each load. The two
// constants belong together: kRedFile must stay kBase, a backslash and VESK.RED, or the loader
// finds no file.
constexpr std::string_view kBase = "C:\\prj";
constexpr std::string_view kRedFile = "C:\\prj\\VESK.RED";

// One redirection as the tests compare it: its pattern and its directories after resolution, in
// search order. Line numbers and list numbers are left out, so two redirections that share a list
// look the same as two with equal lists of their own.
struct Entry {
  std::string pattern;
  std::vector<std::string> directories;
  bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry;
// failed comparisons then show the entries readably.
void PrintTo(const Entry& entry, std::ostream* os) {
  *os << "{\"" << entry.pattern << "\":";
  for (const std::string& dir : entry.directories) *os << " \"" << dir << "\"";
  *os << "}";
}

// `count` lines "p<i>=d<i>", each ended by LF.
std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    // Numbering from 0 makes the pattern of redirection i "p<i>", so a test can tell from the last
    // entry which lines were kept. No line is empty, so nothing ends the reading early.
    text += "p" + std::to_string(i) + "=d" + std::to_string(i) + "\n";
  }
  return text;
}

class LoadRedirectionsTest : public ::testing::Test {
 protected:
  // `failAt` is the byte offset at which reading the file fails; npos means that it doesn't.
  LoadResult Load(std::string contents, std::size_t failAt = std::string::npos) {
    fs_.AddFile(kRedFile, std::move(contents), failAt);
    return LoadRedirections(kBase, fs_, table_.get());
  }

  std::vector<Entry> Entries() const {
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < table_->size(); ++i) {
      // The pattern is a view into the table's own storage; the copy lets an entry outlive a table
      // that is replaced.
      entries.push_back({std::string(table_->pattern(i)), table_->directories(i)});
    }
    return entries;
  }

  MemoryFileSystem fs_;
  // Held by pointer because the table has no way to be emptied: a case starts afresh by replacing
  // it.
  std::unique_ptr<RedirectionTable> table_ = std::make_unique<RedirectionTable>();
};

TEST_F(LoadRedirectionsTest, MissingFileGivesOneCatchAllRedirection) {
  const LoadResult result = LoadRedirections(kBase, fs_, table_.get());

  // Exactly one open is expected, with the path joined by a backslash.
  EXPECT_EQ(fs_.opened, std::vector<std::string>{std::string(kRedFile)});
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"*", {"C:\\prj\\."}}}));
  EXPECT_FALSE(result.tableFull);
  EXPECT_EQ(result.readError, 0);
  EXPECT_EQ(result.tooLongLine, 0u);
}

TEST_F(LoadRedirectionsTest, ReadsPatternsAndDirectoryLists) {
  struct Case {
    std::string contents;
    std::vector<Entry> expected;
  };
  // The first "=" splits a line, so "a=b=c" gives the pattern "a" and the directory "b=c". An
  // empty pattern is kept, and an empty list gives no directories rather than the base. The text
  // with NUL bytes needs its length, 16, spelt out, as a string built from the bare literal would
  // end at the first NUL; its line "b\0=z" is cut to "b", has no "=" left and is skipped.
  const Case cases[] = {
      {"", {}},
      {"*.MOD = src; lib\n", {{"*.MOD", {"C:\\prj\\src", "C:\\prj\\lib"}}}},
      {" \tA* \t=\t x \n", {{"A*", {"C:\\prj\\x"}}}},
      {"a=b=c\n", {{"a", {"C:\\prj\\b=c"}}}},
      {"a=src\r\nb=D:\\lib\r\n", {{"a", {"C:\\prj\\src"}}, {"b", {"D:\\lib"}}}},
      {"no equals sign\nx=y", {{"x", {"C:\\prj\\y"}}}},
      {"*=\n", {{"*", {}}}},
      {"=x\n*=y\n", {{"", {"C:\\prj\\x"}}, {"*", {"C:\\prj\\y"}}}},
      {"a=x\na=y\n", {{"a", {"C:\\prj\\x"}}, {"a", {"C:\\prj\\y"}}}},
      // Lines with one list text share it; a list spelt otherwise is its own.
      {"a=x;y\nb=z\nc= x;y \nd=x; y\n",
       {{"a", {"C:\\prj\\x", "C:\\prj\\y"}},
        {"b", {"C:\\prj\\z"}},
        {"c", {"C:\\prj\\x", "C:\\prj\\y"}},
        {"d", {"C:\\prj\\x", "C:\\prj\\y"}}}},
      // A line of blanks is skipped; the first empty line ends the file.
      {"a=x\n   \n\t\nb=y\n\nc=z\n", {{"a", {"C:\\prj\\x"}}, {"b", {"C:\\prj\\y"}}}},
      {"a=x\r\n\r\nb=y\n", {{"a", {"C:\\prj\\x"}}}},
      {"\na=x\n", {}},
      // A NUL byte ends the text of its line.
      {std::string("a=x\0;y\nb\0=z\nc=w\n", 16), {{"a", {"C:\\prj\\x"}}, {"c", {"C:\\prj\\w"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    table_ = std::make_unique<RedirectionTable>();
    const LoadResult result = Load(c.contents);
    EXPECT_EQ(Entries(), c.expected);
    EXPECT_FALSE(result.tableFull);
    EXPECT_EQ(result.readError, 0);
    EXPECT_EQ(result.tooLongLine, 0u);
  }
}

TEST_F(LoadRedirectionsTest, CountsWhatIsSkippedAndWhatIsNotRead) {
  struct Case {
    std::string contents;
    std::uint32_t linesWithoutEquals, firstLineWithoutEquals;
    std::uint32_t emptyLine, rulesAfterEmptyLine;
    bool byteOrderMark;
  };
  // Longer than the 4096-character limit, and made of "=" so that it would count as a rule if it
  // were read: the case using it expects 1, for "b=y" alone.
  const std::string longLine(5000, '=');
  const Case cases[] = {
      {"a=x\n", 0, 0, 0, 0, false},
      // Lines of blanks only, and a line whose text a NUL ends at once, are
      // no lines without "=".
      {"a=x\n \t\n\t\nb=y\n" + std::string(1, '\0') + "z\n", 0, 0, 0, 0, false},
      {"a=x\n; note\nb=y\nrem\n", 2, 2, 0, 0, false},
      {"# x\r\n", 1, 1, 0, 0, false},
      {"a=x\n\n", 0, 0, 2, 0, false},
      {"a=x\n\n\nb=y\n; c\n  \nc=\n", 0, 0, 2, 2, false},
      // Counting stops where reading would: at a line too long.
      {"\nb=y\n" + longLine + "\nc=z\n", 0, 0, 1, 1, false},
      {"\xEF\xBB\xBF*=x\n", 0, 0, 0, 0, true},
      {"\xEF\xBB\xBF\n*=x\n", 1, 1, 0, 0, true},
      {"*=x\n\xEF\xBB\xBF*=y\n", 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters because one case holds a line of 5000.
    SCOPED_TRACE(test::Quoted(c.contents.substr(0, 40)));
    table_ = std::make_unique<RedirectionTable>();
    const LoadResult result = Load(c.contents);
    EXPECT_EQ(result.linesWithoutEquals, c.linesWithoutEquals);
    EXPECT_EQ(result.firstLineWithoutEquals, c.firstLineWithoutEquals);
    EXPECT_EQ(result.emptyLine, c.emptyLine);
    EXPECT_EQ(result.rulesAfterEmptyLine, c.rulesAfterEmptyLine);
    EXPECT_EQ(result.byteOrderMark, c.byteOrderMark);
  }
}

TEST_F(LoadRedirectionsTest, DirectoryListEndsAtCharacter2048OfTheLine) {
  struct Case {
    std::string line;
    std::vector<std::string> directories;
  };
  // With 2045 blanks the "=" is at index 2046 and "b" at 2047, the last index within the limit.
  // With 2046 blanks the "=" itself is at 2047 and nothing follows it in time. With 2047 blanks it
  // lies past the limit, yet still makes the line a redirection, with an empty list.
  const Case cases[] = {
      // "bcdefg" starts at index 2045, so only "bcd" lies within the limit.
      {"*=a;" + std::string(2041, ' ') + "bcdefg", {"C:\\prj\\a", "C:\\prj\\bcd"}},
      {"*" + std::string(2045, ' ') + "=bc", {"C:\\prj\\b"}},
      {"*" + std::string(2046, ' ') + "=bc", {}},
      {"*" + std::string(2047, ' ') + "=bc", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.size());
    table_ = std::make_unique<RedirectionTable>();
    Load(c.line + "\n");
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"*", c.directories}}));
  }
}

TEST_F(LoadRedirectionsTest, LineOf4096CharactersStopsReading) {
  struct Case {
    std::string name;
    std::string contents;
    std::vector<std::string> patterns;
    std::uint32_t tooLongLine;
  };
  const std::string longest = "p=d" + std::string(4092, ' ');  // 4095 characters
  // The line end doesn't count towards the limit, so 4095 characters pass with LF and with CR LF,
  // while one more blank stops the reading. Redirections stored before the long line stay in the
  // table.
  const Case cases[] = {
      {"4095", longest + "\nq=e\n", {"p", "q"}, 0},
      {"4095 with CR LF", longest + "\r\nq=e\r\n", {"p", "q"}, 0},
      {"4096", longest + " \nq=e\n", {}, 1},
      {"third line", "a=x\nskip\n" + longest + std::string(900, 'x') + "\nq=e\n", {"a"}, 3},
      {"last line without LF", "a=x\n" + std::string(4096, 'x'), {"a"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_ = std::make_unique<RedirectionTable>();
    const LoadResult result = Load(c.contents);
    std::vector<std::string> patterns;
    for (const Entry& entry : Entries()) patterns.push_back(entry.pattern);
    EXPECT_EQ(patterns, c.patterns);
    EXPECT_EQ(result.tooLongLine, c.tooLongLine);
    EXPECT_EQ(result.readError, 0);
    EXPECT_FALSE(result.tableFull);
  }
}

TEST_F(LoadRedirectionsTest, FullTableEndsReading) {
  struct Case {
    std::string name;
    std::string contents;
    std::size_t failAt;
    std::size_t count;
    bool full;
  };
  const std::string full = NumberedLines(2048);
  // The table's size is tested before each read, so after redirection 2048 neither a line too long
  // nor a read error is met. Exactly 2048 redirections count as full even when nothing follows
  // them.
  const Case cases[] = {
      {"2047 entries", NumberedLines(2047), std::string::npos, 2047, false},
      {"2047 entries and skipped lines", NumberedLines(2047) + "skip\n \n", std::string::npos, 2047,
       false},
      {"2048 entries", full, std::string::npos, 2048, true},
      {"2048 entries, no final LF", full.substr(0, full.size() - 1), std::string::npos, 2048, true},
      {"3000 entries", NumberedLines(3000), std::string::npos, 2048, true},
      {"long line after 2048", full + std::string(5000, 'x') + "\n", std::string::npos, 2048, true},
      {"read error after 2048", full + "q=e\n", full.size(), 2048, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_ = std::make_unique<RedirectionTable>();
    const LoadResult result = Load(c.contents, c.failAt);
    EXPECT_EQ(table_->size(), c.count);
    // Shows that the first lines were kept, not the last: 3000 lines must end with "p2047".
    EXPECT_EQ(table_->pattern(c.count - 1), "p" + std::to_string(c.count - 1));
    EXPECT_EQ(result.tableFull, c.full);
    EXPECT_EQ(result.readError, 0);
    EXPECT_EQ(result.tooLongLine, 0u);
  }
}

TEST_F(LoadRedirectionsTest, ReadErrorIsReported) {
  // Offset 0 fails before any line is read; offset 5 lies inside the second line, as "a=x" and its
  // LF take 4 bytes.
  for (const std::size_t failAt : {std::size_t{0}, std::size_t{5}}) {
    SCOPED_TRACE(failAt);
    const LoadResult result = Load("a=x\nb=y\n", failAt);
    EXPECT_EQ(result.readError, EIO);
    // The path is set before the file is opened, so a message about a failure can name it.
    EXPECT_EQ(result.path, kRedFile);
  }
}

TEST(ParseDirectoryListTest, SplitsTrimsAndResolvesItems) {
  struct Case {
    std::string list;
    std::vector<std::string> expected;
  };
  // An empty item counts only when a ";" follows it: "src;;" gives "src" and then the base
  // directory once, since nothing is left after the last ";".
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"src", {"C:\\prj\\src"}},
      {"  src ; lib  ", {"C:\\prj\\src", "C:\\prj\\lib"}},
      {"\tsrc\t;\tlib\t", {"C:\\prj\\src", "C:\\prj\\lib"}},
      {"c;b;a", {"C:\\prj\\c", "C:\\prj\\b", "C:\\prj\\a"}},
      {"src;", {"C:\\prj\\src"}},
      {"src ; ", {"C:\\prj\\src"}},
      {";", {"C:\\prj\\"}},
      {";src", {"C:\\prj\\", "C:\\prj\\src"}},
      {"src;;lib", {"C:\\prj\\src", "C:\\prj\\", "C:\\prj\\lib"}},
      {"src; ;lib", {"C:\\prj\\src", "C:\\prj\\", "C:\\prj\\lib"}},
      {"src;;", {"C:\\prj\\src", "C:\\prj\\"}},
      {"D:\\lib;\\lib;/lib;D:lib", {"D:\\lib", "\\lib", "/lib", "D:lib"}},
      {"my dir ; x", {"C:\\prj\\my dir", "C:\\prj\\x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(ParseDirectoryList(kBase, c.list), c.expected);
  }
}

TEST(ParseDirectoryListTest, LongItemsAreKeptWhole) {
  // ParseDirectoryList sets no length limit of its own; LoadRedirections cuts the line before it
  // passes the list on.
  const std::string longItem(600, 'L');
  EXPECT_EQ(ParseDirectoryList("C:\\prj", longItem + " ; good"),
            (std::vector<std::string>{"C:\\prj\\" + longItem, "C:\\prj\\good"}));
  EXPECT_EQ(ParseDirectoryList("C:\\prj", "/" + longItem),
            (std::vector<std::string>{"/" + longItem}));
}

TEST(ResolveDirectoryTest, JoinsRelativeItemsToTheBase) {
  struct Case {
    std::string base;
    std::string item;
    std::string expected;
  };
  // Joining is purely textual: ".." is not folded, and an empty item leaves the base with a
  // trailing backslash. "a:" is just long enough for its second character to be tested, and stays
  // as it is.
  const Case cases[] = {
      {".", "lib", ".\\lib"},         {"C:\\prj", "src", "C:\\prj\\src"},
      {"C:\\prj", "x", "C:\\prj\\x"}, {"C:\\prj", "..\\lib", "C:\\prj\\..\\lib"},
      {"C:\\prj", "", "C:\\prj\\"},   {".", "D:\\lib", "D:\\lib"},
      {".", "\\lib", "\\lib"},        {".", "/lib", "/lib"},
      {".", "D:lib", "D:lib"},        {".", "a:", "a:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + " + " + c.item);
    EXPECT_EQ(ResolveDirectory(c.base, c.item), c.expected);
  }
}

TEST(RedirectionTableTest, FirstMatchIsInTableOrder) {
  RedirectionTable table;
  table.Add("*.DEF", {"a"}, 1);
  table.Add("F*.MOD", {"b", "c"}, 2);
  table.Add("*", {}, 3);
  table.Finish();
  // Both "F*.MOD" and "*" match here and the lower index wins; the match ignores letter case.
  // "X.MOD" fails the first two patterns and falls through to "*".
  EXPECT_EQ(table.FirstMatch("foo.mod"), 1u);
  EXPECT_EQ(table.directories(1), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(table.FirstMatch("X.MOD"), 2u);
}

}  // namespace
}  // namespace m2order
