// SPDX-License-Identifier: Apache-2.0
// Runs of the real m2order binary on the example programs under examples/,
// as the README tells users to run them.
#include <gtest/gtest.h>

#include <algorithm>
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

// The README's figures for the pictures of examples/ledger.
TEST(ExamplesTest, LedgerGraphHasTheImportsTheReadmeCounts) {
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++n;
    }
    return n;
  };
  const std::string ledger = "examples/ledger/prog/Ledger";
  const ToolRun order = RunTool({"--lf", ledger}, M2ORDER_SOURCE_DIR);
  EXPECT_EQ(count(order.out, "\n"), 46u);
  const ToolRun whole = RunTool({"--dot", ledger}, M2ORDER_SOURCE_DIR);
  EXPECT_EQ(count(whole.out, " -> "), 189u);
  EXPECT_EQ(count(whole.out, "style=dashed"), 3u);
  EXPECT_EQ(count(whole.out, "label=\"import cycle\""), 2u);
  const ToolRun reduced =
      RunTool({"--dot", "--reduce", "--no-missing", ledger}, M2ORDER_SOURCE_DIR);
  EXPECT_EQ(count(reduced.out, " -> "), 83u);
  for (const ToolRun* run : {&order, &whole, &reduced}) {
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(run->err, "");
  }
}

// A README example: the command after "./build/m2order" in the first line
// of the section `heading` that runs it, and the lines shown after the
// "prints" that follows, as the tool writes them (CR LF unless --lf).
struct ReadmeExample {
  std::vector<std::string> args;
  std::string output;
};

ReadmeExample ExampleIn(const std::string& heading) {
  std::ifstream file(std::string(M2ORDER_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << file.rdbuf();
  const std::size_t at = readme.str().find("\n## " + heading + "\n");
  EXPECT_NE(at, std::string::npos) << heading;
  std::istringstream lines(readme.str().substr(at + 1));
  ReadmeExample example;
  std::string line;
  while (std::getline(lines, line) && line.rfind("    ./build/m2order ", 0) != 0) {
  }
  std::istringstream words(line.substr(20));
  for (std::string word; words >> word;) example.args.push_back(word);
  while (std::getline(lines, line) && line != "prints") {
  }
  std::getline(lines, line);  // the blank line after "prints"
  const bool lf = std::find(example.args.begin(), example.args.end(), "--lf") != example.args.end();
  while (std::getline(lines, line) && (line.rfind("    ", 0) == 0 || line.empty())) {
    // The block ends at the first blank line that no shown line follows.
    if (line.empty() && lines.peek() != ' ') break;
    example.output += (line.empty() ? "" : line.substr(4)) + (lf ? "\n" : "\r\n");
  }
  return example;
}

// `text` with each "/" as the system writes it in a path in JSON: "\\" on Windows.
std::string JsonNativePath(const std::string& text) {
#ifdef _WIN32
  std::string native;
  for (const char c : text) native += c == '/' ? std::string("\\\\") : std::string(1, c);
  return native;
#else
  return text;
#endif
}

TEST(ExamplesTest, ReadmeWhyAndJsonExamplesAreWhatTheToolPrints) {
  const ReadmeExample why = ExampleIn("Why is a module in the program?");
  ASSERT_EQ(why.args.size(), 3u);
  EXPECT_EQ(why.args[0], "--why");
  ToolRun run = RunTool(why.args, M2ORDER_SOURCE_DIR);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, NativePath(why.output));
  EXPECT_EQ(run.err, "");

  const ReadmeExample json = ExampleIn("JSON for scripts");
  ASSERT_EQ(json.args.size(), 2u);
  EXPECT_EQ(json.args[0], "--json");
  run = RunTool(json.args, M2ORDER_SOURCE_DIR);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, JsonNativePath(json.output));
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace m2order::test
