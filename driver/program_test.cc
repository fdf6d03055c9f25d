// SPDX-License-Identifier: Apache-2.0
#include "driver/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "tests/program_run.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

using test::Lines;
using test::MemoryFileSystem;
using test::RunProgramOn;

// A run without VESK.RED still succeeds: an absent redirection file is not an error, so modules
// are found in the program's folder. That folder is "." when the argument names none, as for "P",
// and "src" for "src\P".
TEST(RunProgramTest, BaseDirectoryAndRedirectionFile) {
  MemoryFileSystem files;
  files.AddFile("./P.MOD", "MODULE P;");
  files.AddFile("src/P.MOD", "MODULE P;");
  EXPECT_EQ(RunProgramOn(files, {"P"}).out, Lines({"P"}));
  // The redirection file is loaded before the traversal starts, so it is the first file a run
  // tries to open, even when it is not there. The list grows from run to run, so it is cleared
  // before index 0 is looked at again.
  EXPECT_EQ(files.opened[0], ".\\VESK.RED");
  files.opened.clear();
  EXPECT_EQ(RunProgramOn(files, {"src\\P"}).out, Lines({"P"}));
  EXPECT_EQ(files.opened[0], "src\\VESK.RED");
  files.opened.clear();
  // Either separator divides folder from name, and the extension may be given: "src/P.MOD" names
  // the same program as "src\P".
  EXPECT_EQ(RunProgramOn(files, {"src/P.MOD"}).out, Lines({"P"}));
}

TEST(RunProgramTest, RedirectionFileFailures) {
  MemoryFileSystem files;
  files.AddFile("./P.MOD", "MODULE P;");
  // The 6 makes reading fail partway, inside the second rule, since "*=." and its line end take 4
  // bytes. The complete first rule is not used on its own: a read error ends the run before any
  // module is looked for, and nothing is written.
  files.AddFile("VESK.RED", "*=.\n*=.\n", 6);
  test::ProgramResult result = RunProgramOn(files, {"P"});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.errors, std::vector<std::string>{"VESK.RED: Input/output error"});

  files.AddFile("VESK.RED", "*=.\n" + std::string(4096, '=') + "\n*=nowhere\n");
  result = RunProgramOn(files, {"P"});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_EQ(result.out, Lines({"P"}));
  EXPECT_EQ(result.errors,
            std::vector<std::string>{"warning: VESK.RED: line 2 has 4096 characters or more; "
                                     "the redirections from there on are not read"});
}

TEST(RunProgramTest, FullRedirectionTableIsToldBeforeTheOrder) {
  std::string redirections;
  // These 2047 rules, N0 to N2046, match neither module; with the "*=." added below, the table
  // holds 2048 rules and counts as full.
  for (int i = 0; i < 2047; ++i) redirections += "N" + std::to_string(i) + "=.\n";
  MemoryFileSystem files;
  files.AddFile("./P.MOD", "MODULE P; IMPORT A;");
  files.AddFile("./A.MOD", "MODULE A;");
  files.AddFile("VESK.RED", redirections + "*=.\n");
  const test::ProgramResult result = RunProgramOn(files, {"P"});
  EXPECT_EQ(result.status, kExitOk);
  // In the plain order and with --paths, the message is the first line of the result itself, so
  // the error list stays empty. In the other forms, and when the run fails, it is reported as a
  // warning instead.
  EXPECT_EQ(result.out, Lines({"Redirection table is full", "A", "P"}));
  EXPECT_TRUE(result.errors.empty());
}

TEST(RunProgramTest, OverlongArgumentIsRefused) {
  MemoryFileSystem files;
  // One character over the limit of 512. As the argument is a single word, the message says
  // nothing of words joined.
  const test::ProgramResult result = RunProgramOn(files, {std::string(513, 'x')});
  EXPECT_EQ(result.status, kExitUsage);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.errors,
            std::vector<std::string>{"the program name is longer than 512 characters"});
  // The name is checked while the command line is read, before the redirection file is loaded, so
  // a refused argument opens no file.
  EXPECT_TRUE(files.opened.empty());
}

// P imports A, B and X; A imports B; B imports P; X has no source; B lies in lib.
MemoryFileSystem SmallProgram() {
  MemoryFileSystem files;
  // Both patterns fit B.MOD, and the earlier one decides: B is looked for in lib, and the other
  // modules in ".".
  files.AddFile("VESK.RED", "B*=lib\n*=.\n");
  files.AddFile("P.MOD", "MODULE P; IMPORT A, B, X;");
  files.AddFile("A.MOD", "MODULE A; IMPORT B;");
  files.AddFile("lib/B.MOD", "MODULE B; IMPORT P;");
  return files;
}

