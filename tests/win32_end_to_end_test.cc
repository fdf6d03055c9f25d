// SPDX-License-Identifier: Apache-2.0
// Runs of the real m2order.exe on what only Windows has to say about: names
// beyond ASCII on the command line, in paths and in VESK.RED, device names,
// and a source that another process keeps to itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "os/error.h"
#include "os/win32_text.h"
#include "tests/test_support.h"
#include "tests/win32_test_support.h"

namespace m2order::test {
namespace {

constexpr char kLeafSource[] = "MODULE X; END X.\r\n";

TEST(Win32EndToEndTest, NamesBeyondAsciiAreUtf8) {
  struct Case {
    std::string label;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status = 0;
  };
  const std::string longLine = "MODULE P; IMPORT A;\r\n" + std::string(1100, ' ') + "\r\n";
  const std::vector<Case> cases = {
      {"the program's name", {"\u00DCbung"}, Lines({"A", "\u00DCbung"}), ""},
      {"the program's folder", {"Gr\u00F6\u00DFe\\P"}, Lines({"A", "P"}), ""},
      {"the folder's letter case", {"gR\u00F6\u00DFE\\P"}, Lines({"A", "P"}), ""},
      // Windows takes "\u00FC" and "\u00DC" as the same letter; the tool,
      // as on other systems, does not.
      {"a letter beyond ASCII in other case",
       {"\u00FCbung"},
       "",
       "m2order: no source found for \u00FCbung\n"
       "m2order:   no redirection file: \u00FCbung.MOD is looked for in the program's folder\n"
       "m2order:   not in .\n"
       "m2order:   not found\n",
       1},
      {"in a message",
       {"Gr\u00F6\u00DFe\\Long"},
       Lines({"A", "Long"}),
       "m2order: warning: Gr\u00F6\u00DFe\\Long.MOD: line 2 has 1024 characters or more; the "
       "imports after it are not read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    WriteFile(dir.Path("\u00DCbung.MOD"), "MODULE \u00DCbung; IMPORT A;\r\n");
    WriteFile(dir.Path("A.MOD"), kLeafSource);
    WriteFile(dir.Path("Gr\u00F6\u00DFe/P.MOD"), "MODULE P; IMPORT A;\r\n");
    WriteFile(dir.Path("Gr\u00F6\u00DFe/A.MOD"), kLeafSource);
    WriteFile(dir.Path("Gr\u00F6\u00DFe/Long.MOD"), longLine + "IMPORT B;\r\n");
    const ToolRun run = RunTool(c.args, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(Win32EndToEndTest, RedirectionFolderInUtf8OrTheOemCodePage) {
  const std::string oem = InOemCodePage(L"\u00DCbung");
  if (oem.empty()) GTEST_SKIP() << "the OEM code page has no \u00DC";
  for (const std::string& folder : {std::string("\u00DCbung"), oem}) {
    SCOPED_TRACE(folder);
    ScopedTempDir dir;
    WriteFile(dir.Path("VESK.RED"), "A.MOD = " + folder + "\r\n* = .\r\n");
    WriteFile(dir.Path("P.MOD"), "MODULE P; IMPORT A;\r\n");
    WriteFile(dir.Path("\u00DCbung/A.MOD"), kLeafSource);
    const ToolRun run = RunTool({"P"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Lines({"A", "P"}));
    EXPECT_EQ(run.err, "");
  }
}

TEST(Win32EndToEndTest, DeviceNamesAreNoSources) {
  // Opened by name, each of these would be a device, in any folder: CON
  // would wait for the console.
  ScopedTempDir dir;
  WriteFile(dir.Path("P.MOD"), "MODULE P; IMPORT CON, NUL, AUX, PRN, COM1, LPT1, A;\r\n");
  WriteFile(dir.Path("A.MOD"), kLeafSource);
  const ToolRun run = RunTool({"P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Lines({"A", "P"}));
  EXPECT_EQ(run.err, "");
}

TEST(Win32EndToEndTest, SourceHeldByAnotherProcessEndsTheRun) {
  // Held without sharing, the source cannot be opened by anybody else: the
  // Windows way a source cannot be read.
  ScopedTempDir dir;
  WriteFile(dir.Path("P.MOD"), "MODULE P; IMPORT A; END P.\r\n");
  WriteFile(dir.Path("my lib/A.MOD"), kLeafSource);
  WriteFile(dir.Path("VESK.RED"), "A.MOD = my lib\r\n* = .\r\n");
  std::wstring path;
  ASSERT_TRUE(Utf8ToWide(dir.Path("my lib/A.MOD"), &path));
  const HANDLE held =
      ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const ToolRun run = RunTool({"P"}, dir.path());
  ::CloseHandle(held);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "m2order: " + NativePath("my lib/A.MOD") + ": " +
                         ErrorText(Win32Error(ERROR_SHARING_VIOLATION)) + "\n");
}

}  // namespace
}  // namespace m2order::test
