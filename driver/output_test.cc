// SPDX-License-Identifier: Apache-2.0
#include "driver/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m2order {
namespace {

// What FormatDepfile writes for `path` as the only prerequisite of "t":
// its word, or why it cannot.
std::string Written(const std::string& path, bool directory) {
  std::string text;
  UnwritablePath unwritable;
  if (!FormatDepfile("t", {{path, directory}}, &text, &unwritable)) {
    EXPECT_EQ(unwritable.path, path);
    return "refused: " + unwritable.reason;
  }
  const std::string head = "t: \\\n  ";
  EXPECT_EQ(text.rfind(head, 0), 0u) << text;
  const std::size_t end = text.find('\n', head.size());
  const std::string word = text.substr(head.size(), end - head.size());
  // Then the empty rule, under the same word.
  const bool pattern = path.find('%') != std::string::npos;
  EXPECT_EQ(text.substr(end), "\n\n" + word + (pattern ? ": ;\n" : ":\n"));
  return word;
}

TEST(FormatDepfileTest, WritesPathsAsMakeAndNinjaBothReadThem) {
  struct Case {
    std::string path;
    bool directory;
    std::string written;
  };
  const Case cases[] = {
      {"src/A.MOD", false, "src/A.MOD"},
      {"my src/A.MOD", false, "my\\ src/A.MOD"},
      {"#1/A.MOD", false, "\\#1/A.MOD"},
      {"cost$1/A.MOD", false, "cost$$1/A.MOD"},
      {"C:/M2/LIB", true, "C\\:/M2/LIB"},
      {"a\\b/A.MOD", false, "a\\b/A.MOD"},
      // 2N+1 backslashes and a blank are N backslashes and a blank.
      {"a\\ b/A.MOD", false, "a\\\\\\ b/A.MOD"},
      {"a\\\\ b", true, "a\\\\\\\\\\ b"},
      {"~lib/A.MOD", false, "./~lib/A.MOD"},
      {"lib~/A.MOD", false, "lib~/A.MOD"},
      {"100%/A.MOD", false, "100%/A.MOD"},
      {"(x)[y]{z}!@,+-_.\xC3\xA9/A.MOD", false, "(x)[y]{z}!@,+-_.\xC3\xA9/A.MOD"},
      // Ends that make or ninja would read as syntax: a directory goes on.
      {"C:", true, "C\\:/."},
      {"far(1)", true, "far(1)/."},
      {"dir\\", true, "dir\\/."},
      {"C:", false, "refused: ends in \":\""},
      {"x(1)", false, "refused: ends in \")\""},
      {"x\\", false, "refused: ends in \"\\\""},
      {"a\nb", false, "refused: holds a line end"},
      {"a\rb", false, "refused: holds a line end"},
      {"a\tb", false, "refused: holds a tab"},
      {"a\x01z", false, "refused: holds a control character"},
      {"a;b", false, "refused: holds \";\""},
      {"a=b", false, "refused: holds \"=\""},
      {"John's", false, "refused: holds \"'\""},
      {"a&b", false, "refused: holds \"&\""},
      {"a*b", false, "refused: holds \"*\""},
      {"a?b", false, "refused: holds \"?\""},
      {"a|b", false, "refused: holds \"|\""},
      {"a\\#b", false, "refused: holds \"\\\" before \"#\""},
      {"a\\\\:b", false, "refused: holds \"\\\" before \":\""},
      {"a\\$b", false, "refused: holds \"\\\" before \"$\""},
      {"a\\%b", false, "refused: holds \"\\\" before \"%\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Written(c.path, c.directory), c.written);
  }
}

TEST(FormatDepfileTest, WholeFile) {
  std::string text;
  UnwritablePath unwritable;
  ASSERT_TRUE(FormatDepfile("out dir/order.txt",
                            {{"VESK.RED", false}, {"lib/A.MOD", false}, {"lib", true}}, &text,
                            &unwritable));
  EXPECT_EQ(text,
            "out\\ dir/order.txt: \\\n  VESK.RED \\\n  lib/A.MOD \\\n  lib\n"
            "\nVESK.RED:\n\nlib/A.MOD:\n\nlib:\n");
  ASSERT_TRUE(FormatDepfile("o", {}, &text, &unwritable));
  EXPECT_EQ(text, "o:\n");
  // The target is written as the prerequisites are; with "%", make would
  // read a pattern rule.
  for (const char* target : {"a;b", "100%.txt", "x:"}) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(FormatDepfile(target, {{"P.MOD", false}}, &text, &unwritable));
    EXPECT_EQ(unwritable.path, target);
  }
}

}  // namespace
}  // namespace m2order