// Runs on the program `files` gives, with arguments, and the output each
// must give, with no message and exit status 0.
struct OutputCase {
  std::vector<std::string> arguments;
  std::string out;
};

// Takes the function that makes the program, not a program, so that each case starts from a fresh
// file system and sees nothing that an earlier run recorded in it.
void ExpectOutputs(MemoryFileSystem (*files)(), const std::vector<OutputCase>& cases) {
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    MemoryFileSystem program = files();
    const test::ProgramResult result = RunProgramOn(program, c.arguments);
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.out, c.out);
    EXPECT_TRUE(result.errors.empty());
  }
}

// The imports of a module are followed from the last to the first, and a module is listed once its
// own imports are done. From P, X comes first and has no source, so it is left out. B comes next;
// its import of P leads back to a module still under way, so B is finished first. A then finds B
// done, and P ends the list: B, A, P.
TEST(RunProgramTest, OutputForms) {
  // In the graph, nodes stand in the order the modules are met, so A comes before B, while edges
  // are grouped by importer in the order the sources are read: P, B, A. X lies outside the cycle,
  // so its edge is not red, and --no-missing drops both its node and that edge. In the --why
  // chain, the place given after A is the import in P that leads to it.
  ExpectOutputs(SmallProgram,
                {
                    {{"P"}, "B\r\nA\r\nP\r\n"},
                    {{"--lf", "P"}, "B\nA\nP\n"},
                    {{"--paths", "P"}, "B\t.\\lib/B.MOD\r\nA\t.\\./A.MOD\r\nP\t.\\./P.MOD\r\n"},
                    {{"--dot", "--lf", "P"},
                     "digraph m2order {\n"
                     "  node [shape=box];\n"
                     "  subgraph cluster_cycle1 {\n"
                     "    label=\"import cycle\"; color=red; fontcolor=red;\n"
                     "    \"P\";\n"
                     "    \"A\";\n"
                     "    \"B\";\n"
                     "  }\n"
                     "  \"X\" [style=dashed, fontcolor=gray40, color=gray40];\n"
                     "  \"P\" -> \"A\" [color=red];\n"
                     "  \"P\" -> \"B\" [color=red];\n"
                     "  \"P\" -> \"X\";\n"
                     "  \"B\" -> \"P\" [color=red];\n"
                     "  \"A\" -> \"B\" [color=red];\n"
                     "}\n"},
                    {{"--dot", "--no-missing", "--lf", "P"},
                     "digraph m2order {\n"
                     "  node [shape=box];\n"
                     "  subgraph cluster_cycle1 {\n"
                     "    label=\"import cycle\"; color=red; fontcolor=red;\n"
                     "    \"P\";\n"
                     "    \"A\";\n"
                     "    \"B\";\n"
                     "  }\n"
                     "  \"P\" -> \"A\" [color=red];\n"
                     "  \"P\" -> \"B\" [color=red];\n"
                     "  \"B\" -> \"P\" [color=red];\n"
                     "  \"A\" -> \"B\" [color=red];\n"
                     "}\n"},
                    {{"--why", "A", "P"}, "P (.\\./P.MOD)\r\n-> A (.\\./P.MOD:1)\r\n"},
                });
}

TEST(RunProgramTest, OutputFileAndDependencyFile) {
  MemoryFileSystem files = SmallProgram();
  const test::ProgramResult result =
      RunProgramOn(files, {"-o", "out/order.txt", "--depfile=out/order.d", "P"});
  EXPECT_EQ(result.status, kExitOk);
  // With -o the result goes to the file alone, and standard output stays empty.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(files.written["out/order.txt"], "B\r\nA\r\nP\r\n");
  // VESK.RED, the sources read, and the directories whose listings said
  // that a module was not there: "." for B and X, lib for none.
  EXPECT_EQ(files.written["out/order.d"],
            "out/order.txt: \\\n  VESK.RED \\\n  lib/B.MOD \\\n  A.MOD \\\n  P.MOD \\\n  .\n"
            "\nVESK.RED:\n\nlib/B.MOD:\n\nA.MOD:\n\nP.MOD:\n\n.:\n");
}

