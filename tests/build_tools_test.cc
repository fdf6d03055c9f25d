// SPDX-License-Identifier: Apache-2.0
// The README's Makefile and ninja recipes, run by GNU make and ninja on real
// trees through a table of changes: after each, the order file is what a
// fresh run prints, and a second build does nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

// The README's code block that starts with `firstLine`.
std::string ReadmeBlock(std::string_view firstLine) {
  return IndentedBlock(ReadFile(std::string(M2ORDER_SOURCE_DIR) + "/README.md"), firstLine);
}

// The program the README's recipes name.
constexpr std::string_view kReadmeProgram = "prog/Inventory";

struct BuildTool {
  std::string name;       // the program
  std::string buildFile;  // the file it reads
  std::string recipe;     // the README's, as written
  std::string idle;       // what it prints when there is nothing to do
  // A build that tells on standard error why it runs anything.
  std::vector<std::string> explained;
};

std::vector<BuildTool> BuildTools() {
  return {
      {"make",
       "Makefile",
       ReadmeBlock("order.txt:"),
       "make: 'order.txt' is up to date.\n",
       {"make"}},
      {"ninja",
       "build.ninja",
       ReadmeBlock("builddir = build"),
       "ninja: no work to do.\n",
       {"ninja", "-d", "explain"}},
  };
}

// The modification time of `path`, in nanoseconds.
std::int64_t ModificationTime(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return -1;
  return std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
}

// Waits until a file made now gets a later modification time than `path`
// has: file times come from a clock that ticks every few milliseconds, and
// a change within the tick that wrote the order would not look newer.
void WaitPast(const std::string& path, const std::string& probe) {
  const std::int64_t written = ModificationTime(path);
  for (;;) {
    WriteFile(probe, "");
    if (ModificationTime(probe) > written) return;
    ::usleep(1000);
  }
}

// Folder names of a tree: `lib` is there from the start, and holds A;
// `far` is not, and later holds D. Each is on disk as named relative to the
// tree's top, and in VESK.RED as `*Entry`.
struct Folders {
  std::string name;
  std::string lib, libEntry;
  std::string far, farEntry;
};

// The tree's top, the program's folder in it and the program as the build
// names it.
struct Layout {
  std::string top;
  std::string buildFolder;  // where the build file is and the tool runs
  std::string program;
};

// A change to the tree, and whether the build must then run the tool.
struct Step {
  std::string what;
  std::function<void(const Layout&, const Folders&)> change;
  bool runs = true;
};

// P imports A (found in lib), C (nowhere at first), D (in far, which is not
// there at first) and SYSTEM (nowhere).
void WriteTree(const Layout& layout, const Folders& folders) {
  WriteFile(layout.top + "/prog/P.MOD", "MODULE P; IMPORT A, C, D, SYSTEM; END P.\r\n");
  WriteFile(layout.top + "/prog/VESK.RED",
            "*.MOD = .; " + folders.libEntry + "; " + folders.farEntry + "\r\n");
  WriteFile(layout.top + "/" + folders.lib + "/A.MOD", "MODULE A; END A.\r\n");
}

std::vector<Step> Steps() {
  const auto source = [](const std::string& name) {
    return "MODULE " + name + "; END " + name + ".\r\n";
  };
  return {
      {"the first build", [](const Layout&, const Folders&) {}},
      {"a build with nothing changed", [](const Layout&, const Folders&) {}, false},
      {"touching a source read",
       [](const Layout& l, const Folders& f) {
         const std::string a = l.top + "/" + f.lib + "/A.MOD";
         WriteFile(a, ReadFile(a));
       }},
      {"a new source in a folder searched in vain",
       [source](const Layout& l, const Folders& f) {
         WriteFile(l.top + "/" + f.lib + "/C.MOD", source("C"));
       }},
      {"a missing folder made, with a source in it",
       [source](const Layout& l, const Folders& f) {
         WriteFile(l.top + "/" + f.far + "/D.MOD", source("D"));
       }},
      {"VESK.RED edited",
       [](const Layout& l, const Folders& f) {
         WriteFile(l.top + "/prog/VESK.RED",
                   "*.MOD = .; " + f.farEntry + "; " + f.libEntry + "\r\n");
       }},
      {"an imported source deleted",
       [](const Layout& l, const Folders& f) {
         std::filesystem::remove(l.top + "/" + f.lib + "/C.MOD");
       }},
  };
}

// Runs the steps on a fresh tree with `tool`; after each step the build
// runs the tool or not as the step says, leaves what a fresh run prints,
// and a second build does nothing.
void RunSteps(const BuildTool& tool, const Folders& folders, bool inProgramFolder) {
  ScopedTempDir dir;
  const Layout layout = inProgramFolder ? Layout{dir.Path("tree"), dir.Path("tree/prog"), "P"}
                                        : Layout{dir.Path("tree"), dir.Path("tree"), "prog/P"};
  WriteTree(layout, folders);
  WriteFile(layout.buildFolder + "/" + tool.buildFile,
            Replaced(tool.recipe, kReadmeProgram, layout.program));
  const std::string order = layout.buildFolder + "/order.txt";
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.what);
    WaitPast(order, dir.Path("probe"));
    step.change(layout, folders);
    const ToolRun build = RunCommand({tool.name}, layout.buildFolder);
    ASSERT_EQ(build.status, 0) << build.out << build.err;
    EXPECT_EQ(build.out == tool.idle, !step.runs) << build.out;
    const ToolRun fresh = RunTool({layout.program}, layout.buildFolder);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(ReadFile(order), fresh.out);
    const ToolRun again = RunCommand(tool.explained, layout.buildFolder);
    EXPECT_EQ(again.out, tool.idle) << again.err;
  }
}

class BuildToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const BuildTool& tool : BuildTools()) {
      if (!ProgramOnPath(tool.name)) GTEST_SKIP() << tool.name << " is not installed";
      ASSERT_NE(tool.recipe, "") << "no " << tool.name << " recipe in README.md";
    }
  }
};

TEST_F(BuildToolTest, RecipesSettleAfterEveryChange) {
  const Folders cases[] = {
      {"plain", "lib", "..\\lib", "far", "..\\far"},
      {"blanks", "my lib", "..\\my lib", "far away", "..\\far away"},
      {"hash signs", "#lib", "..\\#lib", "far#1", "..\\far#1"},
      {"dollar signs", "$lib", "..\\$lib", "far$", "..\\far$"},
      {"colons", "a:lib", "..\\a:lib", "far:", "..\\far:"},
      {"a drive letter", "lib", "..\\lib", "C:/M2/LIB", "C:\\M2\\LIB"},
      {"a tilde and a per cent sign", "~lib", "..\\~lib", "100%", "..\\100%"},
      {"brackets", "lib (old)", "..\\lib (old)", "far(1)", "..\\far(1)"},
  };
  for (const BuildTool& tool : BuildTools()) {
    for (const Folders& folders : cases) {
      SCOPED_TRACE(tool.name + ", folders with " + folders.name);
      RunSteps(tool, folders, false);
    }
  }
}

// The order file and the dependency file are renamed into the program's
// folder, which is searched, and so a prerequisite: that must not make the
// next build run again. (ninja deletes its dependency file, which the
// recipe keeps in the build folder, never searched.)
TEST_F(BuildToolTest, OutputsInASearchedFolder) {
  const Folders folders = {"plain", "lib", "..\\lib", "far", "..\\far"};
  for (const BuildTool& tool : BuildTools()) {
    SCOPED_TRACE(tool.name);
    RunSteps(tool, folders, true);
  }
}

}  // namespace
}  // namespace m2order::test
