// SPDX-License-Identifier: Apache-2.0
#include "driver/imports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_source.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

// The names ReadImports gives for `source`, in order, as "A B ", and
// where the section ended astray as "| found:line" (with "alias" for the
// alias form).
std::string Imports(const std::string& source, std::size_t failAt = std::string::npos,
                    ImportForms forms = {}) {
  test::MemorySource bytes(source, 7, failAt);
  Scanner scanner;
  ImportedNames names;
  names.Add("stale", 9);
  StrayEnd stray{"stale", 99, true};
  ReadImports(scanner, bytes, forms, &names, &stray);
  std::string joined;
  for (const ImportedName name : names) joined += std::string(name.name) + " ";
  if (!stray.found.empty()) {
    joined += "| " + stray.found + ":" + std::to_string(stray.line);
    if (stray.aliasForm) joined += " alias";
  }
  return joined;
}

// Import sections after the heading "MODULE P; " and the names read from
// them, as Imports gives them.
struct SectionCase {
  std::string section, names;
};

void ExpectSections(const std::vector<SectionCase>& cases, ImportForms forms = {}) {
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.section);
    EXPECT_EQ(Imports("MODULE P; " + c.section, std::string::npos, forms), c.names);
  }
}

TEST(ReadImportsTest, ImportSections) {
  ExpectSections({
      {"FROM A IMPORT x, y; IMPORT B, Q; FROM D IMPORT z; CONST c = 1;", "A B Q D "},
      {"IMPORT A; IMPORT B; BEGIN END P.", "A B "},
      {"IMPORT A, B FROM D IMPORT z; VAR", "A B | FROM:1"},
      {"FROM ; IMPORT A;", "| ;:1"},
      {"IMPORT ; FROM A IMPORT x;", "A "},
      {"import A;", "| import:1"},
      {"PROCEDURE X; IMPORT A;", ""},
      {"IMPORT A", "A "},
      {"FROM A", "A "},
      {"IMPORT A; FROM A IMPORT x;", "A A "},
      {"IMPORT A, 7, B;", "A | 7:1"},
      {"IMPORT A B; IMPORT C;", "A C "},
      {"FROM A IMPORT B, C; IMPORT D;", "A D "},
      {"(* IMPORT X; *) <* IF d *> IMPORT Y; <* END *> IMPORT A;", "A "},
  });
}

TEST(ReadImportsTest, SectionEnds) {
  ExpectSections({
      // The words that start what follows the imports end the section.
      {"IMPORT A; CONST", "A "},
      {"IMPORT A; TYPE", "A "},
      {"IMPORT A; VAR", "A "},
      {"IMPORT A; PROCEDURE", "A "},
      {"IMPORT A; MODULE", "A "},
      {"IMPORT A; BEGIN", "A "},
      {"IMPORT A; END", "A "},
      {"FROM A IMPORT x; EXPORT QUALIFIED y;", "A "},
      {"IMPORT A; CLASS", "A "},
      {"IMPORT A;", "A "},
      {"IMPORT A;\n(* x *)", "A "},
      // Tokens between clauses are passed over, as always.
      {"IMPORT A; ; . IMPORT B; CONST", "A B "},
      // Any other word, in whatever case, ends it astray.
      {"IMPORT A;\nconst", "A | const:2"},
      {"IMPORT A;\nWHILE", "A | WHILE:2"},
      {"IMPORT A; IMPORT", "A "},
      // A token that breaks a clause is where it went astray, when the
      // section ends after it.
      {"IMPORT A,\n  B\n  C;", "A B | C:3"},
      {"IMPORT A.B;", "A | .:1"},
      {"IMPORT A; FROM 7 IMPORT x;", "A | 7:1"},
      {"IMPORT A : B;", "A | ::1"},
      {"IMPORT A, B;\nIMPORT C $", "A B C | $:2"},
      {"IMPORT A B", "A | B:1"},
      // A clause read after it makes up for it.
      {"IMPORT A.; IMPORT B; CONST", "A B "},
      // The alias form.
      {"IMPORT\n  a := A, B;", "a | :=:2 alias"},
      {"IMPORT B, a := A;", "B a | :=:1 alias"},
      {"IMPORT a : = A;", "a | :=:1 alias"},
  });
}