TEST(RunProgramTest, OutputFileIsLeftAloneOnFailure) {
  MemoryFileSystem files = SmallProgram();
  // Reading B fails after 12 bytes, within its second line. The traversal then does not reach its
  // end, so the step that writes the files is not taken and order.txt is not touched.
  files.AddFile("lib/B.MOD", "MODULE B;\nIMPORT P;", 12);
  test::ProgramResult result = RunProgramOn(files, {"-o", "order.txt", "P"});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(files.written.empty());

  // A fresh program, so that the write is the only thing that can fail. The assignment replaces
  // the whole file system, which is why failWrites is set after it.
  files = SmallProgram();
  files.failWrites = EACCES;
  result = RunProgramOn(files, {"-o", "order.txt", "P"});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.errors, std::vector<std::string>{"cannot write order.txt: Permission denied"});
}

TEST(RunProgramTest, VerboseAccount) {
  MemoryFileSystem files = SmallProgram();
  files.AddFile("VESK.RED", "\xEF\xBB\xBFQ*=q\nno equals\nB*=lib;nowhere\n*=.\n\nA*=x\nA*=y\n");
  const test::ProgramResult result = RunProgramOn(files, {"-v", "P"});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_EQ(result.out, "B\r\nA\r\nP\r\n");
  // Skipped lines still count in the line numbers, so "*" is VESK.RED:4 though it is the third
  // rule. Modules appear in the order they are searched for: P, X, B, A. The cycle is told when
  // B's import of P is met, before A is reached, so A is not named in it.
  EXPECT_EQ(result.errors, (std::vector<std::string>{
                               "warning: VESK.RED:1: the file starts with a UTF-8 byte-order "
                               "mark, which becomes part of the first pattern; save it without one",
                               "warning: VESK.RED:2: the line holds no \"=\" and is skipped",
                               "warning: VESK.RED:5: an empty line ends the redirections here; "
                               "the 2 rules after it are not read",
                               "read 3 redirections from VESK.RED",
                               "VESK.RED:1: no directory q",
                               "VESK.RED:3: no directory nowhere",
                               "P, the program",
                               "  P.MOD matches VESK.RED:4 \"*\"",
                               "  found .\\./P.MOD",
                               "X, imported by P",
                               "  X.MOD matches VESK.RED:4 \"*\"",
                               "  not in .",
                               "  not found",
                               "B, imported by P",
                               "  B.MOD matches VESK.RED:3 \"B*\"",
                               "  found .\\lib/B.MOD",
                               "import cycle: P -> B -> P; the order among these modules is the "
                               "order they are reached in",
                               "A, imported by P",
                               "  A.MOD matches VESK.RED:4 \"*\"",
                               "  found .\\./A.MOD",
                           }));
}

// P imports A; A's definition module, in defs, imports B and D, and its
// source imports C; B and C lie in lib; D has no source.
MemoryFileSystem ProgramWithDefinitions() {
  MemoryFileSystem files;
  // Patterns are matched against the file name with its extension, so definition modules and
  // sources can have separate directories. Blanks around "=" and after ";" are not part of the
  // names, and directories are tried from left to right.
  files.AddFile("VESK.RED", "*.DEF = defs\n*.MOD = .; lib\n");
  files.AddFile("P.MOD", "MODULE P; IMPORT A;");
  files.AddFile("A.MOD", "IMPLEMENTATION MODULE A; IMPORT C;");
  files.AddFile("defs/A.DEF", "DEFINITION MODULE A; IMPORT B; FROM D IMPORT t; END A.");
  files.AddFile("lib/B.MOD", "MODULE B;");
  files.AddFile("lib/C.MOD", "MODULE C;");
  return files;
}

