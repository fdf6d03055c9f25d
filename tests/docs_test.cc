// SPDX-License-Identifier: Apache-2.0
// The options the program's --help lists are the ones its manual page
// describes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

// Every option named in `text`: "-x" and "--long", as words of their own.
std::set<std::string> OptionsIn(const std::string& text) {
  static const std::regex kOption(R"((^|[\s,\[(])(--?[a-z][a-z-]*))");
  std::set<std::string> options;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kOption);
       it != std::sregex_iterator(); ++it) {
    options.insert((*it)[2]);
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

TEST(DocsTest, HelpAndManualPageListTheSameOptions) {
  const ToolRun help = RunTool({"--help"}, ".");
  ASSERT_EQ(help.status, 0);
  const std::string helpOptions = help.out.substr(help.out.find("\nOptions:"));

  std::ifstream file(std::string(M2ORDER_SOURCE_DIR) + "/docs/m2order.1");
  std::stringstream contents;
  contents << file.rdbuf();
  // The manual page writes "-" as "\-" and sets options in bold.
  std::string page = std::regex_replace(contents.str(), std::regex(R"(\\-)"), "-");
  page = std::regex_replace(page, std::regex(R"(\\f[BIR])"), " ");
  page = std::regex_replace(page, std::regex(R"(\n\.(BR|B|BI|TP)\s*)"), "\n ");

  const std::set<std::string> inHelp = OptionsIn(helpOptions);
  EXPECT_GE(inHelp.size(), 10u);
  EXPECT_EQ(inHelp, OptionsIn(Section(page, ".SH OPTIONS")));
}

}  // namespace
}  // namespace m2order::test
