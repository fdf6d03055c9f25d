// SPDX-License-Identifier: Apache-2.0
#include "os/win32_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "os/error.h"
#include "os/win32_text.h"
#include "tests/file_system_checks.h"
#include "tests/test_support.h"
#include "tests/win32_test_support.h"

namespace m2order {
namespace {

using test::Contents;
using test::Entries;
using test::InOemCodePage;
using test::MakeDirectories;
using test::Open;
using test::ScopedTempDir;
using test::Search;
using test::WriteFile;

// Checks Win32FileSystem against files and directories that really exist, most of them built below
// a ScopedTempDir. A test lays out its tree first, then asks for a path in another spelling and
// compares the answer with the spelling on disk. Later tests cover opening, resolving of roots,
// writing of outputs, file identity and symbolic links. Wide turns UTF-8 test paths into UTF-16
// where a test calls Win32 itself, to hold a file open, link it or build a very long path. Checks
// named test::Expect... get their bodies from the shared test headers.
std::wstring Wide(std::string_view text) {
  std::wstring wide;
  EXPECT_TRUE(Utf8ToWide(text, &wide)) << text;
  return wide;
}

// Makes `directory` the current directory until the object goes away.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& directory) {
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, buffer);
    // GetCurrentDirectoryW returns the length without the final null on success, but the size it
    // needs when the buffer is too small, and 0 on failure. In the last two cases old_ stays
    // empty, so the destructor's call fails and its EXPECT tells of it.
    old_.assign(buffer, length < MAX_PATH ? length : 0);
    EXPECT_TRUE(::SetCurrentDirectoryW(Wide(directory).c_str()));
  }
  ~ScopedChdir() { EXPECT_TRUE(::SetCurrentDirectoryW(old_.c_str())); }
  // A copy would change the directory back a second time, possibly in the middle of another
  // object's scope.
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::wstring old_;
};

TEST(Win32FileSystemTest, SearchFoldsOnlyAsciiLettersAndTakesBothSeparators) {
  // A row holds the files to make, the directory searched, the name wanted and the path expected,
  // "-" for not found. In "src\..\Sub\.\\DIR/" the "." and the empty component drop out, while
  // "src\.." stays although the row makes no src. "[" and "{" differ by the same bit as "A" and
  // "a", so a fold that only flips that bit would wrongly match the "{x}" row.
  test::ExpectSearches<Win32FileSystem>({
      {{"src/Foo.mod"}, "src", "Foo.MOD", "src\\Foo.mod"},
      {{"src/foo.mod"}, "SRC", "FOO.MOD", "src\\foo.mod"},
      {{"sub/Dir/X.MOD"}, "SUB\\dir", "x.mod", "sub\\Dir\\X.MOD"},
      {{"sub/Dir/X.MOD"}, "src\\..\\Sub\\.\\\\DIR/", "X.mod", "src\\..\\sub\\Dir\\X.MOD"},
      {{"sub/Dir/X.MOD"}, ".", "sub/dir\\x.MOD", "sub\\Dir\\X.MOD"},
      {{"Gr\u00F6\u00DFe/\u00DCbung.MOD"},
       "gR\u00F6\u00DFE",
       "\u00DCBUNG.mod",
       "Gr\u00F6\u00DFe\\\u00DCbung.MOD"},
      // Windows itself takes these as equal; the tool, as elsewhere, does not.
      {{"src/\u00C4.MOD"}, "src", "\u00E4.MOD", "-"},
      {{"Gr\u00F6\u00DFe/X.MOD"}, "GR\u00D6\u00DFE", "X.MOD", "-"},
      {{"src/{x}.mod"}, "src", "[X].mod", "-"},
      {{"src/Foo.mod"}, "nowhere", "Foo.mod", "-"},
      // Names that Windows takes for devices in any directory, one that is
      // listed and one that is not there.
      {{"src/Foo.mod"}, "src", "NUL.MOD", "-"},
      {{"src/Foo.mod"}, "src", "con.mod", "-"},
      {{"src/Foo.mod"}, "src", "COM1.MOD", "-"},
      {{"src/Foo.mod"}, "nowhere", "AUX.MOD", "-"},
      {{"src/Foo.mod"}, "nowhere", "lpt1.mod", "-"},
  });
}