TEST(RunProgramTest, DefinitionModules) {
  // Without --definitions, A.DEF is not read, so B and D are never met. With it, A imports B and D
  // from its definition module, then C from its source. Followed from the last, C is finished
  // first, D has no source, and B comes next: C, B, A, P. Only A has a definition module, so only
  // its --paths line has a third column.
  ExpectOutputs(
      ProgramWithDefinitions,
      {
          {{"P"}, "C\r\nA\r\nP\r\n"},
          {{"--definitions", "P"}, "C\r\nB\r\nA\r\nP\r\n"},
          {{"--definitions", "--paths", "--lf", "P"},
           "C\t.\\lib/C.MOD\nB\t.\\lib/B.MOD\nA\t.\\./A.MOD\t.\\defs/A.DEF\nP\t.\\./P.MOD\n"},
          {{"--definitions", "--dot", "--lf", "P"},
           "digraph m2order {\n"
           "  node [shape=box];\n"
           "  \"P\";\n"
           "  \"A\";\n"
           "  \"B\";\n"
           "  \"D\" [style=dashed, fontcolor=gray40, color=gray40];\n"
           "  \"C\";\n"
           "  \"P\" -> \"A\";\n"
           "  \"A\" -> \"B\";\n"
           "  \"A\" -> \"D\";\n"
           "  \"A\" -> \"C\";\n"
           "}\n"},
      });

  // The definition modules read are prerequisites, and so are the
  // directories searched in vain for them.
  MemoryFileSystem files = ProgramWithDefinitions();
  EXPECT_EQ(RunProgramOn(files, {"--definitions", "-o", "o", "--depfile=o.d", "P"}).status,
            kExitOk);
  // A definition module follows its own source. The directories stand in the order of their first
  // vain search: defs for P.DEF, "." for C.MOD, lib for D.MOD. Although defs is also searched in
  // vain for C.DEF and B.DEF, it is named once.
  EXPECT_EQ(
      files.written["o.d"],
      "o: \\\n  VESK.RED \\\n  lib/C.MOD \\\n  lib/B.MOD \\\n  A.MOD \\\n  defs/A.DEF \\\n"
      "  P.MOD \\\n  defs \\\n  . \\\n  lib\n"
      "\nVESK.RED:\n\nlib/C.MOD:\n\nlib/B.MOD:\n\nA.MOD:\n\ndefs/A.DEF:\n\nP.MOD:\n\ndefs:\n\n.:\n"
      "\nlib:\n");

  files = ProgramWithDefinitions();
  const test::ProgramResult verbose = RunProgramOn(files, {"--definitions", "-v", "P"});
  // The definition module is looked for only after the source is found: D, without a source, gets
  // no line about D.DEF. A module without a definition module is merely noted, and the run goes
  // on.
  EXPECT_EQ(verbose.errors, (std::vector<std::string>{
                                "read 2 redirections from VESK.RED",
                                "P, the program",
                                "  P.MOD matches VESK.RED:2 \"*.MOD\"",
                                "  found .\\./P.MOD",
                                "  P.DEF matches VESK.RED:1 \"*.DEF\"",
                                "  not in defs",
                                "  no definition module",
                                "A, imported by P",
                                "  A.MOD matches VESK.RED:2 \"*.MOD\"",
                                "  found .\\./A.MOD",
                                "  A.DEF matches VESK.RED:1 \"*.DEF\"",
                                "  found .\\defs/A.DEF",
                                "C, imported by A",
                                "  C.MOD matches VESK.RED:2 \"*.MOD\"",
                                "  not in .",
                                "  found .\\lib/C.MOD",
                                "  C.DEF matches VESK.RED:1 \"*.DEF\"",
                                "  not in defs",
                                "  no definition module",
                                "D, imported by A",
                                "  D.MOD matches VESK.RED:2 \"*.MOD\"",
                                "  not in .",
                                "  not in lib",
                                "  not found",
                                "B, imported by A",
                                "  B.MOD matches VESK.RED:2 \"*.MOD\"",
                                "  not in .",
                                "  found .\\lib/B.MOD",
                                "  B.DEF matches VESK.RED:1 \"*.DEF\"",
                                "  not in defs",
                                "  no definition module",
                            }));

  // A definition module that is found but cannot be read ends the run, as a
  // source does.
  files = ProgramWithDefinitions();
  files.AddFile("defs/A.DEF", "DEFINITION MODULE A;", 5);
  const test::ProgramResult failed = RunProgramOn(files, {"--definitions", "P"});
  EXPECT_EQ(failed.status, kExitFailure);
  // The path is given as the search built it, folder and directory included, while VESK.RED is
  // reported under its resolved name.
  EXPECT_EQ(failed.errors, std::vector<std::string>{".\\defs/A.DEF: Input/output error"});
}

TEST(RunProgramTest, HelpVersionAndUsageErrors) {
  MemoryFileSystem files = SmallProgram();
  // Help ends the run as soon as the options are read, so the program name beside it is not used.
  test::ProgramResult result = RunProgramOn(files, {"--help", "P"});
  EXPECT_EQ(result.status, kExitOk);
  // A search from the back limited to position 0 finds the text only at the very start, so this
  // checks the first line and leaves the rest of the help free to change.
  EXPECT_EQ(result.out.rfind("Usage: m2order [OPTION]... [--] [FOLDER/]PROGRAM\n", 0), 0u);
  result = RunProgramOn(files, {"--version"});
  EXPECT_EQ(result.out, "m2order " M2ORDER_VERSION "\n");
  result = RunProgramOn(files, {"-x", "P"});
  EXPECT_EQ(result.status, kExitUsage);
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{"unknown option '-x'", "Try 'm2order --help'."}));
  // This covers all three runs above, as the list was not cleared between them: help, version and
  // a usage error each return before the redirection file is loaded.
  EXPECT_TRUE(files.opened.empty());
}

}  // namespace
}  // namespace m2order
