#include "driver/imports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driver/run.h"
#include "tests/fake_file_system.h"

namespace m2order {
namespace {

using test::CollectErrors;
using test::FakeFileSystem;
using test::StringSink;

// A run whose starting module P has its source, P.MOD, ready to read.
class Harness {
 public:
  explicit Harness(const std::string& source, std::size_t failAt = std::string::npos)
      : run_(std::make_unique<Run>(files_, out_, errors_)) {
    files_.AddFile("P.MOD", source, failAt);
    run_->modules.entries[0].name.Assign("P");
    run_->modules.entries[0].sourcePath.Assign("P.MOD");
    run_->modules.moduleCount = 1;
  }

  // The import list, first node first, as "B,A"; "!" when reading failed.
  std::string Imports() {
    std::unique_ptr<ImportNode> list;
    if (!ReadImports(*run_, ImportNode(), &list)) return "!";
    std::string names;
    for (const ImportNode* node = list.get(); node != nullptr; node = node->next.get()) {
      if (!names.empty()) names += ",";
      names += std::string(run_->modules.entries[node->module].name.view());
    }
    return names;
  }

  // The names entered after slot 0, in table order.
  std::string Entered() const {
    std::string names;
    for (ModuleIndex i = 1; i < run_->modules.moduleCount; ++i) {
      names += std::string(run_->modules.entries[i].name.view()) + " ";
    }
    return names;
  }

  const std::vector<std::string>& errors() const { return errors_.messages; }

 private:
  FakeFileSystem files_;
  StringSink out_;
  CollectErrors errors_;
  std::unique_ptr<Run> run_;
};

TEST(ReadImportsTest, ImportSections) {
  struct Case {
    std::string section, list, entered;
  };
  const Case cases[] = {
      {"FROM A IMPORT x, y; IMPORT B, Q; FROM D IMPORT z; CONST c = 1;", "D,Q,B,A", "A B Q D "},
      {"IMPORT A; IMPORT B; BEGIN END P.", "B,A", "A B "},
      {"IMPORT A, B FROM D IMPORT z; VAR", "B,A", "A B "},
      {"FROM ; IMPORT A;", "", ""},
      {"IMPORT ; FROM A IMPORT x;", "A", "A "},
      {"import A;", "", ""},
      {"PROCEDURE X; IMPORT A;", "", ""},
      {"IMPORT A", "A", "A "},
      {"FROM A", "A", "A "},
      {"IMPORT A; FROM A IMPORT x;", "A,A", "A "},
      {"IMPORT A, 7, B;", "A", "A "},
      {"IMPORT A B; IMPORT C;", "C,A", "A C "},
      {"FROM A IMPORT B, C; IMPORT D;", "D,A", "A D "},
      {"(* IMPORT X; *) <* IF d *> IMPORT Y; <* END *> IMPORT A;", "A", "A "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    Harness harness("MODULE P; " + c.section);
    EXPECT_EQ(harness.Imports(), c.list);
    EXPECT_EQ(harness.Entered(), c.entered);
  }
}

TEST(ReadImportsTest, ModuleHeading) {
  struct Case {
    std::string source, list;
  };
  const Case cases[] = {
      {"", ""},
      {"IMPLEMENTATION MODULE P;\nIMPORT A;", "A"},
      {"MODULE P [7]; IMPORT A;", "A"},
      {"MODULE P IMPORT A; IMPORT B;", "B"},  // no ";" in the heading: it swallows a clause
      {"MODULE P IMPORT A", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Harness(c.source).Imports(), c.list);
  }
}

TEST(ReadImportsTest, ReadErrorEndsTheRun) {
  Harness failing("MODULE P;\nIMPORT A;\nIMPORT B;\n", 12);
  EXPECT_EQ(failing.Imports(), "!");
  ASSERT_EQ(failing.errors().size(), 1u);
  EXPECT_EQ(failing.errors()[0], "P.MOD: Input/output error");

  // A failure after the import section is never met.
  EXPECT_EQ(Harness("MODULE P; IMPORT A; BEGIN\nEND P.\n", 30).Imports(), "A");
}

TEST(ReadImportsTest, LongLineStopsReadingWithAWarning) {
  Harness harness("MODULE P; IMPORT A;\n" + std::string(1024, ' ') + "\nIMPORT B;");
  EXPECT_EQ(harness.Imports(), "A");
  ASSERT_EQ(harness.errors().size(), 1u);
  EXPECT_EQ(harness.errors()[0],
            "warning: P.MOD: line 2 has 1024 characters or more; the imports after it are not "
            "read");
}

}  // namespace
}  // namespace m2order
