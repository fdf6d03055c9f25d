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

#include "tests/fake_file_system.h"
#include "tests/test_support.h"
#include "wildcard/wildcard.h"

namespace m2order {
namespace {

using test::FakeFileSystem;
using test::StringSink;

constexpr std::string_view kBase = "C:\\prj";
constexpr std::string_view kRedFile = "C:\\prj\\VESK.RED";

std::vector<std::string> Directories(const Redirection& entry) {
  std::vector<std::string> paths;
  for (const DirNode* node = entry.directories.get(); node != nullptr; node = node->next.get()) {
    paths.emplace_back(node->path.view());
  }
  return paths;
}

struct Entry {
  std::string pattern;
  std::vector<std::string> directories;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* os) {
  *os << "{\"" << entry.pattern << "\":";
  for (const std::string& dir : entry.directories) *os << " \"" << dir << "\"";
  *os << "}";
}

// `count` lines "p<i>=d<i>", each ended by LF.
std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "p" + std::to_string(i) + "=d" + std::to_string(i) + "\n";
  }
  return text;
}

class LoadRedirectionsTest : public ::testing::Test {
 protected:
  LoadResult Load(std::string contents, std::size_t failAt = std::string::npos) {
    fs_.AddFile(kRedFile, std::move(contents), failAt);
    return LoadRedirections(*table_, kBase, fs_, out_);
  }

  std::vector<Entry> Entries() const {
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < table_->count; ++i) {
      const Redirection& entry = table_->entries[i];
      entries.push_back({std::string(entry.pattern.view()), Directories(entry)});
    }
    return entries;
  }

  FakeFileSystem fs_;
  StringSink out_;
  std::unique_ptr<RedirectionTable> table_ = std::make_unique<RedirectionTable>();
};

TEST_F(LoadRedirectionsTest, MissingFileGivesOneCatchAllRedirection) {
  const LoadResult result = LoadRedirections(*table_, kBase, fs_, out_);

  EXPECT_EQ(fs_.opened, std::vector<std::string>{std::string(kRedFile)});
  EXPECT_EQ(Entries(), (std::vector<Entry>{{"*", {"C:\\prj\\."}}}));
  EXPECT_EQ(out_.text, "");
  EXPECT_FALSE(result.readFailed);
  EXPECT_EQ(result.tooLongLine, 0u);
}

TEST_F(LoadRedirectionsTest, ReadsPatternsAndDirectoryLists) {
  struct Case {
    std::string contents;
    std::vector<Entry> expected;
  };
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
      // A line of blanks is skipped; the first empty line ends the file.
      {"a=x\n   \n\t\nb=y\n\nc=z\n", {{"a", {"C:\\prj\\x"}}, {"b", {"C:\\prj\\y"}}}},
      {"a=x\r\n\r\nb=y\n", {{"a", {"C:\\prj\\x"}}}},
      {"\na=x\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    table_ = std::make_unique<RedirectionTable>();
    const LoadResult result = Load(c.contents);
    EXPECT_EQ(Entries(), c.expected);
    EXPECT_EQ(out_.text, "");
    EXPECT_FALSE(result.readFailed);
    EXPECT_EQ(result.tooLongLine, 0u);
  }
}

TEST_F(LoadRedirectionsTest, DirectoryListEndsAtCharacter2048OfTheLine) {
  struct Case {
    std::string line;
    std::vector<std::string> directories;
  };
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
    EXPECT_FALSE(result.readFailed);
    EXPECT_EQ(out_.text, "");
  }
}

TEST_F(LoadRedirectionsTest, FullTableIsReportedOnceAndEndsReading) {
  const std::string kFull = test::Lines({"Redirection table is full"});
  struct Case {
    std::string name;
    std::string contents;
    std::size_t failAt;
    std::uint32_t count;
    std::string out;
  };
  const std::string full = NumberedLines(2048);
  const Case cases[] = {
      {"2047 entries", NumberedLines(2047), std::string::npos, 2047, ""},
      {"2047 entries and skipped lines", NumberedLines(2047) + "skip\n \n", std::string::npos, 2047,
       ""},
      {"2048 entries", full, std::string::npos, 2048, kFull},
      {"2048 entries, no final LF", full.substr(0, full.size() - 1), std::string::npos, 2048,
       kFull},
      {"3000 entries", NumberedLines(3000), std::string::npos, 2048, kFull},
      {"long line after 2048", full + std::string(5000, 'x') + "\n", std::string::npos, 2048,
       kFull},
      {"read error after 2048", full + "q=e\n", full.size(), 2048, kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_ = std::make_unique<RedirectionTable>();
    out_.text.clear();
    const LoadResult result = Load(c.contents, c.failAt);
    EXPECT_EQ(table_->count, c.count);
    EXPECT_EQ(table_->entries[c.count - 1].pattern.view(), "p" + std::to_string(c.count - 1));
    EXPECT_EQ(out_.text, c.out);
    EXPECT_FALSE(result.readFailed);
    EXPECT_EQ(result.tooLongLine, 0u);
  }
}

TEST_F(LoadRedirectionsTest, ReadErrorIsReported) {
  for (const std::size_t failAt : {std::size_t{0}, std::size_t{5}}) {
    SCOPED_TRACE(failAt);
    const LoadResult result = Load("a=x\nb=y\n", failAt);
    EXPECT_TRUE(result.readFailed);
    EXPECT_EQ(result.readError, EIO);
    EXPECT_EQ(result.path, kRedFile);
  }
}

TEST(ParseDirectoryListTest, SplitsTrimsAndResolvesItems) {
  struct Case {
    std::string list;
    std::vector<std::string> expected;
  };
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
  auto table = std::make_unique<RedirectionTable>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ParseDirectoryList(*table, 3, kBase, c.list);
    EXPECT_EQ(Directories(table->entries[3]), c.expected);
  }
}