TEST(Win32FileSystemTest, FoundPathOpensTheFile) {
  ScopedTempDir root;
  WriteFile(root.Path("Lib/\u00DCbung/Strings.DEF"), "DEFINITION MODULE Strings;\n");
  MakeDirectories(root.Path("Lib/\u00DCbung/Dir.DEF"));
  Win32FileSystem fs;

  std::string path;
  FileError error;
  ASSERT_TRUE(fs.SearchDirectory(root.path() + "\\lib/\u00DCBUNG", "strings.def", &path, &error));
  // The found path spells the root as the disk does, which may not be how root.path() has it, so
  // the expected text goes through Resolve too.
  EXPECT_EQ(path, fs.Resolve(root.path()) + "\\Lib\\\u00DCbung\\Strings.DEF");
  EXPECT_EQ(Contents(fs, path), "DEFINITION MODULE Strings;\n");

  // The name matches Dir.DEF, but that is a directory and so does not count.
  EXPECT_FALSE(fs.SearchDirectory(root.path() + "\\lib/\u00DCBUNG", "dir.def", &path, &error));
}

TEST(Win32FileSystemTest, DirectoriesNotInUtf8AreInTheOemCodePage) {
  const std::string oem = InOemCodePage(L"\u00DCbung");
  if (oem.empty()) GTEST_SKIP() << "the OEM code page has no \u00DC";
  ScopedTempDir root;
  WriteFile(root.Path("\u00DCbung/X.MOD"), "MODULE X;");
  Win32FileSystem fs;
  // The directory is asked for in OEM bytes, yet the answer comes back in UTF-8, the same as for
  // the UTF-8 spelling below.
  EXPECT_EQ(Search(fs, root, oem, "x.mod"), "\u00DCbung\\X.MOD");
  EXPECT_EQ(Search(fs, root, "\u00DCbung", "x.mod"), "\u00DCbung\\X.MOD");
  ASSERT_NE(Open(fs, root.Path(oem + "\\X.MOD")), nullptr);
}

TEST(Win32FileSystemTest, OpenFileTellsAbsenceFromFailure) {
  ScopedTempDir root;
  WriteFile(root.Path("file.mod"), "x");
  WriteFile(root.Path("locked.mod"), "x");
  MakeDirectories(root.Path("dir.mod"));
  // Held without sharing, the file cannot be opened by anybody else.
  const HANDLE locked = ::CreateFileW(Wide(root.Path("locked.mod")).c_str(), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  // OpenFile returns null in every row; only the error code tells "nothing there" (0) from "there,
  // but it cannot be opened".
  struct Case {
    std::string path;
    int error;  // 0: nothing there to open
  };
  const Case cases[] = {
      {"missing.mod", 0},
      {"dir.mod", 0},
      {"file.mod\\x", 0},
      {"missing\\x.mod", 0},
      {"NUL.MOD", 0},
      {"missing\\NUL.MOD", 0},
      {"bad<name>.mod", 0},
      {"\\\\.\\NUL", 0},  // no listing: the system tells
      {"locked.mod", Win32Error(ERROR_SHARING_VIOLATION)},
  };
  Win32FileSystem fs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Starting at -1 makes sure that a code of 0 was set by OpenFile and is not just left over.
    FileError error{-1, ""};
    // A path with a leading backslash is a full one, such as the device form, and must not be put
    // below the root.
    const std::string path = c.path.starts_with("\\") ? c.path : root.Path(c.path);
    EXPECT_EQ(fs.OpenFile(path, &error), nullptr);
    EXPECT_EQ(error.code, c.error) << ErrorText(error.code);
  }
  ::CloseHandle(locked);

  // The system's own words, without the line end and full stop they come with.
  const std::string text = ErrorText(Win32Error(ERROR_SHARING_VIOLATION));
  // An ASSERT, because text.back() below is undefined on an empty string.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find("Windows error"), std::string::npos) << text;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.back(), '.') << text;
}

TEST(Win32FileSystemTest, OpenFileReadsWholeFiles) {
  ScopedTempDir root;
  Win32FileSystem fs;
  test::ExpectBigFileReadWhole(fs, root);
}

TEST(Win32FileSystemTest, SourcesOpenAtOnceReadApart) {
  ScopedTempDir root;
  Win32FileSystem fs;
  test::ExpectSourcesOpenAtOnceReadApart(fs, root);
}

