// SPDX-License-Identifier: Apache-2.0
// The options the program's --help lists are the ones its manual page
// describes, and the manual page shows the README's recipes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

// Every option named in `text`: "-x" and "--long", as words of their own.
std::set<std::string> OptionsIn(const std::string& text) {
  const auto isLetter = [](char c) { return c >= 'a' && c <= 'z'; };
  std::set<std::string> options;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool wordStart =
        i == 0 || std::string_view(" \t\n,[(").find(text[i - 1]) != std::string_view::npos;
    if (!wordStart || text[i] != '-') continue;
    std::size_t end = i + 1;
    if (end < text.size() && text[end] == '-') ++end;
    if (end >= text.size() || !isLetter(text[end])) continue;
    while (end < text.size() && (isLetter(text[end]) || text[end] == '-')) ++end;
    options.insert(text.substr(i, end - i));
    i = end;
  }
  return options;
}

// The text between the section heading `from` and the next heading.
std::string Section(const std::string& page, const std::string& from) {
  const std::size_t begin = page.find(from);
  if (begin == std::string::npos) return "";
  const std::size_t end = page.find("\n.SH ", begin + 1);
  return page.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The manual page as its reader sees it: "-" for "\\-", "\\" for "\\e".
std::string ManualPage() {
  std::string page = ReadFile(std::string(M2ORDER_SOURCE_DIR) + "/docs/m2order.1");
  return Replaced(Replaced(page, "\\-", "-"), "\\e", "\\");
}

TEST(DocsTest, ManualPageShowsTheReadmeRecipes) {
  const std::string readme = ReadFile(std::string(M2ORDER_SOURCE_DIR) + "/README.md");
  const std::string page = ManualPage();
  for (const char* firstLine : {"order.txt:", "builddir = build"}) {
    SCOPED_TRACE(firstLine);
    const std::string recipe = IndentedBlock(readme, firstLine);
    ASSERT_NE(recipe, "");
    EXPECT_NE(page.find(".EX\n" + recipe + ".EE\n"), std::string::npos) << recipe;
  }
}

TEST(DocsTest, HelpAndManualPageListTheSameOptions) {
  const ToolRun help = RunTool({"--help"}, ".");
  ASSERT_EQ(help.status, 0);
  const std::string helpOptions = help.out.substr(help.out.find("\nOptions:"));

  // The manual page sets options in bold.
  std::string page = ManualPage();
  for (const char* font : {"\\fB", "\\fI", "\\fR"}) page = Replaced(page, font, " ");
  for (const char* macro : {"\n.BR ", "\n.BI ", "\n.B ", "\n.TP"}) {
    page = Replaced(page, macro, "\n ");
  }

  const std::set<std::string> inHelp = OptionsIn(helpOptions);
  EXPECT_GE(inHelp.size(), 10u);
  EXPECT_EQ(inHelp, OptionsIn(Section(page, ".SH OPTIONS")));
}

}  // namespace
}  // namespace m2order::test
