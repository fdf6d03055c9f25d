// SPDX-License-Identifier: Apache-2.0
// Helpers for the tests of the system's own file systems (PosixFileSystem,
// Win32FileSystem) in real temporary directories, and the checks that hold
// alike for both.
#ifndef M2ORDER_TESTS_FILE_SYSTEM_CHECKS_H_
#define M2ORDER_TESTS_FILE_SYSTEM_CHECKS_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/byte_source.h"
#include "os/error.h"
#include "os/file_system.h"
#include "tests/test_support.h"

namespace m2order::test {

// Everything `source` delivers, read in chunks of at most `chunk` bytes. A
// read error fails the test and ends the input.
inline std::string ReadAll(ByteSource& source, std::size_t chunk = 4096) {
  std::string all;
  std::vector<char> buffer(chunk);
  int error = 0;
  for (;;) {
    const long n = source.Read(buffer.data(), buffer.size(), &error);
    EXPECT_GE(n, 0) << ErrorText(error);
    if (n <= 0) return all;
    all.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

// OpenFile's answer, without its error.
inline std::unique_ptr<ByteSource> Open(FileSystem& fs, std::string_view path) {
  FileError error;
  return fs.OpenFile(path, &error);
}

// Everything the file at `path` holds, read through `fs`; "<none>" when `fs`
// cannot open it.
inline std::string Contents(FileSystem& fs, std::string_view path) {
  const std::unique_ptr<ByteSource> file = Open(fs, path);
  return file == nullptr ? "<none>" : ReadAll(*file);
}

// The path SearchDirectory finds for `fileName` in root/`directory`,
// relative to `root`; "-" when it finds nothing.
inline std::string Search(FileSystem& fs, const ScopedTempDir& root, std::string_view directory,
                          std::string_view fileName) {
  std::string found;
  FileError error;
  if (!fs.SearchDirectory(root.Path(directory), fileName, &found, &error)) {
    return error.code == 0 ? "-" : "failed: " + ErrorText(error.code);
  }
#ifdef _WIN32
  // Windows writes every name of the path as the directory lists it, the
  // temporary directory's own too.
  const std::string prefix = fs.Resolve(root.path()) + "\\";
#else
  const std::string prefix = root.path() + "/";
#endif
  if (found.compare(0, prefix.size(), prefix) != 0) return "outside: " + found;
  return found.substr(prefix.size());
}

// One search in a fresh temporary directory that holds a directory "src"
// and `files`, each file holding its own name.
struct SearchCase {
  std::vector<std::string> files;
  std::string directory;
  std::string fileName;
  std::string expected;  // as Search answers
};

template <typename NativeFileSystem>
void ExpectSearches(const std::vector<SearchCase>& cases) {
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.directory + " + " + c.fileName);
    ScopedTempDir root;
    MakeDirectories(root.Path("src"));
    for (const std::string& file : c.files) WriteFile(root.Path(file), file);
    NativeFileSystem fs;
    EXPECT_EQ(Search(fs, root, c.directory, c.fileName), c.expected);
  }
}

// An object lists each directory once: entries made after its first look
// stay unseen by it, and a fresh object sees them.
template <typename NativeFileSystem>
void ExpectEachDirectoryListedOnce() {
  ScopedTempDir root;
  WriteFile(root.Path("src/A.mod"), "");
  NativeFileSystem fs;
  ASSERT_EQ(Search(fs, root, "src", "a.mod"), NativePath("src/A.mod"));

  WriteFile(root.Path("src/B.MOD"), "");
  EXPECT_EQ(Search(fs, root, "src", "b.mod"), "-");
  NativeFileSystem fresh;
  EXPECT_EQ(Search(fresh, root, "src", "b.mod"), NativePath("src/B.MOD"));
}

// SearchDirectories over lists of directories of a temporary directory:
// the order, letter case, the limit, names of more than one component, and
// the same answers from an object that searched other lists before, as
// from a fresh one.
template <typename NativeFileSystem>
void ExpectDirectoriesSearchedInTurn() {
  ScopedTempDir root;
  for (const char* file : {"a/Foo.MOD", "b/foo.mod", "b/Bar.MOD", "c/BAR.MOD", "dd/Baz.MOD",
                           "d/Baz.MOD", "long-directory-name/Baz.MOD", "sub/x/Q.MOD"}) {
    WriteFile(root.Path(file), file);
  }
  struct Case {
    std::vector<std::string> directories;  // under the root
    std::string fileName;
    std::size_t limitPastRoot;  // the limit, less the root's size; 0 for none
    std::string expected;       // the path found under the root, or "-"; then the directories asked
  };
  const std::vector<Case> cases = {
      {{"a", "b"}, "Foo.MOD", 0, "a/Foo.MOD 1"},
      {{"a", "b"}, "Bar.MOD", 0, "b/Bar.MOD 2"},
      {{"a", "c"}, "bar.mod", 0, "c/BAR.MOD 2"},
      {{"b", "a"}, "FOO.MOD", 0, "b/foo.mod 1"},
      {{"a", "b"}, "Missing.MOD", 0, "- 2"},
      {{}, "Foo.MOD", 0, "- 0"},
      {{"long-directory-name", "d"}, "Baz.MOD", 0, "long-directory-name/Baz.MOD 1"},
      // The directory's path is as long as the limit: skipped, and asked.
      {{"long-directory-name", "d"}, "Baz.MOD", 20, "d/Baz.MOD 2"},
      // The path found in dd is as long as the limit: passed over.
      {{"dd", "d"}, "Baz.MOD", 11, "d/Baz.MOD 2"},
      {{"dd", "d"}, "Baz.MOD", 12, "dd/Baz.MOD 1"},
      {{"a", "sub"}, "X/q.mod", 0, "sub/x/Q.MOD 2"},
      {{"nowhere", "sub/x/Q.MOD", "b"}, "Foo.MOD", 0, "b/foo.mod 3"},
  };
  std::vector<DirectoryList> lists;
  for (const Case& c : cases) {
    std::vector<std::string> directories;
    for (const std::string& directory : c.directories) directories.push_back(root.Path(directory));
    lists.emplace_back(std::move(directories));
  }
#ifdef _WIN32
  const std::string prefix = NativeFileSystem().Resolve(root.path()) + "\\";
#else
  const std::string prefix = root.path() + "/";
#endif
  const auto search = [&](FileSystem& fs, const Case& c, const DirectoryList& list) {
    const std::size_t limit = c.limitPastRoot == 0 ? 4096 : prefix.size() - 1 + c.limitPastRoot;
    std::string path;
    FileError error;
    const DirectoriesSearched searched =
        fs.SearchDirectories(list, c.fileName, limit, &path, &error);
    std::string found = "-";
    if (error.code != 0) found = "failed: " + ErrorText(error.code);
    if (searched.found) {
      found = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size())
                                                          : "outside: " + path;
    }
    return found + " " + std::to_string(searched.asked);
  };
  NativeFileSystem warm;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(testing::PrintToString(c.directories) + " + " + c.fileName);
      const std::string found = c.expected.substr(0, c.expected.find(' '));
      const std::string expected =
          found == "-" ? c.expected : NativePath(found) + c.expected.substr(found.size());
      NativeFileSystem fresh;
      EXPECT_EQ(search(fresh, c, lists[i]), expected);
      EXPECT_EQ(search(warm, c, lists[i]), expected);
    }
  }
}

