// SPDX-License-Identifier: Apache-2.0
// Runs of the real m2order binary with options, on trees in temporary
// directories: what each option writes, and how misuse ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

// P imports A and X; A lies in "my lib"; X has no source.
void WriteProgram(const ScopedTempDir& dir) {
  WriteFile(dir.Path("VESK.RED"), "A*.MOD = my lib\r\n*.MOD = .\r\n");
  WriteFile(dir.Path("P.MOD"), "MODULE P; IMPORT A, X; END P.\r\n");
  WriteFile(dir.Path("my lib/A.MOD"), "MODULE A; END A.\r\n");
}

TEST(CommandLineTest, OutputForms) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"P"}, "A\r\nP\r\n"},
      {{"--lf", "P"}, "A\nP\n"},
      {{"--paths", "P"}, "A\t" + NativePath("my lib/A.MOD") + "\r\nP\tP.MOD\r\n"},
      {{"--dot", "--lf", "P"},
       "digraph m2order {\n  node [shape=box];\n  \"P\";\n  \"A\";\n"
       "  \"X\" [style=dashed, fontcolor=gray40, color=gray40];\n"
       "  \"P\" -> \"A\";\n  \"P\" -> \"X\";\n}\n"},
      {{"-v", "P"}, "A\r\nP\r\n"},
  };
  ScopedTempDir dir;
  WriteProgram(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ToolRun run = RunTool(c.args, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    if (c.args.front() == "-v") {
      EXPECT_NE(run.err.find("m2order:   X.MOD matches VESK.RED:2 \"*.MOD\"\n"
                             "m2order:   not in .\n"
                             "m2order:   not found\n"),
                std::string::npos)
          << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST(CommandLineTest, HelpAndVersion) {
  ScopedTempDir dir;
  ToolRun run = RunTool({"--help"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Usage: m2order [OPTION]... [--] [FOLDER/]PROGRAM\n", 0), 0u);
  EXPECT_EQ(run.err, "");
  run = RunTool({"-h", "NoSuchProgram"}, dir.path());
  EXPECT_EQ(run.status, 0);
  run = RunTool({"--version"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "m2order " M2ORDER_VERSION "\n");
}

TEST(CommandLineTest, MisuseIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string tryHelp = "Try 'm2order --help'.\n";
  const std::vector<Case> cases = {
      {{"-x", "P"}, "m2order: unknown option '-x'\n" + tryHelp},
      {{"--verbos", "P"}, "m2order: unknown option '--verbos'\n" + tryHelp},
      {{"P", "-o"}, ""},  // after the program's name, "-o" is part of the name
      {{"-o"}, "m2order: option '-o' needs a value\n" + tryHelp},
      {{"--output"}, "m2order: option '--output' needs a value\n" + tryHelp},
      {{"--depfile=P.d", "P"},
       "m2order: option '--depfile' needs '-o FILE': the dependency file names FILE as its "
       "target\n" +
           tryHelp},
      {{"--paths", "--dot", "P"},
       "m2order: options '--paths' and '--dot' cannot be used together\n" + tryHelp},
      {{"-o", "-", "--depfile=P.d", "P"},
       "m2order: option '--depfile' needs '-o FILE', not '-o -': the dependency file names FILE "
       "as its target\n" +
           tryHelp},
      // One file, by one name or two, there or not: neither is written.
      {{"-o", "x", "--depfile=x", "P"},
       "m2order: options '-o' and '--depfile' name the same file: x\n" + tryHelp},
      {{"-o", "x", "--depfile=./x", "P"},
       "m2order: options '-o' and '--depfile' name the same file: x and ./x\n" + tryHelp},
      {{"-o", "P.MOD", "--depfile=my lib/../P.MOD", "P"},
       "m2order: options '-o' and '--depfile' name the same file: P.MOD and my lib/../P.MOD\n" +
           tryHelp},
  };
  ScopedTempDir dir;
  WriteProgram(dir);
  const std::set<std::string> before = Entries(dir.path());
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "]";
    SCOPED_TRACE(label);
    const ToolRun run = RunTool(c.args, dir.path());
    EXPECT_EQ(run.out, "");
    if (c.err.empty()) {
      EXPECT_EQ(run.status, 1);  // no module "P -o"
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(Entries(dir.path()), before);
  }
}

TEST(CommandLineTest, WordsAfterTheEndOfOptionsNameTheProgram) {
  ScopedTempDir dir;
  WriteFile(dir.Path("-v.MOD"), "MODULE x; END x.\r\n");
  const ToolRun run = RunTool({"--", "-v"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "-v\r\n");
  EXPECT_EQ(run.err, "");
}

TEST(CommandLineTest, OutputFileIsReplacedWholeAndOnlyOnSuccess) {
  ScopedTempDir dir;
  WriteProgram(dir);
  WriteFile(dir.Path("out/order.txt"), "old\n");
  ::chmod(dir.Path("out/order.txt").c_str(), 0640);

  ToolRun run = RunTool({"-o", "out/order.txt", "--depfile=out/order.d", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(dir.Path("out/order.txt")), "A\r\nP\r\n");
  // Paths as make and ninja read them, with "/" on every system.
  EXPECT_EQ(ReadFile(dir.Path("out/order.d")),
            "out/order.txt: \\\n  VESK.RED \\\n  my\\ lib/A.MOD \\\n  P.MOD \\\n  .\n"
            "\nVESK.RED:\n\nmy\\ lib/A.MOD:\n\nP.MOD:\n\n.:\n");
  EXPECT_EQ(Entries(dir.Path("out")), (std::set<std::string>{"order.d", "order.txt"}));
#ifndef _WIN32
  // The file replaced keeps its permissions.
  struct stat status;
  ASSERT_EQ(::stat(dir.Path("out/order.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
#endif

  // A run that fails leaves the file as it was.
  run = RunTool({"-o", "out/order.txt", "NoSuchProgram"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(dir.Path("out/order.txt")), "A\r\nP\r\n");

  // A folder that is not there, or a file that is a folder: nothing written.
  run = RunTool({"-o", "missing/order.txt", "P"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("m2order: cannot write missing/order.txt: ", 0), 0u) << run.err;
  run = RunTool({"--output=out", "P"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("m2order: cannot write out: ", 0), 0u) << run.err;
  EXPECT_EQ(Entries(dir.Path("out")), (std::set<std::string>{"order.d", "order.txt"}));
}

TEST(CommandLineTest, UnreadableSourceEndsTheRun) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no permission bits that chmod could take away";
#endif
  ScopedTempDir dir;
  WriteProgram(dir);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(dir.Path("my lib").c_str(), 0755);
  ::chmod(dir.Path("my lib/A.MOD").c_str(), 0);
  ToolOptions options;
  options.withoutRoot = true;
  const ToolRun run = RunTool({"P"}, dir.path(), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "m2order: my lib/A.MOD: Permission denied\n");
}

}  // namespace
}  // namespace m2order::test
