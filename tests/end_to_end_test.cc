// SPDX-License-Identifier: Apache-2.0
// Runs of the real m2order binary on source trees in temporary directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

// A module's source: the heading, `clauses` on lines of their own, the end.
std::string Source(const std::string& name, const std::string& clauses) {
  // The END after the clauses closes the import section without a warning, which ExpectSuccess
  // depends on. Empty clauses just leave a blank line.
  return "MODULE " + name + ";\r\n" + clauses + "\r\nEND " + name + ".\r\n";
}

// A source that imports nothing. What the tool prints is the name the module
// was met by, never the name in its heading, so one text serves every file.
constexpr char kLeafSource[] = "MODULE X; END X.\r\n";

void WriteModule(const std::string& directory, const std::string& name,
                 const std::string& clauses) {
  WriteFile(directory + "/" + name + ".MOD", Source(name, clauses));
}

// Standard error must be empty, so a test that uses this also shows that the run gave no warning,
// for example on an import that has no source.
void ExpectSuccess(const ToolRun& run, const std::string& expected) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
}

// The tool's fatal errors are one line on standard error, named after it.
void ExpectOneMessage(const std::string& err) {
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.rfind("m2order: ", 0), 0u) << err;
  EXPECT_EQ(err.back(), '\n') << err;
  // The first line feed has to be the last character, so there is exactly one line.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

// A program given as (module name, import clauses) pairs, the starting
// module called P.
using Modules = std::vector<std::pair<std::string, std::string>>;

struct ProgramCase {
  std::string label;
  Modules modules;
  std::string expected;
};

// Each program gets a folder of its own, so that modules of one case cannot be found by the next.
// A case has to hold a module P, the one the tool is started with.
void ExpectProgramCases(const std::vector<ProgramCase>& cases) {
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    for (const auto& [name, clauses] : c.modules) WriteModule(dir.path(), name, clauses);
    ExpectSuccess(RunTool({"P"}, dir.path()), c.expected);
  }
}

// Each case is P's source after its heading; the modules it may name exist
// and import nothing.
struct SectionCase {
  std::string text;
  std::string expected;
};

void ExpectSectionCases(const std::vector<SectionCase>& cases) {
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.text);
    ScopedTempDir dir;
    // These modules are there in every case, so a name wrongly taken for an import would turn up
    // in the output instead of being dropped as missing. That goes for a lower-case x too, since
    // file names are matched without regard to case.
    for (const char* name : {"A", "B", "D", "Q", "X", "Y"}) WriteModule(dir.path(), name, "");
    WriteFile(dir.Path("P.MOD"), "MODULE P;\r\n" + c.text + "\r\nEND P.\r\n");
    ExpectSuccess(RunTool({"P"}, dir.path()), c.expected);
  }
}

// Writes the chain M0 -> M1 -> ... -> M<count-1> into `directory` and returns
// the output it must give: the last module first.
std::string WriteChain(const std::string& directory, int count) {
  std::vector<std::string> expected;
  for (int i = 0; i < count; ++i) {
    const std::string name = "M" + std::to_string(i);
    // The last module gets no clause and ends the chain. Names go in at the front, so a count of 3
    // gives M2, M1, M0; a count of 1 gives M0 with no import.
    WriteModule(directory, name, i + 1 < count ? "IMPORT M" + std::to_string(i + 1) + ";" : "");
    expected.insert(expected.begin(), name);
  }
  return Lines(expected);
}