// Writes a file of 100 KiB to root/Big/Big.MOD and expects `fs` to open it
// by a spelling in other letter case and with "\", to read it whole in
// large chunks, and then to read it as ended.
inline void ExpectBigFileReadWhole(FileSystem& fs, const ScopedTempDir& root) {
  std::string big;
  for (int i = 0; big.size() < 100 * 1024; ++i) big += "line " + std::to_string(i) + "\r\n";
  WriteFile(root.Path("Big/Big.MOD"), big);

  const std::unique_ptr<ByteSource> file = Open(fs, root.Path("big\\big.mod"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(*file, 8192), big);
  char byte;
  int error = 0;
  EXPECT_EQ(file->Read(&byte, 1, &error), 0);
}

// Sources opened while others are open, and opened again after one is
// closed, each read in turn: every one reads its own file. Files are
// mostly opened one at a time, and a source's room is kept for the next.
inline void ExpectSourcesOpenAtOnceReadApart(FileSystem& fs, const ScopedTempDir& root) {
  const auto text = [](char letter) { return std::string(5000, letter) + "\n"; };
  for (const char letter : {'A', 'B', 'C'}) {
    WriteFile(root.Path(std::string(1, letter) + ".MOD"), text(letter));
  }
  std::unique_ptr<ByteSource> a = Open(fs, root.Path("A.MOD"));
  std::unique_ptr<ByteSource> b = Open(fs, root.Path("B.MOD"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  char first[10];
  int error = 0;
  ASSERT_EQ(b->Read(first, sizeof first, &error), 10);
  EXPECT_EQ(ReadAll(*a, 1000), text('A'));
  a.reset();
  const std::unique_ptr<ByteSource> c = Open(fs, root.Path("C.MOD"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ReadAll(*c, 1000), text('C'));
  EXPECT_EQ(std::string(first, sizeof first) + ReadAll(*b, 1000), text('B'));
  EXPECT_EQ(Contents(fs, root.Path("A.MOD")), text('A'));
}

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_FILE_SYSTEM_CHECKS_H_