TEST(ParseDirectoryListTest, PathsThatFillTheCapacityStayInTheList) {
  const std::string longItem(600, 'L');
  const std::string longBase(507, 'B');
  struct Case {
    std::string base;
    std::string list;
    std::vector<bool> full;
  };
  const Case cases[] = {
      {"C:\\prj", longItem + ";good", {true, false}},
      {"C:\\prj", "good;/" + std::string(511, 'a'), {false, true}},
      {"C:\\prj", "/" + std::string(510, 'a'), {false}},
      {longBase, "good;goo", {true, false}},
  };
  auto table = std::make_unique<RedirectionTable>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ParseDirectoryList(*table, 0, c.base, c.list);
    std::vector<bool> full;
    for (const DirNode* node = table->entries[0].directories.get(); node != nullptr;
         node = node->next.get()) {
      full.push_back(node->path.full());
    }
    EXPECT_EQ(full, c.full);
  }
}

TEST(ResolveDirectoryTest, JoinsRelativeItemsToTheBase) {
  struct Case {
    std::string base;
    std::string item;
    std::string expected;
  };
  const Case cases[] = {
      {".", "lib", ".\\lib"},         {"C:\\prj", "src", "C:\\prj\\src"},
      {"C:\\prj", "x", "C:\\prj\\x"}, {"C:\\prj", "..\\lib", "C:\\prj\\..\\lib"},
      {"C:\\prj", "", "C:\\prj\\"},   {".", "D:\\lib", "D:\\lib"},
      {".", "\\lib", "\\lib"},        {".", "/lib", "/lib"},
      {".", "D:lib", "D:lib"},        {".", "a:", "a:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + " + " + c.item);
    Text<kName> item(c.item);
    ResolveDirectory(c.base, item.ref());
    EXPECT_EQ(item.view(), c.expected);
  }
}

TEST(ResolveDirectoryTest, CutsAtTheCapacity) {
  const std::string base(509, 'B');
  Text<kName> item("lib");
  ResolveDirectory(base, item.ref());
  EXPECT_TRUE(item.full());
  EXPECT_EQ(item.view(), base + "\\li");
}

// The first entry whose pattern `name` matches, by trying every pattern in
// table order.
std::uint32_t FirstMatchByTrying(const RedirectionTable& table, std::string_view name) {
  for (std::uint32_t i = 0; i < table.count; ++i) {
    if (WildcardMatch(name, table.entries[i].pattern.view())) return i;
  }
  return table.count;
}

std::unique_ptr<RedirectionTable> IndexedTable(const std::vector<std::string>& patterns) {
  auto table = std::make_unique<RedirectionTable>();
  for (const std::string& pattern : patterns)
    table->entries[table->count++].pattern.Assign(pattern);
  IndexPatterns(*table);
  return table;
}

TEST(PatternIndexTest, FindsTheFirstMatchingEntry) {
  struct Case {
    std::vector<std::string> patterns;
    std::string name;
    std::uint32_t expected;  // the number of patterns when none matches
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
    SCOPED_TRACE(testing::PrintToString(c.patterns) + " for " + c.name);
    const auto table = IndexedTable(c.patterns);
    EXPECT_EQ(FirstMatchingRedirection(*table, c.name), c.expected);
    EXPECT_EQ(FirstMatchByTrying(*table, c.name), c.expected);
  }
}

TEST(PatternIndexTest, AgreesWithTryingEveryPattern) {
  // Short patterns and names over a few letters in both cases, bytes above
  // 0x7F and wildcards, so that prefixes and suffixes collide often.
  std::mt19937 random(7);
  const auto text = [&random](std::string_view alphabet, std::size_t maxLength) {
    std::string s(random() % (maxLength + 1), ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    return s;
  };
  std::vector<std::string> patterns;
  for (int i = 0; i < 300; ++i) patterns.push_back(text("aAbB.\xe4\xc4*?", 6));
  const auto table = IndexedTable(patterns);
  for (int i = 0; i < 3000; ++i) {
    const std::string name = text("aAbB.\xe4\xc4", 7);
    ASSERT_EQ(FirstMatchingRedirection(*table, name), FirstMatchByTrying(*table, name)) << name;
  }
}

}  // namespace
}  // namespace m2order
