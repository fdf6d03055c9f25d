// SPDX-License-Identifier: Apache-2.0
#include "location/source_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "location/redirections.h"
#include "testing/memory_file_system.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

using test::MemoryFileSystem;

// Runs look-ups against a redirection file and module files held in memory. Tests compare the path
// found and also the exact list of paths asked for, which shows where a search stopped and what it
// passed over.
class FindSourceTest : public ::testing::Test {
 protected:
  // Loads `redirections` as C:\prj\VESK.RED and forgets the searches so far.
  void Load(std::string redirections) {
    fs_.AddFile("C:\\prj\\VESK.RED", std::move(redirections));
    // A test may load twice; starting from a new table keeps the earlier redirections out of the
    // second look-up.
    table_ = RedirectionTable();
    LoadRedirections("C:\\prj", fs_, &table_);
    // Reading the redirection file may leave its own entries, and the tests compare the whole
    // list.
    fs_.searches.clear();
  }

  // Adds the file `name` to each directory of `dirs` under C:\prj.
  void AddFiles(const std::vector<std::string>& dirs, std::string_view name) {
    // Files are added with a backslash before the name while look-ups ask with "/", so the tests
    // rely on the memory file system treating the two alike.
    for (const std::string& dir : dirs)
      fs_.AddFile("C:\\prj\\" + dir + "\\" + std::string(name), "");
  }

  bool Find(std::string_view module) {
    FileError error;
    const bool found = FindSource(table_, fs_, module, &path_, &error);
    // Checked on every look-up, so a false result in these tests means that the file is absent,
    // not that a search failed.
    EXPECT_EQ(error.code, 0);
    return found;
  }

  MemoryFileSystem fs_;
  RedirectionTable table_;
  std::string path_;
};

