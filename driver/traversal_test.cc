// SPDX-License-Identifier: Apache-2.0
#include "driver/traversal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "driver/program.h"
#include "os/error.h"
#include "testing/memory_file_system.h"
#include "tests/program_run.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

using test::Lines;
using test::MemoryFileSystem;
using test::RunProgramOn;

// Names get slots in the order they are first entered, and the comparison is case-sensitive: "A"
// is slot 1, "a" slot 2. Entering a name again returns its old slot.
TEST(ModuleTableTest, EntersEachNameOnceAndFillsUpToTheOverflowSlot) {
  ModuleTable table;
  EXPECT_EQ(table.FindOrAdd("P"), 0u);
  EXPECT_EQ(table.FindOrAdd("A"), 1u);
  EXPECT_EQ(table.FindOrAdd("a"), 2u);
  EXPECT_EQ(table.FindOrAdd("A"), 1u);
  EXPECT_EQ(table.FindOrAdd("P"), 0u);
  // Slots 0 to 2 are taken by P, A and a, so starting at 3 gives each name Mi the slot i; the
  // look-up of M100 further down relies on this.
  for (ModuleIndex i = 3; i < kOverflowSlot; ++i) {
    EXPECT_EQ(table.FindOrAdd("M" + std::to_string(i)), i);
  }
  EXPECT_EQ(table.moduleCount(), kOverflowSlot);
  // Once the table is full, every new name gets the one shared overflow slot. The name is not
  // stored there, so the slot's own name stays empty and the count does not grow.
  EXPECT_EQ(table.FindOrAdd("New"), kOverflowSlot);
  EXPECT_EQ(table.FindOrAdd("Newer"), kOverflowSlot);
  // A name entered before the table filled up is still found in its own slot.
  EXPECT_EQ(table.FindOrAdd("M100"), 100u);
  EXPECT_EQ(table[100].name, "M100");
  EXPECT_EQ(table.moduleCount(), kOverflowSlot);
  EXPECT_TRUE(table[kOverflowSlot].name.empty());
}

// Imports are visited from the last named to the first, and a module is put out after its imports.
// In "example", P reaches B first, B reaches Q, which gives Q, B; A then finds Q already visited
// and follows, and P comes last. A module without a source is left out and does not fail the run.
TEST(TraversalTest, Orders) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> sources;  // module, import section
    std::vector<std::string> output;
  };
  const Case cases[] = {
      {"example",
       {{"P", "IMPORT A, B;"}, {"A", "FROM Q IMPORT x;"}, {"B", "IMPORT Q;"}, {"Q", ""}},
       {"Q", "B", "A", "P"}},
      {"self import", {{"P", "IMPORT P, A;"}, {"A", ""}}, {"A", "P"}},
      {"cycle", {{"P", "IMPORT A;"}, {"A", "IMPORT P;"}}, {"A", "P"}},
      {"missing source", {{"P", "IMPORT X, A;"}, {"A", ""}}, {"A", "P"}},
      {"imported twice", {{"P", "IMPORT A; FROM A IMPORT x;"}, {"A", ""}}, {"A", "P"}},
      {"case matters", {{"P", "IMPORT Foo, FOO;"}, {"Foo", ""}, {"FOO", ""}}, {"FOO", "Foo", "P"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    for (const auto& [module, section] : c.sources) {
      files.AddFile("./" + module + ".MOD", "MODULE " + module + "; " + section);
    }
    const test::ProgramResult result = RunProgramOn(files, {"P"});
    EXPECT_EQ(result.out, Lines(c.output));
    EXPECT_EQ(result.status, 0);
  }
}

// The three programs cover the three ways a search can come to nothing: the matching line's
// directories lack the file, the line names no directory, or no line matches. The number after
// VESK.RED is the line in that file, so reordering its lines changes the expected text.
TEST(TraversalTest, ProgramNotFoundFailsAndSaysWhereItLooked) {
  MemoryFileSystem files;
  files.AddFile("A.MOD", "MODULE A;");
  files.AddFile("VESK.RED", "A*=.\nQ*=\nP*=x;y\n");
  const test::ProgramResult result = RunProgramOn(files, {"P"});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.errors,
            (std::vector<std::string>{"no source found for P", "  P.MOD matches VESK.RED:3 \"P*\"",
                                      "  not in x", "  not in y", "  not found"}));
  EXPECT_EQ(RunProgramOn(files, {"Q"}).errors,
            (std::vector<std::string>{"no source found for Q", "  Q.MOD matches VESK.RED:2 \"Q*\"",
                                      "  which names no directory", "  not found"}));
  EXPECT_EQ(RunProgramOn(files, {"Z"}).errors,
            (std::vector<std::string>{"no source found for Z",
                                      "  Z.MOD matches no line of VESK.RED", "  not found"}));
}