TEST(ReadImportsTest, AliasesReadAsSuch) {
  ExpectSections(
      {
          {"IMPORT a := A, B;", "A B "},
          {"IMPORT B, a := A;", "B A "},
          {"IMPORT B, a := A, C;", "B A C "},
          {"IMPORT\n  a (* alias *) :=\n  A,\n  b:=B; FROM C IMPORT x; IMPORT D; CONST",
           "A B C D "},
          {"FROM C IMPORT x := y; IMPORT c := C; VAR", "C C "},
          // Not the alias form: read as without the option.
          {"IMPORT A : B;", "A | ::1"},
          {"IMPORT A, B; FROM 7", "A B | 7:1"},
          {"IMPORT a := 7, B;", "| 7:1"},
          {"IMPORT a :=", ""},
      },
      {.aliases = true});
}

TEST(ReadImportsTest, ModuleHeading) {
  struct Case {
    std::string source, names;
  };
  const Case cases[] = {
      {"", ""},
      {"IMPLEMENTATION MODULE P;\nIMPORT A;", "A "},
      {"MODULE P [7]; IMPORT A;", "A "},
      {"MODULE P IMPORT A; IMPORT B;", "B "},  // no ";" in the heading: it swallows a clause
      {"MODULE P IMPORT A", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Imports(c.source), c.names);
  }
}

TEST(ReadImportsTest, EachNameComesWithItsLine) {
  test::MemorySource bytes(
      "(* heading\n*) MODULE P;\r\nIMPORT A,\n\n  B; FROM\r\n(* *) C\n IMPORT x;\nIMPORT\nD", 3);
  Scanner scanner;
  ImportedNames names;
  StrayEnd stray;
  ReadImports(scanner, bytes, {}, &names, &stray);
  std::string lines;
  for (const ImportedName name : names) {
    lines += std::string(name.name) + ":" + std::to_string(name.line) + " ";
  }
  EXPECT_EQ(lines, "A:3 B:5 C:6 D:9 ");
}

TEST(ReadImportsTest, ReadsNoFurtherThanTheImportSection) {
  // A failure after the import section is never met.
  EXPECT_EQ(Imports("MODULE P; IMPORT A; BEGIN\nEND P.\n", 30), "A ");
  EXPECT_EQ(Imports("MODULE P;\nIMPORT A;\nIMPORT B;\n", 12), "");
}

TEST(ReadImportsTest, CopiesALargeSourceOnlyAsFarAsItReads) {
  // Sources of any size, their import sections after header comments of
  // several sizes, the first within the first read.
  for (const std::size_t commentLines : {1, 300, 2000}) {
    SCOPED_TRACE(commentLines);
    std::string head = "(*\n";
    for (std::size_t i = 0; i < commentLines; ++i) head += "   a line of the header comment\n";
    head += "*)\nMODULE P;\nIMPORT A, B;\nBEGIN\n";
    test::EndlessSource source('x', head);
    Scanner scanner;
    ImportedNames names;
    StrayEnd stray;
    ReadImports(scanner, source, {}, &names, &stray);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].name, "B");
    EXPECT_EQ(names[1].line, commentLines + 4);
    if (head.size() <= Scanner::kFirstReadSize) {
      EXPECT_LE(source.delivered, Scanner::kFirstReadSize);
    }
  }
}

TEST(ReadImportsTest, FirstReadsFollowHowFarTheSourceBeforeWasRead) {
  // One scanner for a run's sources: each is read in one go about as far
  // as the one before it needed, and a small one makes the next read small
  // again.
  const auto headOf = [](std::size_t commentLines) {
    std::string head = "(*\n";
    for (std::size_t i = 0; i < commentLines; ++i) head += "   a line of the header comment\n";
    return head + "*)\nMODULE P;\nIMPORT A, B;\nBEGIN\n";
  };
  Scanner scanner;
  const auto delivered = [&](const std::string& head) {
    test::EndlessSource source('x', head);
    ImportedNames names;
    StrayEnd stray;
    ReadImports(scanner, source, {}, &names, &stray);
    EXPECT_EQ(names.size(), 2u);
    return source.delivered;
  };
  const std::string large = headOf(600);  // about 19 KB
  // The first read of the first source is kFirstReadSize, then four times more.
  EXPECT_EQ(delivered(large), Scanner::kFirstReadSize * 5);
  const std::size_t oneRead = delivered(large);
  EXPECT_GE(oneRead, large.size());
  EXPECT_LE(oneRead, large.size() + large.size() / 4 + Scanner::kPageSize);
  const std::string small = headOf(1);
  EXPECT_EQ(delivered(small), oneRead);
  EXPECT_EQ(delivered(small), Scanner::kPageSize);
  EXPECT_EQ(delivered(large), Scanner::kPageSize * 5);  // a second read, four times the first
}

}  // namespace
}  // namespace m2order