TEST(Win32FileSystemTest, ResolvesRoots) {
  ScopedTempDir root;
  WriteFile(root.Path("Alpha/beta/Gamma.mod"), "MODULE Gamma; END Gamma.\n");
  // Declared after root, so it is destroyed first: Windows does not remove a directory that is a
  // process's current one.
  ScopedChdir inRoot(root.path());
  Win32FileSystem fs;
  const std::string full = fs.Resolve(root.path());
  // The cuts below need a drive letter path. With "C:\Temp\t", drive becomes "C:" and onDrive
  // "\Temp\t".
  ASSERT_EQ(full.substr(1, 2), ":\\") << full;
  const std::string drive = full.substr(0, 2);
  const std::string onDrive = full.substr(2);  // from the drive's root
  // Relative paths stay relative, and ".." is kept, not folded away. From the first component that
  // is not there, the rest stays as written: "Missing\GAMMA.MOD" keeps its capitals although
  // beta\Gamma.mod exists. The rows with drive and no separator after it work only because the
  // current directory of that drive is the root.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "."},
      {".\\./", "."},
      {"ALPHA", "Alpha"},
      {"./alpha\\BETA//gamma.MOD", "Alpha\\beta\\Gamma.mod"},
      {"alpha/../ALPHA", "Alpha\\..\\Alpha"},
      {"alpha/Missing/GAMMA.MOD", "Alpha\\Missing\\GAMMA.MOD"},
      {root.path() + "/ALPHA/Beta", full + "\\Alpha\\beta"},
      {onDrive + "/alpha", onDrive + "\\Alpha"},
      {drive + "alpha\\beta", drive + "Alpha\\beta"},
      {drive, drive},
      {"//?/" + full + "/alpha", "\\\\?\\" + full + "\\Alpha"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(fs.Resolve(path), expected) << path;

  std::string found;
  FileError error;
  // "C:ALPHA\Beta" starts at the drive's current directory, so the found path must keep "C:"
  // without a backslash after it.
  ASSERT_TRUE(fs.SearchDirectory(drive + "ALPHA\\Beta", "GAMMA.MOD", &found, &error));
  EXPECT_EQ(found, drive + "Alpha\\beta\\Gamma.mod");
  EXPECT_EQ(Contents(fs, found), "MODULE Gamma; END Gamma.\n");
}

TEST(Win32FileSystemTest, PathsLongerThanMaxPath) {
  ScopedTempDir root;
  std::string directory = root.path();
  std::string relative;
  // CreateDirectoryW makes one level at a time, so each longer path is created in turn. A step
  // adds 41 characters: from a root of 50 it takes 12 levels to pass 520, ending at 51 + 12 * 41 =
  // 543.
  while (directory.size() < 2 * MAX_PATH) {
    relative += std::string(40, 'd') + "\\";
    directory = root.path() + "\\" + relative;
    // The "\\?\" form, as the directory may be too long for the plain one.
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + Wide(directory)).c_str(), nullptr)) << directory;
  }
  // The "\\?\" form switches off the usual path parsing, so what follows must be absolute and use
  // backslashes only.
  const HANDLE file = ::CreateFileW((L"\\\\?\\" + Wide(directory + "Deep.MOD")).c_str(),
                                    GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The Win32 WriteFile needs somewhere to put the count when no OVERLAPPED is given. The "::" on
  // the call picks it over test::WriteFile; 12 is the length of "MODULE Deep;".
  DWORD written = 0;
  ::WriteFile(file, "MODULE Deep;", 12, &written, nullptr);
  ::CloseHandle(file);

  Win32FileSystem fs;
  EXPECT_EQ(Search(fs, root, relative, "deep.mod"), relative + "Deep.MOD");
  // Opening, too, must find the other spelling at this length, as the file on disk is Deep.MOD.
  EXPECT_EQ(Contents(fs, directory + "deep.mod"), "MODULE Deep;");
}

