#include "driver/program.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fake_file_system.h"

namespace m2order {
namespace {

using test::FakeFileSystem;
using test::Lines;
using test::RunProgramOn;

TEST(ParseArgumentTest, SplitsAtTheLastSeparator) {
  struct Case {
    std::vector<std::string> arguments;
    std::string base, name;
  };
  const Case cases[] = {
      {{"Prog"}, "", "Prog"},
      {{"src\\Prog"}, "src", "Prog"},
      {{"C:\\work/src\\Prog"}, "C:\\work/src", "Prog"},
      {{"a\\b/Prog"}, "a\\b", "Prog"},
      {{"\\Prog"}, "", "Prog"},
      {{"/Prog"}, "", "Prog"},
      {{"src\\"}, "src", ""},
      {{"C:Prog"}, "", "C:Prog"},
      {{"Prog.MOD"}, "", "Prog"},
      {{"app/Prog.mod"}, "app", "Prog"},
      {{"Prog.Mod.MOD"}, "", "Prog.Mod"},
      {{"src\\.MOD"}, "src", ""},
      {{"Prog.MO"}, "", "Prog.MO"},
      {{" \t Prog\t "}, "", "Prog"},
      {{"A", "B"}, "", "A B"},
      {{"A ", " B"}, "", "A   B"},
      {{"", "Prog"}, "", "Prog"},
      {{}, "", ""},
      {{"  \t "}, "", ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& argument : c.arguments) joined += "[" + argument + "]";
    SCOPED_TRACE(joined);
    std::string base = "junk";
    std::string name = "junk";
    EXPECT_TRUE(ParseArgument(c.arguments, &base, &name));
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(name, c.name);
  }
}

TEST(ParseArgumentTest, TakesTheWholeArgumentOrNone) {
  for (const std::size_t length : {511, 512, 513}) {
    SCOPED_TRACE(length);
    const std::string argument = "d/" + std::string(length - 2, 'x');
    std::string base;
    std::string name;
    EXPECT_EQ(ParseArgument({"  " + argument + "  "}, &base, &name), length <= 512);
  }
}

TEST(RunProgramTest, BaseDirectoryAndRedirectionFile) {
  FakeFileSystem files;
  files.AddFile("./P.MOD", "MODULE P;");
  files.AddFile("src/P.MOD", "MODULE P;");
  EXPECT_EQ(RunProgramOn(files, {"P"}).out, Lines({"P"}));
  EXPECT_EQ(files.opened[0], ".\\VESK.RED");
  files.opened.clear();
  EXPECT_EQ(RunProgramOn(files, {"src\\P"}).out, Lines({"P"}));
  EXPECT_EQ(files.opened[0], "src\\VESK.RED");
  files.opened.clear();
  EXPECT_EQ(RunProgramOn(files, {"src/P.MOD"}).out, Lines({"P"}));
}

TEST(RunProgramTest, RedirectionFileFailures) {
  FakeFileSystem files;
  files.AddFile("./P.MOD", "MODULE P;");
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
  for (int i = 0; i < 2047; ++i) redirections += "N" + std::to_string(i) + "=.\n";
  FakeFileSystem files;
  files.AddFile("./P.MOD", "MODULE P; IMPORT A;");
  files.AddFile("./A.MOD", "MODULE A;");
  files.AddFile("VESK.RED", redirections + "*=.\n");
  const test::ProgramResult result = RunProgramOn(files, {"P"});
  EXPECT_EQ(result.status, kExitOk);
  EXPECT_EQ(result.out, Lines({"Redirection table is full", "A", "P"}));
  EXPECT_TRUE(result.errors.empty());
}

TEST(RunProgramTest, OverlongArgumentIsRefused) {
  FakeFileSystem files;
  const test::ProgramResult result = RunProgramOn(files, {std::string(513, 'x')});
  EXPECT_EQ(result.status, kExitUsage);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.errors, std::vector<std::string>{"the argument is longer than 512 characters"});
  EXPECT_TRUE(files.opened.empty());
}

}  // namespace
}  // namespace m2order