// B is named first and so visited last: by the time opening it fails, A has already been read and
// put in order. The empty output shows that a failed run prints no partial order.
TEST(TraversalTest, FoundButUnopenableSourceEndsTheRun) {
  MemoryFileSystem files;
  files.AddFile("./P.MOD", "MODULE P; IMPORT B, A;");
  files.AddFile("./A.MOD", "MODULE A;");
  files.AddUnopenableFile("./B.MOD");
  const test::ProgramResult result = RunProgramOn(files, {"P"});
  EXPECT_EQ(result.status, kExitFailure);
  EXPECT_EQ(result.out, "");  // not even A, found before the failure
  EXPECT_EQ(result.errors, std::vector<std::string>{".\\./B.MOD: Permission denied"});
}

// In the first case P and A are found in "." and only the look-up of B goes on to lib and fails
// there. In the second the look-up of P itself already fails.
TEST(TraversalTest, DirectoryThatCannotBeListedEndsTheRun) {
  struct Case {
    std::string label;
    std::string unlistable;
    int error;
    std::vector<std::string> errors;
  };
  // P imports B and A; B lies in lib, A beside P.
  const std::vector<Case> cases = {
      {"a search directory, failing mid-listing", "lib", EIO, {"lib: Input/output error"}},
      {"the program's folder", "", EMFILE, {".: Too many open files"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryFileSystem files;
    files.AddFile("VESK.RED", "*.MOD = .; lib\n");
    files.AddFile("./P.MOD", "MODULE P; IMPORT B, A;");
    files.AddFile("./A.MOD", "MODULE A;");
    files.AddFile("lib/B.MOD", "MODULE B;");
    files.AddUnlistableDirectory(c.unlistable, c.error);
    const test::ProgramResult result = RunProgramOn(files, {"P"});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.errors, c.errors);
  }
}

TEST(TraversalTest, UnclosedCommentPragmaOrSectionIsWarnedAbout) {
  struct Case {
    std::string source;
    std::string warning;  // empty for none
  };
  const std::string tail =
      " opened here runs to the end of the file; imports after it are not read";
  const Case cases[] = {
      {"MODULE P;\nIMPORT A; (* x\n*)", ""},
      {"MODULE P;\nIMPORT A;\n(* x (* *)\nIMPORT B;", "warning: .\\./P.MOD:3: the comment" + tail},
      {"MODULE P; (*\n<* IF x *> IMPORT A;", "warning: .\\./P.MOD:1: the comment" + tail},
      {"MODULE P;\n\n<* IF x *>\n<* END", "warning: .\\./P.MOD:3: the conditional section" + tail},
      {"MODULE P;\n<* IF x *>\n<* IF y *> <* END *>",
       "warning: .\\./P.MOD:2: the conditional section" + tail},
      {"MODULE P;\nIMPORT A;\n<* OPTION (* *)\n", "warning: .\\./P.MOD:3: the pragma" + tail},
      {"MODULE P;\n<* (* IMPORT A; *) *> IMPORT A; <*", "warning: .\\./P.MOD:2: the pragma" + tail},
      {"MODULE P;\nIMPORT A; CONST (* x", ""},
      {"MODULE P;\n(* x\n\x1A *) IMPORT A;", "warning: .\\./P.MOD:2: the comment" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    MemoryFileSystem files;
    files.AddFile("./P.MOD", c.source);
    files.AddFile("./A.MOD", "MODULE A;");
    const test::ProgramResult result = RunProgramOn(files, {"P"});
    // An unclosed construct is only a warning; the run still succeeds.
    EXPECT_EQ(result.status, kExitOk);
    EXPECT_EQ(result.errors,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
  }
}

// P imports M1 ... M2047: M2047 is the 2048th distinct module.
std::string ManyImports(int count) {
  // Each name after the first starts a new line, because a line of 1024 characters or more would
  // stop the reading. ManyImports(2) gives "MODULE P; IMPORT M1,", then "M2;" on the next line.
  std::string source = "MODULE P; IMPORT ";
  for (int i = 1; i <= count; ++i) source += (i > 1 ? ",\nM" : "M") + std::to_string(i);
  return source + ";";
}

// P takes slot 0 and M1 to M2046 the slots up to 2046, so M2047 to M2050 all land in the overflow
// slot. Four names are dropped but one warning is expected, naming the first. M2047 is missing
// from the output although its source exists.
TEST(TraversalTest, FullTableDropsLaterModulesAndSaysSoOnce) {
  MemoryFileSystem files;
  files.AddFile("./P.MOD", ManyImports(2050));
  files.AddFile("./M1.MOD", "MODULE M1;");
  files.AddFile("./M2046.MOD", "MODULE M2046;");
  files.AddFile("./M2047.MOD", "MODULE M2047;");
  const test::ProgramResult result = RunProgramOn(files, {"P"});
  EXPECT_EQ(result.out, Lines({"M2046", "M1", "P"}));
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0],
            "warning: more than 2047 modules: M2047, imported by .\\./P.MOD, and every module met "
            "after it are left out");

  // The overflow slot is looked up under the empty name.
  files.AddFile("./.MOD", "MODULE ; IMPORT M1;");
  // The overflow entries are the last imports and so are visited first. The nameless module now
  // has a source, whose import M1 goes ahead of it; M2046 follows, and M1 is already visited when
  // its own turn comes.
  EXPECT_EQ(RunProgramOn(files, {"P"}).out, Lines({"M1", "", "M2046", "P"}));
}

// Both errors take the same way out: the scanner stops with a read error, which is reported with
// the file's path and ends the run.
TEST(TraversalTest, ReadErrorEndsTheRun) {
  // A source swapped since it was found for what is not a regular file may
  // be told only once it is read.
  const std::pair<int, const char*> cases[] = {
      {EIO, "Input/output error"},
      {kNoLongerAFile, "no longer a readable file"},
  };
  for (const auto& [error, text] : cases) {
    SCOPED_TRACE(text);
    MemoryFileSystem files;
    files.AddFile("./P.MOD", "MODULE P;\nIMPORT A;\nIMPORT B;\n", 12, error);
    files.AddFile("./A.MOD", "MODULE A;");
    const test::ProgramResult result = RunProgramOn(files, {"P"});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.errors, std::vector<std::string>{std::string(".\\./P.MOD: ") + text});
  }
}

TEST(TraversalTest, LongLineStopsReadingWithAWarning) {
  MemoryFileSystem files;
  files.AddFile("./P.MOD", "MODULE P; IMPORT A;\n" + std::string(1024, ' ') + "\nIMPORT B;");
  files.AddFile("./A.MOD", "MODULE A;");
  files.AddFile("./B.MOD", "MODULE B;");
  const test::ProgramResult result = RunProgramOn(files, {"P"});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_EQ(result.out, Lines({"A", "P"}));
  EXPECT_EQ(result.errors,
            std::vector<std::string>{"warning: .\\./P.MOD: line 2 has 1024 characters or more; "
                                     "the imports after it are not read"});
}

// The argument ends in a backslash, which leaves no name after the directory. It is refused before
// any file is opened or searched for, even though a file named .MOD exists.
TEST(TraversalTest, EmptyProgramNameIsAUsageError) {
  MemoryFileSystem files;
  files.AddFile("./.MOD", "MODULE ;");
  const test::ProgramResult result = RunProgramOn(files, {"src\\"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, kExitUsage);
  EXPECT_TRUE(files.opened.empty());
  EXPECT_EQ(files.searches.size(), 0u);
}

}  // namespace
}  // namespace m2order