TEST(EndToEndTest, ArgumentTable) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> files;  // each holds kLeafSource
    std::string expected;
    // 0 unless a row says otherwise; 1 means the named module has no source, 2 that no module was
    // named.
    int status = 0;
  };
  // Prog.MOD.MOD is there to be passed over: were the ending kept, that file would be found and
  // "Prog.MOD" printed. Likewise "A B" is looked for as one name, so A.MOD and B.MOD without "A
  // B.MOD" end with 1. The files called .MOD would be found if an empty name were looked up.
  const std::vector<Case> cases = {
      {{"Prog"}, {"Prog.MOD"}, Lines({"Prog"})},
      {{"src\\Prog"}, {"src/Prog.MOD"}, Lines({"Prog"})},
      {{"src/Prog"}, {"src/Prog.MOD"}, Lines({"Prog"})},
      // Split at the last separator: otherwise the name would be "b/Prog".
      {{"a\\b/Prog"}, {"a/b/Prog.MOD"}, Lines({"Prog"})},
      {{"a/b\\Prog"}, {"a/b/Prog.MOD"}, Lines({"Prog"})},
      // A separator at the very start leaves an empty base directory: ".".
      {{"\\Prog"}, {"Prog.MOD"}, Lines({"Prog"})},
      {{"/Prog"}, {"Prog.MOD"}, Lines({"Prog"})},
      // The source's own name means the module.
      {{"Prog.MOD"}, {"Prog.MOD", "Prog.MOD.MOD"}, Lines({"Prog"})},
      {{"src/Prog.mod"}, {"src/Prog.MOD"}, Lines({"Prog"})},
      {{"  Prog\t"}, {"Prog.MOD"}, Lines({"Prog"})},
      {{" \tsrc/Prog  "}, {"src/Prog.MOD"}, Lines({"Prog"})},
      // The words are joined with blanks into one name.
      {{"A", "B"}, {"A.MOD", "B.MOD", "A B.MOD"}, Lines({"A B"})},
      {{"A", "B"}, {"A.MOD", "B.MOD"}, "", 1},
      // No module named: nothing is looked up, not even ".MOD".
      {{"src\\"}, {"src/.MOD"}, "", 2},
      {{"src/.MOD"}, {"src/.MOD"}, "", 2},
      {{}, {"Prog.MOD", ".MOD"}, "", 2},
      {{" ", "\t"}, {".MOD"}, "", 2},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "]";
    SCOPED_TRACE(label.empty() ? "no argument" : label);
    ScopedTempDir dir;
    for (const std::string& file : c.files) WriteFile(dir.Path(file), kLeafSource);
    const ToolRun run = RunTool(c.args, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.expected);
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
    }
    if (c.status == 1) {
      EXPECT_EQ(run.err.rfind("m2order: no source found for ", 0), 0u) << run.err;
    }
    if (c.status == 2) {
      // A hint may stand between: see Hints.
      const std::string usage =
          "Usage: m2order [OPTION]... [--] [FOLDER/]PROGRAM\nTry 'm2order --help'.\n";
      EXPECT_EQ(run.err.rfind("m2order: no program module named\n", 0), 0u) << run.err;
      EXPECT_TRUE(run.err.ends_with(usage)) << run.err;
    }
  }
}

TEST(EndToEndTest, ArgumentLength) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string err;  // when refused
  };
  // A name of 512 characters is taken, but no Name.MOD that long is looked for.
  const std::string limit(512, 'x');
  const std::string tooLong = "is longer than 512 characters\n";
  // The limit applies to the joined name: 256 letters and 255 blanks make 511 and are taken, 257
  // and 256 make 513 and are refused. Names that are taken still end with 1, because ".MOD" added
  // to 511 or 512 characters passes the bound on file names.
  const std::vector<Case> cases = {
      {{limit}, 1, ""},
      {{"  " + limit + "\t "}, 1, ""},  // the blanks around do not count
      {{limit + "y"}, 2, "m2order: the program name " + tooLong},
      {{std::string(600, 'x')}, 2, "m2order: the program name " + tooLong},
      // 256 words of one letter and the blanks between them.
      {std::vector<std::string>(256, "w"), 1, ""},
      {std::vector<std::string>(257, "w"), 2,
       "m2order: the program name, 257 words joined, " + tooLong},
      {std::vector<std::string>(300, "w"), 2,
       "m2order: the program name, 300 words joined, " + tooLong},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    // The blanks between the words. Each row has at least one word, so the subtraction cannot
    // wrap.
    std::size_t length = c.words.size() - 1;
    for (const std::string& word : c.words) length += word.size();
    SCOPED_TRACE(std::to_string(c.words.size()) + " words, " + std::to_string(length) +
                 " characters in all");
    const ToolRun run = RunTool(c.words, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    if (c.status == 2) {
      EXPECT_EQ(run.err, c.err);
    } else if (c.words.size() == 1) {
      // A name that is taken must fail for the length of its file name, not merely because no such
      // file exists.
      EXPECT_NE(run.err.find(".MOD would have 512 characters or more"), std::string::npos)
          << run.err;
    }
  }
}