TEST(Win32FileSystemTest, IsDirectoryFoldsOnlyAsciiLetters) {
  ScopedTempDir root;
  WriteFile(root.Path("Lib/Sub/file.mod"), "");
  MakeDirectories(root.Path("Gr\u00F6\u00DFe"));
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Lib", true},
      {"LIB\\sub", true},
      {"lib/sub/file.mod", false},
      {"missing", false},
      {"Gr\u00F6\u00DFe", true},
      {"GR\u00D6\u00DFE", false},  // Windows itself would say yes
  };
  Win32FileSystem fs;
  for (const auto& [path, directory] : cases) {
    EXPECT_EQ(fs.IsDirectory(root.Path(path)), directory) << path;
  }
}

// What `path` holds, read through a fresh Win32FileSystem.
std::string FreshContents(const std::string& path) {
  // A new object has kept nothing from an earlier search or write, so the answer comes from the
  // disk.
  Win32FileSystem fs;
  return Contents(fs, path);
}

// fs.WriteOutputs of `outputs`; "ok", or the failed output's index and the
// error.
std::string Write(Win32FileSystem& fs, const std::vector<Output>& outputs) {
  // No test here has that many outputs, so a 99 in the result shows that WriteOutputs failed
  // without naming the output.
  std::size_t failed = 99;
  const int error = fs.WriteOutputs(outputs, &failed);
  return error == 0 ? "ok" : std::to_string(failed) + ": " + ErrorText(error);
}

TEST(Win32FileSystemTest, WriteOutputsWritesAllOrNothing) {
  ScopedTempDir root;
  MakeDirectories(root.Path("Out"));
  Win32FileSystem fs;
  const std::string order = root.Path("Out/Order.txt");
  ASSERT_EQ(Write(fs, {{order, "A\r\nP\r\n"}}), "ok");
  EXPECT_EQ(FreshContents(order), "A\r\nP\r\n");

  // The file found by another spelling is replaced and keeps its name; a
  // temporary name left by an earlier process of the same number is passed
  // over and left alone.
  const std::string stale = "Order.txt." + std::to_string(::GetCurrentProcessId()) + "-0.tmp";
  // WriteOutputs runs in this same process, so "-0.tmp" is the first name it would try; being
  // taken, it must be skipped.
  WriteFile(root.Path("Out/" + stale), "stale");
  ASSERT_EQ(Write(fs, {{root.Path("OUT/ORDER.TXT"), "P\r\n"}}), "ok");
  EXPECT_EQ(FreshContents(order), "P\r\n");
  EXPECT_EQ(Entries(root.Path("Out")), (std::set<std::string>{"Order.txt", stale}));
  // Removed so that the last check of Out can expect Order.txt alone.
  std::filesystem::remove(Wide(root.Path("Out/" + stale)));

  // A device is written in place.
  EXPECT_EQ(Write(fs, {{"NUL", "x"}}), "ok");

  // Each failure leaves what was there, and nothing else.
  const std::string rule = root.Path("Out/order.d");
  // The first output could be written, but the second has no directory. The index must be 1, and
  // order.d must not appear, as the listing of Out below confirms.
  EXPECT_EQ(Write(fs, {{rule, "rule"}, {root.Path("missing/order.txt"), "x"}}),
            "1: " + ErrorText(Win32Error(ERROR_PATH_NOT_FOUND)));
  EXPECT_EQ(Write(fs, {{rule, "rule"}, {root.Path("Out"), "x"}}), "1: " + ErrorText(EISDIR));
  // Sharing only reads, the handle keeps others from deleting or replacing the file, so the move
  // over it must fail.
  const HANDLE held = ::CreateFileW(Wide(order).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Only the index is compared; which error the system gives for the held file is left open.
  EXPECT_EQ(Write(fs, {{order, "x"}}).substr(0, 3), "0: ");
  ::CloseHandle(held);
  EXPECT_EQ(Entries(root.path()), std::set<std::string>{"Out"});
  EXPECT_EQ(Entries(root.Path("Out")), std::set<std::string>{"Order.txt"});
  EXPECT_EQ(FreshContents(order), "P\r\n");
}

TEST(Win32FileSystemTest, IdentifyFileTellsFilesApartByWhatTheyAre) {
  ScopedTempDir root;
  WriteFile(root.Path("sub/P.MOD"), "x");
  WriteFile(root.Path("other"), "x");
  // Not every volume has hard links, so the check that needs one runs only when it could be made.
  const bool linked = ::CreateHardLinkW(Wide(root.Path("hard")).c_str(),
                                        Wide(root.Path("sub/P.MOD")).c_str(), nullptr) != 0;
  Win32FileSystem fs;
  const auto id = [&](const std::string& path) {
    FileId result;
    EXPECT_TRUE(fs.IdentifyFile(root.Path(path), &result)) << path;
    return result;
  };
  const FileId source = id("sub/P.MOD");
  EXPECT_TRUE(source.exists());
  EXPECT_EQ(id("SUB\\..\\sub\\p.mod"), source);
  if (linked) {
    EXPECT_EQ(id("hard"), source);
  }
  EXPECT_NE(id("other"), source);
  // A file not there is known by its name within its directory: "sub/new" and "SUB\new" are one,
  // while "new" in the root is another.
  const FileId absent = id("sub/new");
  EXPECT_FALSE(absent.exists());
  EXPECT_EQ(id("SUB\\new"), absent);
  EXPECT_NE(id("new"), absent);
  FileId none;
  // With its directory missing as well, a path has no identity at all.
  EXPECT_FALSE(fs.IdentifyFile(root.Path("missing/x"), &none));
}

TEST(Win32FileSystemTest, DependencyPathNamesWhatIsThereWithSlashes) {
  ScopedTempDir root;
  WriteFile(root.Path("top/prog/P.MOD"), "x");
  WriteFile(root.Path("top/lib/A.MOD"), "x");
  // Unlike Resolve, ".." is worked out here, and components that are not there are dropped:
  // "prog\..\missing" leaves the current directory, ".". The last row counts on there being no
  // C:\M2.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"prog\\P.MOD", "prog/P.MOD"},
      {".\\prog\\..\\lib\\A.MOD", "lib/A.MOD"},
      {"prog\\..\\missing", "."},
      {"C:\\M2\\LIB\\missing\\x", "C:/"},
  };
  ScopedChdir inTop(root.Path("top"));
  Win32FileSystem fs;
  for (const auto& [path, expected] : cases) EXPECT_EQ(fs.DependencyPath(path), expected) << path;
}

