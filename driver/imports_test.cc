// SPDX-License-Identifier: Apache-2.0
#include "driver/imports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace m2order {
namespace {

// The names ReadImports gives for `source`, in order, as "A B ".
std::string Imports(const std::string& source, std::size_t failAt = std::string::npos) {
  test::StringSource bytes(source, 7, failAt);
  Scanner scanner;
  std::vector<ImportedName> names = {{"stale", 9}};
  ReadImports(scanner, bytes, &names);
  std::string joined;
  for (const ImportedName& name : names) joined += name.name + " ";
  return joined;
}

TEST(ReadImportsTest, ImportSections) {
  struct Case {
    std::string section, names;
  };
  const Case cases[] = {
      {"FROM A IMPORT x, y; IMPORT B, Q; FROM D IMPORT z; CONST c = 1;", "A B Q D "},
      {"IMPORT A; IMPORT B; BEGIN END P.", "A B "},
      {"IMPORT A, B FROM D IMPORT z; VAR", "A B "},
      {"FROM ; IMPORT A;", ""},
      {"IMPORT ; FROM A IMPORT x;", "A "},
      {"import A;", ""},
      {"PROCEDURE X; IMPORT A;", ""},
      {"IMPORT A", "A "},
      {"FROM A", "A "},
      {"IMPORT A; FROM A IMPORT x;", "A A "},
      {"IMPORT A, 7, B;", "A "},
      {"IMPORT A B; IMPORT C;", "A C "},
      {"FROM A IMPORT B, C; IMPORT D;", "A D "},
      {"(* IMPORT X; *) <* IF d *> IMPORT Y; <* END *> IMPORT A;", "A "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    EXPECT_EQ(Imports("MODULE P; " + c.section), c.names);
  }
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
  test::StringSource bytes(
      "(* heading\n*) MODULE P;\r\nIMPORT A,\n\n  B; FROM\r\n(* *) C\n IMPORT x;\nIMPORT\nD", 3);
  Scanner scanner;
  std::vector<ImportedName> names;
  ReadImports(scanner, bytes, &names);
  std::string lines;
  for (const ImportedName& name : names) lines += name.name + ":" + std::to_string(name.line) + " ";
  EXPECT_EQ(lines, "A:3 B:5 C:6 D:9 ");
}

TEST(ReadImportsTest, ReadsNoFurtherThanTheImportSection) {
  // A failure after the import section is never met.
  EXPECT_EQ(Imports("MODULE P; IMPORT A; BEGIN\nEND P.\n", 30), "A ");
  EXPECT_EQ(Imports("MODULE P;\nIMPORT A;\nIMPORT B;\n", 12), "");
}

}  // namespace
}  // namespace m2order
