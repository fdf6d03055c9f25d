// SPDX-License-Identifier: Apache-2.0
// Runs of the real m2order binary with options, on trees in temporary
// directories: what each option writes, and how misuse ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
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
  // An option may be cut to a start that no other option shares, so "--pa" counts as --paths and
  // "--l" as --lf. Without --lf the lines end in CR LF. The graph shows X dashed for want of a
  // source; the plain list leaves it out.
  const std::vector<Case> cases = {
      {{"P"}, "A\r\nP\r\n"},
      {{"--lf", "P"}, "A\nP\n"},
      {{"--paths", "P"}, "A\t" + NativePath("my lib/A.MOD") + "\r\nP\tP.MOD\r\n"},
      {{"--pa", "--l", "P"}, "A\t" + NativePath("my lib/A.MOD") + "\nP\tP.MOD\n"},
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

TEST(CommandLineTest, DotIsUtf8WhateverTheNames) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows passes arguments in UTF-16, which holds no bytes that are not UTF-8";
#else
  struct Case {
    std::string name;
    // Four backslashes in these literals are two in the output, which DOT reads as one, so the
    // byte E9 is shown to the reader as \xE9.
    std::string shown;  // in the DOT text
  };
  // A byte is escaped by itself when it is not part of well-formed UTF-8. In E9 C3 A9 the first
  // byte asks for a continuation byte and C3 is none, so E9 alone is escaped and C3 A9 stays as
  // one letter; in ED A0 80 each of the three is escaped.
  const std::vector<Case> cases = {
      {"P\xC3\xA9\xF0\x9F\x98\x80", "P\xC3\xA9\xF0\x9F\x98\x80"},  // UTF-8 stays as it is
      {"P\xE9", "P\\\\xE9"},                                       // Latin-1
      {"P\xE9\xC3\xA9", "P\\\\xE9\xC3\xA9"},
      {"P\xC3", "P\\\\xC3"},                                   // cut short
      {"P\x80q", "P\\\\x80q"},                                 // stray continuation byte
      {"P\xC0\xAF", "P\\\\xC0\\\\xAF"},                        // overlong
      {"P\xED\xA0\x80", "P\\\\xED\\\\xA0\\\\x80"},             // a surrogate
      {"P\xF4\x90\x80\x80", "P\\\\xF4\\\\x90\\\\x80\\\\x80"},  // past U+10FFFF
      {"P\"q", "P\\\"q"},
  };
  ScopedTempDir graphs;
  std::string all;
  for (const Case& c : cases) {
    SCOPED_TRACE(Quoted(c.name));
    ScopedTempDir dir;
    // The heading says P in every case, yet the graph must show the name given on the command
    // line. A has no source here, hence the one dashed node.
    WriteFile(dir.Path(c.name + ".MOD"), "MODULE P; IMPORT A; END P.\r\n");
    const ToolRun run = RunTool({"--dot", "--lf", c.name}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string node = "\"" + c.shown + "\"";
    EXPECT_EQ(run.out, "digraph m2order {\n  node [shape=box];\n  " + node +
                           ";\n  \"A\" [style=dashed, fontcolor=gray40, color=gray40];\n  " + node +
                           " -> \"A\";\n}\n");
    all += run.out;
  }
  // Python's strict decoder as a second opinion, where there is python3.
  if (std::system("python3 -c pass >/dev/null 2>&1") == 0) {
    WriteFile(graphs.Path("graphs.dot"), all);
    const std::string check =
        "python3 -c \"import sys; open(sys.argv[1], 'rb').read().decode('utf-8')\" " +
        graphs.Path("graphs.dot");
    // decode('utf-8') raises on the first malformed byte, and python3 then ends with a status
    // other than 0.
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
#endif
}

TEST(CommandLineTest, VerboseTellsEachCycleAndEachSearchOnce) {
  ScopedTempDir dir;
  // GcgTab names IR twice, and Q between, which closes a cycle of its own.
  WriteFile(dir.Path("IR.MOD"), "MODULE IR; IMPORT GcgTab; END IR.\r\n");
  // Following the imports as written closes IR -> GcgTab -> IR at the first clause, then IR ->
  // GcgTab -> Q -> IR through Q. The last clause meets IR again and must add nothing to the
  // account.
  WriteFile(dir.Path("GcgTab.MOD"),
            "MODULE GcgTab;\r\nFROM IR IMPORT a;\r\nIMPORT Q;\r\nFROM IR IMPORT b;\r\n");
  WriteFile(dir.Path("Q.MOD"), "MODULE Q; IMPORT IR; END Q.\r\n");
  const std::string cycleEnd = "; the order among these modules is the order they are reached in\n";
  ToolRun run = RunTool({"-v", "IR"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Lines({"Q", "GcgTab", "IR"}));
  EXPECT_EQ(run.err,
            "m2order: no redirection file VESK.RED: every source is looked for in .\n"
            "m2order: IR, the program\n"
            "m2order:   found IR.MOD\n"
            "m2order: GcgTab, imported by IR\n"
            "m2order:   found GcgTab.MOD\n"
            "m2order: import cycle: IR -> GcgTab -> IR" +
                cycleEnd +
                "m2order: Q, imported by GcgTab\n"
                "m2order:   found Q.MOD\n"
                "m2order: import cycle: IR -> GcgTab -> Q -> IR" +
                cycleEnd);

  // Where a program that is not there was looked for is told once.
  run = RunTool({"-v", "NoSuch"}, dir.path());
  // The exact text below also rules out a closing "no source found for NoSuch", which a run
  // without -v gives and which would tell the same search again.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "m2order: no redirection file VESK.RED: every source is looked for in .\n"
            "m2order: NoSuch, the program\n"
            "m2order:   not in .\n"
            "m2order:   not found\n");
}

TEST(CommandLineTest, VerboseCountsInTheRightNumber) {
  struct Case {
    std::string redirections;
    std::string start;  // how the account begins
  };
  const std::vector<Case> cases = {
      {"*.MOD = .\r\n", "m2order: read 1 redirection from VESK.RED\n"},
      {"P.MOD = .\r\n*.MOD = .\r\n", "m2order: read 2 redirections from VESK.RED\n"},
      {"P.MOD = .\r\n\r\nA.MOD = .\r\n",
       "m2order: warning: VESK.RED:2: an empty line ends the redirections here; the 1 rule after "
       "it is not read\n"
       "m2order: read 1 redirection from VESK.RED\n"},
      {"P.MOD = .\r\n\r\nA.MOD = .\r\n\r\nB.MOD = .\r\n",
       "m2order: warning: VESK.RED:2: an empty line ends the redirections here; the 2 rules after "
       "it are not read\n"
       "m2order: read 1 redirection from VESK.RED\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Quoted(c.redirections));
    ScopedTempDir dir;
    WriteFile(dir.Path("VESK.RED"), c.redirections);
    WriteFile(dir.Path("P.MOD"), "MODULE P; END P.\r\n");
    const ToolRun run = RunTool({"-v", "P"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "P\r\n");
    // rfind with position 0 can match at the very start alone. Adding the line on P shows that
    // nothing stands between the count and the walk.
    EXPECT_EQ(run.err.rfind(c.start + "m2order: P, the program\n", 0), 0u) << run.err;
  }
}

TEST(CommandLineTest, HelpAndVersion) {
  ScopedTempDir dir;
  ToolRun run = RunTool({"--help"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Usage: m2order [OPTION]... [--] [FOLDER/]PROGRAM\n", 0), 0u);
  EXPECT_EQ(run.err, "");
  // -h is answered before the program is looked for; otherwise the missing module would end the
  // run with 1.
  run = RunTool({"-h", "NoSuchProgram"}, dir.path());
  EXPECT_EQ(run.status, 0);
  run = RunTool({"--version"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "m2order " M2ORDER_VERSION "\n");
}

TEST(CommandLineTest, MisuseIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    // Empty for the case that is no misuse and ends with 1, not 2.
    std::string err;
  };
  const std::string tryHelp = "Try 'm2order --help'.\n";
  // "--ver" starts both --version and --verbose and is refused as ambiguous, while "--verbs"
  // starts no option at all. The pairs that name one file cover equal names, names that differ by
  // "./", and a way to the existing P.MOD through the folder "my lib".
  const std::vector<Case> cases = {
      {{"-x", "P"}, "m2order: unknown option '-x'\n" + tryHelp},
      {{"--verbs", "P"}, "m2order: unknown option '--verbs'\n" + tryHelp},
      {{"--ver", "P"},
       "m2order: option '--ver' is ambiguous; possibilities: '--version' '--verbose'\n" + tryHelp},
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
    // Compared after each run, so that a file left behind is blamed on the case that wrote it.
    EXPECT_EQ(Entries(dir.path()), before);
  }
}

TEST(CommandLineTest, WordsAfterTheEndOfOptionsNameTheProgram) {
  ScopedTempDir dir;
  // The heading calls the module x, so the "-v" in the output can come from the command line
  // alone. Without "--" the word would be the verbose option and no program would be named.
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

  // X has no source, so the expected dependency file ends with ".", the folder searched for it in
  // vain: once X.MOD appears there, the folder changes and the rule is out of date. The blank in
  // "my lib" is escaped, as it would otherwise split the name in two.
  ToolRun run = RunTool({"-o", "out/order.txt", "--depfile=out/order.d", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(dir.Path("out/order.txt")), "A\r\nP\r\n");
  // Paths as make and ninja read them, with "/" on every system.
  EXPECT_EQ(ReadFile(dir.Path("out/order.d")),
            "out/order.txt: \\\n  VESK.RED \\\n  my\\ lib/A.MOD \\\n  P.MOD \\\n  .\n"
            "\nVESK.RED:\n\nmy\\ lib/A.MOD:\n\nP.MOD:\n\n.:\n");
  // A temporary file left beside the two asked for would show here.
  EXPECT_EQ(Entries(dir.Path("out")), (std::set<std::string>{"order.d", "order.txt"}));
#ifndef _WIN32
  // The file replaced keeps its permissions.
  struct stat status;
  ASSERT_EQ(::stat(dir.Path("out/order.txt").c_str(), &status), 0);
  // The mask drops the file type from st_mode and keeps the permissions. A new file under the
  // common umask 022 would not have 0640.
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

TEST(CommandLineTest, UnreadableFileEndsTheRun) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no permission bits that chmod could take away";
#endif
  // A VESK.RED that is there but cannot be opened is no missing one.
  for (const std::string file : {"my lib/A.MOD", "VESK.RED"}) {
    SCOPED_TRACE(file);
    ScopedTempDir dir;
    WriteProgram(dir);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(dir.Path("my lib").c_str(), 0755);
    ::chmod(dir.Path(file).c_str(), 0);
    ToolOptions options;
    // Root may open a file whatever its mode, so the refusal tested here needs a process without
    // that right. Mode 0755 on the two folders lets another user get as far as the file, so that
    // the file's own mode 0 is what stops the run.
    options.withoutRoot = true;
    const ToolRun run = RunTool({"P"}, dir.path(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // The unreadable source of A must not pass for a missing one like X, which is left out with
    // status 0.
    EXPECT_EQ(run.err, "m2order: " + file + ": Permission denied\n");
  }
}

}  // namespace
}  // namespace m2order::test