TEST(Win32FileSystemTest, ListsEachDirectoryOnce) {
  test::ExpectEachDirectoryListedOnce<Win32FileSystem>();
}

TEST(Win32FileSystemTest, SearchesDirectoriesInTurn) {
  test::ExpectDirectoriesSearchedInTurn<Win32FileSystem>();
}

TEST(Win32FileSystemTest, SymbolicLinksLeadWhereTheSystemLeads) {
  ScopedTempDir root;
  WriteFile(root.Path("real.mod"), "MODULE real;");
  WriteFile(root.Path("lib/inner.mod"), "MODULE inner;");
  // A relative target is looked up from the link's own directory, so "real.mod" and "lib" mean
  // those in root. A link to a directory needs SYMBOLIC_LINK_FLAG_DIRECTORY.
  const auto link = [&](const char* name, const char* target, DWORD flags) {
    return ::CreateSymbolicLinkW(Wide(root.Path(name)).c_str(), Wide(target).c_str(),
                                 flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
  };
  // Wine's CreateSymbolicLinkW says it made the link, and makes none.
  if (!link("file.mod", "real.mod", 0) ||
      ::GetFileAttributesW(Wide(root.Path("file.mod")).c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic links here: Windows makes them only in Developer Mode or with "
                    "a privilege, Wine not at all";
  }
  ASSERT_TRUE(link("dir.mod", "lib", SYMBOLIC_LINK_FLAG_DIRECTORY));
  ASSERT_TRUE(link("dangling.mod", "absent.mod", 0));
  ASSERT_TRUE(link("linked", "lib", SYMBOLIC_LINK_FLAG_DIRECTORY));

  Win32FileSystem fs;
  EXPECT_EQ(Search(fs, root, ".", "FILE.MOD"), "file.mod");
  EXPECT_EQ(Search(fs, root, ".", "dir.mod"), "-");
  EXPECT_EQ(Search(fs, root, ".", "dangling.mod"), "-");
  // The path found goes by the link's name, not by that of its target, lib.
  EXPECT_EQ(Search(fs, root, "LINKED", "Inner.MOD"), "linked\\inner.mod");
  EXPECT_EQ(Contents(fs, root.Path("file.mod")), "MODULE real;");
}

}  // namespace
}  // namespace m2order
