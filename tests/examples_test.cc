// SPDX-License-Identifier: Apache-2.0
// Runs of the real m2order binary on the example programs under examples/,
// as the README tells users to run them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

TEST(ExamplesTest, BundledExamplesPrintTheirOrder) {
  const std::string shapes = Lines({"Strings", "Screen", "GeoPoint", "GeoRect", "Shapes"});
  const std::string inventory =
      Lines({"Storage", "Strings", "Files", "DbRecords", "DbItems", "DbStock", "Terminal",
             "DbSuppliers", "NumConv", "Reports", "Commands", "Inventory"});
  struct Case {
    std::string cwd;  // relative to the source tree
    std::string argument;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {".", "examples/shapes/Shapes", shapes},
      {".", "examples/inventory/prog/Inventory", inventory},
      {".", "examples\\inventory\\prog\\Inventory", inventory},
      // Redirections are relative to the program's folder, not to the working directory.
      {"examples/inventory/prog", "Inventory", inventory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("in " + c.cwd + ": m2order " + c.argument);
    const ToolRun run = RunTool({c.argument}, std::string(M2ORDER_SOURCE_DIR) + "/" + c.cwd);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
  }
}

TEST(ExamplesTest, ReadmeAccountOfAMissingModuleIsWhatVerboseSays) {
  std::ifstream file(std::string(M2ORDER_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << file.rdbuf();
  // The README's lines of -v output, as it shows them (indented by four).
  std::string shown;
  std::string line;
  const std::string section = readme.str().substr(readme.str().find("## When a module is missing"));
  std::istringstream lines(section);
  while (std::getline(lines, line)) {
    if (line.rfind("    m2order: ", 0) == 0) shown += NativePath(line.substr(4)) + "\n";
  }
  ASSERT_FALSE(shown.empty());
  const ToolRun run = RunTool({"-v", "examples/inventory/prog/Inventory"}, M2ORDER_SOURCE_DIR);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find(shown), std::string::npos) << run.err;
}

}  // namespace
}  // namespace m2order::test