TEST(EndToEndTest, Hints) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status = 1;
  };
  // What the run says when Name.MOD is in none of the folders.
  auto notFound = [](const std::string& name, const std::string& folder) {
    // The folder is told as it was given, or as "." when the argument has none. The text holds for
    // a tree without VESK.RED, so none may be written below.
    return "m2order: no source found for " + name +
           "\n"
           "m2order:   no redirection file: " +
           name +
           ".MOD is looked for in the program's folder\n"
           "m2order:   not in " +
           folder + "\nm2order:   not found\n";
  };
  const std::string usage =
      "Usage: m2order [OPTION]... [--] [FOLDER/]PROGRAM\nTry 'm2order --help'.\n";
  // Just the first late option is named: with "x --lf -v" the hint is on "--lf". The folder hints
  // repeat the argument and its separator as typed, so prog\sub is continued with a backslash.
  // "prog/" names a folder and no module, hence status 2 with the hint before the usage; nowhere/
  // is no folder and gets no hint.
  const std::vector<Case> cases = {
      {{"prog/P", "-v"},
       notFound("P -v", "prog") +
           "m2order: options go before the program name; '-v' was read as part of it\n"},
      {{"prog/P", "x", "--lf", "-v"},
       notFound("P x --lf -v", "prog") +
           "m2order: options go before the program name; '--lf' was read as part of it\n"},
      // A word after "--", or "-" alone, is no option put late.
      {{"--", "-v"}, notFound("-v", ".")},
      {{"prog/P", "-"}, notFound("P -", "prog")},
      {{"prog"},
       notFound("prog", ".") + "m2order: prog is a folder: name a program in it as prog/PROGRAM\n"},
      {{"."}, notFound(".", ".") + "m2order: . is a folder: name a program in it as ./PROGRAM\n"},
      {{"prog\\sub"},
       notFound("sub", "prog") +
           "m2order: prog\\sub is a folder: name a program in it as prog\\sub\\PROGRAM\n"},
      {{"prog/"},
       "m2order: no program module named\n"
       "m2order: prog/ is a folder: name a program in it as prog/PROGRAM\n" +
           usage,
       2},
      {{"nowhere/"}, "m2order: no program module named\n" + usage, 2},
      {{"/"}, "m2order: no program module named\n" + usage, 2},
  };
  ScopedTempDir dir;
  WriteFile(dir.Path("prog/P.MOD"), kLeafSource);
  MakeDirectories(dir.Path("prog/sub"));
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "]";
    SCOPED_TRACE(label);
    const ToolRun run = RunTool(c.args, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(EndToEndTest, TraversalOrder) {
  // A module comes after those it imports; where neither needs the other, the one named later
  // comes first. In the first program P names A and then B, so B stands before A, and Q, which
  // both need, before the two. In the cycle A's import of P cannot be met, and the program still
  // comes last. X, without a source, is dropped in silence.
  ExpectProgramCases({
      {"example",
       {{"P", "IMPORT A, B;"}, {"A", "FROM Q IMPORT x;"}, {"B", "IMPORT Q;"}, {"Q", ""}},
       Lines({"Q", "B", "A", "P"})},
      {"import cycle", {{"P", "IMPORT A;"}, {"A", "IMPORT P;"}}, Lines({"A", "P"})},
      {"source missing", {{"P", "IMPORT X, A;"}, {"A", ""}}, Lines({"A", "P"})},
  });
}

TEST(EndToEndTest, ImportSectionTable) {
  // FROM takes the module before IMPORT, and the names after it are not modules: x would otherwise
  // bring in X, which exists. Clauses of both kinds may alternate, line breaks count as blanks,
  // and CONST or END closes the section.
  ExpectSectionCases({
      {"FROM A IMPORT x, y; IMPORT B, Q; FROM D IMPORT z; CONST", Lines({"D", "Q", "B", "A", "P"})},
      {"IMPORT\r\n  A,\r\n  B;\r\nFROM\r\nQ\r\nIMPORT x;", Lines({"Q", "B", "A", "P"})},
  });
}

TEST(EndToEndTest, ModuleHeading) {
  // The heading runs up to its first ";", whatever stands in it.
  struct Case {
    std::string source;
    std::string expected;
  };
  // IMPORT A stands before the first ";" and so belongs to the heading; B is the first real
  // import. A has a source, so it is not missing from the output for want of one.
  const std::vector<Case> cases = {
      {"MODULE P IMPORT A; IMPORT B; END P.", Lines({"B", "P"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ScopedTempDir dir;
    WriteModule(dir.path(), "A", "");
    WriteModule(dir.path(), "B", "");
    WriteFile(dir.Path("P.MOD"), c.source);
    ExpectSuccess(RunTool({"P"}, dir.path()), c.expected);
  }
}

TEST(EndToEndTest, CommentsAndPragmasHideImports) {
  // In the first case the comment inside the list hides X with its comma and leaves "A, B". In the
  // second neither branch of the conditional is read, so X and Y both stay out, although each has
  // a source. <* PUSH *> is passed over and the IMPORT behind it counts.
  ExpectSectionCases({
      {"(*\r\nIMPORT X;\r\n*) IMPORT A, (* X, *) B;", Lines({"B", "A", "P"})},
      {"<* IF DEBUG *>\r\nIMPORT X;\r\n<* ELSE *> IMPORT Y; <* END *>\r\n<* PUSH *> IMPORT A;",
       Lines({"A", "P"})},
  });
}

// A program in the alias form of some compilers' libraries, with plain
// imports, FROM clauses and comments between the tokens.
void WriteAliasProgram(const ScopedTempDir& dir) {
  WriteFile(dir.Path("VESK.RED"), "*.MOD = .; lib\r\n");
  WriteFile(dir.Path("Debug.MOD"),
            "(* Debug: the command loop. *)\r\n"
            "MODULE Debug;\r\n"
            "\r\n"
            "IMPORT SYSTEM;\r\n"
            "FROM Storage IMPORT ALLOCATE, DEALLOCATE;\r\n"
            "IMPORT io := InOut, (* the terminal *)\r\n"
            "       str:=Strings,\r\n"
            "       Files;\r\n"
            "IMPORT\r\n"
            "  fmt (* numbers *) :=\r\n"
            "    Format;\r\n"
            "\r\n"
            "VAR line: ARRAY [0..79] OF CHAR;\r\n"
            "BEGIN\r\n"
            "  io.WriteString(\"> \")\r\n"
            "END Debug.\r\n");
  // The file name is in lower case, yet the imports say Storage: the lookup ignores case, and the
  // output keeps the spelling of the import.
  WriteFile(dir.Path("lib/storage.mod"), "IMPLEMENTATION MODULE Storage;\r\nEND Storage.\r\n");
  WriteFile(dir.Path("lib/InOut.MOD"),
            "IMPLEMENTATION MODULE InOut;\r\n"
            "IMPORT SYSTEM, t := Terminal;\r\n"
            "FROM Storage IMPORT ALLOCATE;\r\n"
            "END InOut.\r\n");
  WriteModule(dir.Path("lib"), "Terminal", "");
  WriteModule(dir.Path("lib"), "Strings", "FROM Storage IMPORT ALLOCATE;");
  WriteModule(dir.Path("lib"), "Files", "IMPORT str := Strings, Storage;");
  WriteModule(dir.Path("lib"), "Format", "IMPORT Strings;");
}

TEST(EndToEndTest, AliasImports) {
  ScopedTempDir dir;
  WriteAliasProgram(dir);
  // As always: the alias taken for a module, and the section ended there.
  ToolRun run = RunTool({"Debug"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Lines({"Storage", "Debug"}));
  EXPECT_EQ(run.err,
            "m2order: warning: Debug.MOD:6: the imports end at ':=' here; the rest of the import "
            "section is not read; --aliases reads 'IMPORT a := M' as an import of M\n");

  run = RunTool({"--aliases", "Debug"}, dir.path());
  // Modules are listed and not their aliases. Storage leads because Strings and InOut import it;
  // Strings comes before Format and Files, which both need it, Files through the alias str.
  ExpectSuccess(run,
                Lines({"Storage", "Strings", "Format", "Files", "Terminal", "InOut", "Debug"}));
}

TEST(EndToEndTest, DefinitionModules) {
  ScopedTempDir dir;
  // Folders in VESK.RED are taken from the folder it lies in, so ..\defs means defs beside prog.
  // Sources are tried in prog itself before lib.
  WriteFile(dir.Path("prog/VESK.RED"), "*.DEF = ..\\defs\r\n*.MOD = .; ../lib\r\n");
  WriteFile(dir.Path("prog/Shop.MOD"),
            "MODULE Shop;\r\nFROM Stock IMPORT Item;\r\nIMPORT Report;\r\nBEGIN\r\nEND Shop.\r\n");
  WriteFile(dir.Path("prog/Stock.MOD"),
            "IMPLEMENTATION MODULE Stock;\r\n(* the list itself *)\r\nFROM Lists IMPORT List;\r\n"
            "END Stock.\r\n");
  // Money is imported here and nowhere else, so its place in the order shows whether definition
  // modules were read.
  WriteFile(dir.Path("defs/stock.def"),
            "DEFINITION MODULE Stock;\r\n\r\nFROM Money IMPORT Amount; (* prices *)\r\n"
            "TYPE Item;\r\nEND Stock.\r\n");
  WriteFile(dir.Path("prog/Report.MOD"),
            "IMPLEMENTATION MODULE Report;\r\nIMPORT Stock;\r\nEND Report.\r\n");
  WriteFile(dir.Path("defs/Report.DEF"),
            "DEFINITION MODULE Report;\r\nPROCEDURE Print;\r\nEND Report.\r\n");
  WriteModule(dir.Path("lib"), "Lists", "");
  WriteFile(dir.Path("lib/money.mod"), "IMPLEMENTATION MODULE Money;\r\nEND Money.\r\n");

  ExpectSuccess(RunTool({"prog/Shop"}, dir.path()), Lines({"Lists", "Stock", "Report", "Shop"}));
  ExpectSuccess(RunTool({"--definitions", "prog/Shop"}, dir.path()),
                Lines({"Lists", "Money", "Stock", "Report", "Shop"}));
  // The third column is the definition module and is left off where none was found, as for Lists,
  // Money and Shop. Paths keep the "prog/.." they were reached by.
  ExpectSuccess(
      RunTool({"--definitions", "--paths", "prog/Shop"}, dir.path()),
      Lines({NativePath("Lists\tprog/../lib/Lists.MOD"), NativePath("Money\tprog/../lib/money.mod"),
             NativePath("Stock\tprog/Stock.MOD\tprog/../defs/stock.def"),
             NativePath("Report\tprog/Report.MOD\tprog/../defs/Report.DEF"),
             NativePath("Shop\tprog/Shop.MOD")}));

  // The definition modules read are prerequisites; so is the folder
  // searched in vain for Shop.DEF, Lists.DEF and Money.DEF.
  const ToolRun run =
      RunTool({"--definitions", "-o", "order.txt", "--depfile=order.d", "prog/Shop"}, dir.path());
  ExpectSuccess(run, "");
  std::ifstream depfile(dir.Path("order.d"), std::ios::binary);
  const std::string rule((std::istreambuf_iterator<char>(depfile)),
                         std::istreambuf_iterator<char>());
  // Written with "/" on every system, ".." folded, and an empty rule for each.
  const std::vector<std::string> prerequisites = {
      "prog/VESK.RED",   "lib/Lists.MOD",   "lib/money.mod", "prog/Stock.MOD", "defs/stock.def",
      "prog/Report.MOD", "defs/Report.DEF", "prog/Shop.MOD", "defs",           "prog"};
  // prog is listed because Lists.MOD and money.mod were looked for there before lib. The empty
  // rule for each prerequisite keeps make from stopping when that file has been removed: it then
  // counts as changed, and the order is made again.
  std::string expected = "order.txt:";
  for (const std::string& path : prerequisites) expected += " \\\n  " + path;
  expected += "\n";
  for (const std::string& path : prerequisites) expected += "\n" + path + ":\n";
  EXPECT_EQ(rule, expected);
}

TEST(EndToEndTest, ImportSectionEndingAstrayIsWarnedAbout) {
  struct Case {
    std::string label;
    std::string text;  // P's source after its heading
    std::string out;
    std::string err;
  };
  const std::string rest = " here; the rest of the import section is not read\n";
  const std::vector<Case> cases = {
      {"keywords in lower case", "import A;\r\nbegin", Lines({"P"}),
       "m2order: warning: P.MOD:2: the imports end at 'import'" + rest},
      {"a missing comma", "FROM A IMPORT x;\r\nIMPORT B\r\n  (* and *) Q;", Lines({"B", "A", "P"}),
       "m2order: warning: P.MOD:4: the imports end at 'Q'" + rest},
      {"a qualified name", "IMPORT A, B.Q;", Lines({"B", "A", "P"}),
       "m2order: warning: P.MOD:2: the imports end at '.'" + rest},
      {"a statement", "IMPORT A;\r\nx := 1;", Lines({"A", "P"}),
       "m2order: warning: P.MOD:3: the imports end at 'x'" + rest},
      {"declarations", "FROM A IMPORT x;\r\n<* PUSH *>\r\nCONST c = 1;", Lines({"A", "P"}), ""},
      {"the body", "IMPORT A; BEGIN", Lines({"A", "P"}), ""},
      {"the end of the text", "IMPORT A; (* done *)", Lines({"A", "P"}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    // Q exists, so its absence from the output shows that reading stopped before it.
    for (const char* name : {"A", "B", "Q"}) WriteModule(dir.path(), name, "");
    WriteFile(dir.Path("P.MOD"), "MODULE P;\r\n" + c.text + "\r\n");
    const ToolRun run = RunTool({"P"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(EndToEndTest, LongImportChain) {
  ScopedTempDir dir;
  // Each module is reached through the one before it, so the imports nest 2047 deep, and the
  // module reached last, M2046, is the first line of the output.
  const std::string expected = WriteChain(dir.path(), 2047);
  ExpectSuccess(RunTool({"M0"}, dir.path()), expected);
}

TEST(EndToEndTest, OutputCannotBeWritten) {
  // Each write to /dev/full fails as if the disk were full; a system without that device cannot
  // run the test.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  struct Case {
    std::string label;
    int chainLength;
  };
  // One short line, and enough lines to fill any output buffer mid-run.
  const std::vector<Case> cases = {{"one line", 1}, {"many lines", 2047}};
  // A single line can wait in a buffer until the output is closed, so its error may show as late
  // as that, while the long chain makes 13,219 bytes and can meet it earlier. Either way one
  // message is due.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    WriteChain(dir.path(), c.chainLength);
    const ToolRun run =
        RunTool({"M0"}, dir.path(), {.stdoutFile = "/dev/full", .addressSpaceLimit = 0});
    EXPECT_EQ(run.status, 1);
    ExpectOneMessage(run.err);
  }
}

TEST(EndToEndTest, RedirectionFile) {
  ScopedTempDir dir;
  const std::string prj = dir.Path("prj");
  WriteFile(prj + "/vesk.red",
            "A* = lib1; lib2\r\n"
            "B* = sub\\dir\r\n"
            "C* = " +
                dir.Path("abs") +
                "\r\n"
                "*.MOD = .\r\n");
  // A1 is found in lib1, A2 one folder further in lib2. A3 fits "A*" too and is in neither; the
  // search does not go on to "*.MOD", so it is left out. B1 comes through a relative folder
  // written with a backslash, C1 through an absolute one, D1 through the last line.
  WriteModule(prj, "Prog", "IMPORT A1, A2, A3, B1, C1, D1;");
  WriteFile(prj + "/Lib1/a1.mod", kLeafSource);
  WriteModule(prj + "/lib2", "A1", "IMPORT Wrong;");  // hidden by Lib1's
  WriteModule(prj + "/lib2", "A2", "");
  WriteModule(prj, "A3", "");  // matches "A*" first, so never looked for here
  WriteModule(prj + "/sub/dir", "B1", "");
  WriteModule(dir.Path("abs"), "C1", "");
  WriteModule(prj, "D1", "");
  // Wrong has a source so that reading lib2's A1 by mistake would show in the output.
  WriteModule(prj, "Wrong", "");

  for (const std::string argument : {"prj\\Prog", "prj/Prog", "PRJ\\prog"}) {
    SCOPED_TRACE(argument);
    // The program's name is the last four characters of each argument. The output repeats it as
    // typed, so PRJ\prog gives "prog" although the file is Prog.MOD.
    const std::string name = argument.substr(argument.size() - 4);
    ExpectSuccess(RunTool({argument}, dir.path()), Lines({"D1", "C1", "B1", "A2", "A1", name}));
  }
}

TEST(EndToEndTest, WithoutRedirectionFileOnlyBaseDirectory) {
  ScopedTempDir dir;
  const std::string prj = dir.Path("prj");
  WriteModule(prj, "Prog", "IMPORT A, B, C;");
  WriteModule(dir.path(), "A", "");  // beside the working directory, not the base
  WriteModule(prj, "B", "");
  WriteModule(prj + "/sub", "C", "");
  // A and C have sources, but in the working directory and in a subfolder of prj, and neither
  // place is searched. The run does not mention them.
  ExpectSuccess(RunTool({"prj\\Prog"}, dir.path()), Lines({"B", "Prog"}));
}

TEST(EndToEndTest, RedirectionFileReadShortIsTold) {
  struct Case {
    std::string label;
    std::string redirections;
    std::string out;
    std::string err;  // every line, "m2order: " included, with "FILE" for prj/VESK.RED
    int status;
  };
  const std::string noLine =
      "m2order: no source found for Prog\n"
      "m2order:   Prog.MOD matches no line of FILE\n"
      "m2order:   not found\n";
  const std::vector<Case> cases = {
      {"an empty line first", "\r\n* = .\r\n", "",
       "m2order: warning: FILE:1: an empty line ends the redirections here; the 1 rule after it "
       "is not read\n" +
           noLine +
           "m2order:   FILE was read short: the empty line 1 ends the reading, with 1 rule after "
           "it\n",
       1},
      {"an empty line before the rule that finds a module",
       "Prog.MOD = .\r\n\r\n; the library\r\n*.MOD = lib\r\nX.MOD = .\r\n", Lines({"Prog"}),
       "m2order: warning: FILE:2: an empty line ends the redirections here; the 2 rules after it "
       "are not read\n",
       0},
      {"an empty line at the end", "Prog.MOD = .\r\n*.MOD = lib\r\n\r\n  \r\n; end\r\n",
       Lines({"Lib", "Prog"}), "", 0},
      {"a byte-order mark", "\xEF\xBB\xBF*.MOD = .\r\n", "",
       "m2order: warning: FILE:1: the file starts with a UTF-8 byte-order mark, which becomes "
       "part of the first pattern; save it without one\n" +
           noLine + "m2order:   FILE was read short: line 1 starts with a byte-order mark\n",
       1},
      {"lines without \"=\"", "; the program\r\n  \r\nProg.MOD : .\r\n\t\r\n*.MOD = lib\r\n", "",
       "m2order: warning: FILE:1: 2 lines hold no \"=\" and are skipped, this one the first\n"
       "m2order: no source found for Prog\n"
       "m2order:   Prog.MOD matches FILE:5 \"*.MOD\"\n"
       "m2order:   not in " +
           NativePath("prj/lib") +
           "\n"
           "m2order:   not found\n"
           "m2order:   FILE was read short: 2 lines without \"=\" are skipped, from line 1\n",
       1},
      {"a line without \"=\" that hides nothing", "Prog.MOD = .\r\n*.MOD = lib\r\nend\r\n",
       Lines({"Lib", "Prog"}), "m2order: warning: FILE:3: the line holds no \"=\" and is skipped\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    WriteFile(dir.Path("prj/VESK.RED"), c.redirections);
    WriteModule(dir.Path("prj"), "Prog", "IMPORT Lib;");
    WriteModule(dir.Path("prj/lib"), "Lib", "");
    const ToolRun run = RunTool({"prj\\Prog"}, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    std::string err = c.err;
    // Searching from the front again is fine, since the path put in holds no "FILE" itself;
    // otherwise this would not end.
    for (std::size_t at = err.find("FILE"); at != std::string::npos; at = err.find("FILE")) {
      err.replace(at, 4, NativePath("prj/VESK.RED"));
    }
    EXPECT_EQ(run.err, err);
  }
}

TEST(EndToEndTest, OutOfMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#elif defined(_WIN32)
  GTEST_SKIP() << "the memory limit is a POSIX resource limit (setrlimit), which Windows lacks";
#else
  // Every ";" of a redirection line is a directory of its own, and no two
  // lines name the same list, so that each list is kept.
  ScopedTempDir dir;
  WriteFile(dir.Path("P.MOD"), "MODULE P;");
  std::string redirections;
  for (int i = 0; i < 2047; ++i) {
    // 2047 lines of 2000 semicolons make about 4.1 million folders from a file of some 4 MB. The
    // limit of 128 MiB set below leaves about 32 bytes for each, so the folders and not the text
    // use it up. The leading number keeps the lists different.
    redirections += "*=" + std::to_string(i) + std::string(2000, ';') + "\n";
  }
  WriteFile(dir.Path("VESK.RED"), redirections);
  const ToolRun run =
      RunTool({"P"}, dir.path(), {.stdoutFile = "", .addressSpaceLimit = 128u << 20});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "m2order: out of memory\n");
#endif
}

}  // namespace
}  // namespace m2order::test