TEST_F(FindSourceTest, StopsAtTheFirstDirectoryHoldingTheFile) {
  struct Case {
    std::vector<std::string> holders;
    std::string path;
    std::vector<std::string> searches;
  };
  const Case cases[] = {
      {{"d1", "d2", "d3"}, "C:\\prj\\d1/Foo.MOD", {"C:\\prj\\d1/Foo.MOD"}},
      {{"d2", "d3"}, "C:\\prj\\d2/Foo.MOD", {"C:\\prj\\d1/Foo.MOD", "C:\\prj\\d2/Foo.MOD"}},
      {{"d3"},
       "C:\\prj\\d3/Foo.MOD",
       {"C:\\prj\\d1/Foo.MOD", "C:\\prj\\d2/Foo.MOD", "C:\\prj\\d3/Foo.MOD"}},
      {{}, "", {"C:\\prj\\d1/Foo.MOD", "C:\\prj\\d2/Foo.MOD", "C:\\prj\\d3/Foo.MOD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.holders));
    // The fixture lives through the whole loop, so files of the previous case would otherwise
    // still be there.
    fs_ = MemoryFileSystem();
    Load("*=d1;d2;d3\n");
    AddFiles(c.holders, "Foo.MOD");
    // A value that must be gone afterwards: a failed look-up has to empty the path, not leave it
    // alone.
    path_ = "stale";
    EXPECT_EQ(Find("Foo"), !c.path.empty());
    EXPECT_EQ(path_, c.path);
    EXPECT_EQ(fs_.searches, c.searches);
  }
}

TEST_F(FindSourceTest, OnlyTheFirstMatchingRedirectionIsUsed) {
  struct Case {
    std::string redirections;
    std::string module;
    std::vector<std::string> holders;
    std::string path;
    std::vector<std::string> searches;
  };
  // Matching ignores case, so "f*.mod" takes Foo.MOD. With "F*=a" before "*=b" and the file only
  // in b, a is asked and the look-up fails without trying b. An empty directory list still counts
  // as the match, so "*=" ends the look-up with nothing asked. An empty pattern matches nothing,
  // so "=a" is passed over and b is used. After a blank first line, "*=b" has no effect.
  const Case cases[] = {
      {"*.DEF=defs\n*=src\n",
       "Foo",
       {"defs", "src"},
       "C:\\prj\\src/Foo.MOD",
       {"C:\\prj\\src/Foo.MOD"}},
      {"bar*=a\n*=b\n", "Foo", {"a", "b"}, "C:\\prj\\b/Foo.MOD", {"C:\\prj\\b/Foo.MOD"}},
      {"f*.mod=a\n*=b\n", "Foo", {"a", "b"}, "C:\\prj\\a/Foo.MOD", {"C:\\prj\\a/Foo.MOD"}},
      {"FOO.MOD=a\n*=b\n", "foo", {"a", "b"}, "C:\\prj\\a/foo.MOD", {"C:\\prj\\a/foo.MOD"}},
      {"F*=a\n*=b\n", "Foo", {"b"}, "", {"C:\\prj\\a/Foo.MOD"}},
      {"*=a\n*=b\n", "Foo", {"b"}, "", {"C:\\prj\\a/Foo.MOD"}},
      {"*=\n*=b\n", "Foo", {"b"}, "", {}},
      {"=a\n*=b\n", "Foo", {"a", "b"}, "C:\\prj\\b/Foo.MOD", {"C:\\prj\\b/Foo.MOD"}},
      {"\n*=b\n", "Foo", {"b"}, "", {}},
      {"bar*=a\n", "Foo", {"a"}, "", {}},
      {"*.mod=a\nF*=b\n", "Foo", {"a", "b"}, "C:\\prj\\a/Foo.MOD", {"C:\\prj\\a/Foo.MOD"}},
      {"f*=b\n*.MOD=a\n", "Foo", {"a", "b"}, "C:\\prj\\b/Foo.MOD", {"C:\\prj\\b/Foo.MOD"}},
      {"?oo*=a\n*=b\n", "Foo", {"a", "b"}, "C:\\prj\\a/Foo.MOD", {"C:\\prj\\a/Foo.MOD"}},
      {"*o.M?d=a\n*=b\n", "Foo", {"a", "b"}, "C:\\prj\\a/Foo.MOD", {"C:\\prj\\a/Foo.MOD"}},
      {"FOOBAR*=a\nF*.DEF=c\n*=b\n",
       "Foo",
       {"a", "b", "c"},
       "C:\\prj\\b/Foo.MOD",
       {"C:\\prj\\b/Foo.MOD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirections + " module " + c.module);
    fs_ = MemoryFileSystem();
    Load(c.redirections);
    AddFiles(c.holders, c.module + ".MOD");
    path_ = "stale";
    EXPECT_EQ(Find(c.module), !c.path.empty());
    EXPECT_EQ(path_, c.path);
    EXPECT_EQ(fs_.searches, c.searches);
  }
}

TEST_F(FindSourceTest, EmptyPatternsFillTheTableWithoutMatching) {
  std::string redirections;
  // One empty pattern lets the next redirection be used, as the cases above show; after 2048 of
  // them "*=b" no longer takes effect, although b holds the file.
  for (int i = 0; i < 2048; ++i) redirections += "=a\n";
  Load(redirections + "*=b\n");
  AddFiles({"a", "b"}, "Foo.MOD");

  EXPECT_FALSE(Find("Foo"));
  EXPECT_EQ(fs_.searches, std::vector<std::string>{});
}

TEST_F(FindSourceTest, ModuleNamesOf508CharactersOrMoreAreNotSearched) {
  Load("*=src\n");
  for (const std::size_t length : {507, 508, 509, 600}) {
    SCOPED_TRACE(length);
    const std::string module(length, 'M');
    fs_.searches.clear();
    path_ = "stale";
    EXPECT_FALSE(Find(module));
    EXPECT_TRUE(path_.empty());
    // No file is placed, so each length fails and only the list of searches tells them apart: 507
    // characters plus ".MOD" is 511 and is asked for.
    EXPECT_EQ(fs_.searches, length == 507
                                ? std::vector<std::string>{"C:\\prj\\src/" + module + ".MOD"}
                                : std::vector<std::string>{});
  }
}

TEST_F(FindSourceTest, DirectoryPathsThatFillTheCapacityAreSkipped) {
  struct Case {
    std::string name;
    std::string item;
    bool searched;
  };
  // The base "C:\prj\" adds 7 characters to a relative item: 505 makes 512 and is skipped, 504
  // makes 511 and is asked. Either way the search must go on to "good".
  const Case cases[] = {
      {"600-character item", std::string(600, 'L'), false},
      {"absolute, 512", "/" + std::string(511, 'a'), false},
      {"absolute, 511", "/" + std::string(510, 'a'), true},
      {"relative, 512 with the base", std::string(505, 'r'), false},
      {"relative, 511 with the base", std::string(504, 'r'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs_ = MemoryFileSystem();
    Load("*=" + c.item + ";good\n");
    AddFiles({"good"}, "Foo.MOD");

    EXPECT_TRUE(Find("Foo"));
    EXPECT_EQ(path_, "C:\\prj\\good/Foo.MOD");
    std::vector<std::string> searches;
    if (c.searched) {
      // The table's own spelling of the item is used, since a relative one has been joined to the
      // base and an absolute one has not.
      searches.push_back(table_.directories(0)[0] + "/Foo.MOD");
    }
    searches.push_back("C:\\prj\\good/Foo.MOD");
    EXPECT_EQ(fs_.searches, searches);
  }
}

TEST_F(FindSourceTest, FoundPathsOf512CharactersOrMoreCountAsNotThere) {
  const std::string shorter(496, 'd');  // with the base and "/Foo.MOD", 511 characters
  const std::string longer(497, 'd');
  Load("*=" + shorter + ";" + longer + "\n");
  AddFiles({shorter}, "Foo.MOD");
  EXPECT_TRUE(Find("Foo"));
  EXPECT_EQ(path_.size(), 511u);

  // Now the longer directory comes first and holds the file too. Its path is 7 + 497 + 8 = 512
  // characters, so it is passed over for the shorter one, whose file is still there from above.
  Load("*=" + longer + ";" + shorter + "\n");
  fs_.AddFile("C:\\prj\\" + longer + "\\Foo.MOD", "");
  EXPECT_TRUE(Find("Foo"));
  EXPECT_EQ(path_, "C:\\prj\\" + shorter + "/Foo.MOD");
}

}  // namespace
}  // namespace m2order
