// SPDX-License-Identifier: Apache-2.0
#include "os/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "os/byte_source.h"
#include "os/error.h"
#include "tests/file_system_checks.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

using test::Contents;
using test::MakeDirectories;
using test::Open;
using test::ReadAll;
using test::ScopedTempDir;
using test::Search;
using test::WriteFile;

// Makes `directory` the current directory until the object goes away.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& directory) {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) != nullptr) old_ = buffer;
    EXPECT_EQ(::chdir(directory.c_str()), 0);
  }
  ~ScopedChdir() { EXPECT_EQ(::chdir(old_.c_str()), 0); }
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::string old_;
};

// Leaves the process no descriptor to open until the object goes away.
class NoFreeDescriptor {
 public:
  NoFreeDescriptor() {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0);
    const int lowestFree = ::dup(0);
    EXPECT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~NoFreeDescriptor() { EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &saved_), 0); }
  NoFreeDescriptor(const NoFreeDescriptor&) = delete;
  NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;

 private:
  rlimit saved_;
};

TEST(PosixFileSystemTest, SearchIgnoresLetterCaseAndTakesBothSeparators) {
  test::ExpectSearches<PosixFileSystem>({
      {{"src/Foo.mod"}, "src", "Foo.MOD", "src/Foo.mod"},
      {{"src/foo.mod"}, "src", "Foo.MOD", "src/foo.mod"},
      {{"src/FOO.MOD"}, "src", "Foo.MOD", "src/FOO.MOD"},
      {{"src/FOO.MOD", "src/Foo.MOD"}, "src", "Foo.MOD", "src/Foo.MOD"},
      {{"src/foo.mod", "src/FOO.MOD", "src/Foo.mod"}, "src", "fOO.mod", "src/FOO.MOD"},
      {{"sub/Dir/X.MOD"}, "SUB\\dir", "x.mod", "sub/Dir/X.MOD"},
      {{"sub/Dir/X.MOD"}, "src\\..\\Sub\\.\\\\DIR\\", "X.mod", "src/../sub/Dir/X.MOD"},
      {{"sub/Dir/X.MOD"}, ".", "sub\\dir\\x.MOD", "sub/Dir/X.MOD"},
      // Only the first directory of those equal but for case is looked in.
      {{"SUB/Other.mod", "sub/A.mod"}, "Sub", "A.mod", "-"},
      // Bytes other than the ASCII letters compare exactly.
      {{"src/\xc4.MOD"}, "src", "\xe4.MOD", "-"},
      {{"src/{x}.mod"}, "src", "[X].mod", "-"},
      {{"src/`.mod"}, "src", "@.MOD", "-"},
      {{"src/Foo.mod"}, "src", "Bar.mod", "-"},
      {{"src/Foo.mod"}, "nowhere", "Foo.mod", "-"},
  });
}

// Makes root/target.mod the kind of entry `kind` names, next to a regular
// file real.mod. Returns false when a system call fails.
bool MakeTarget(const ScopedTempDir& root, std::string_view kind) {
  const std::string target = root.Path("target.mod");
  WriteFile(root.Path("real.mod"), "MODULE real; END real.\n");
  if (kind == "dir+folded") WriteFile(root.Path("Target.mod"), "x");
  if (kind == "dir" || kind == "dir+folded") MakeDirectories(target);
  if (kind == "fifo") return ::mkfifo(target.c_str(), 0600) == 0;
  if (kind == "broken") return ::symlink("absent.mod", target.c_str()) == 0;
  if (kind == "loop") return ::symlink("target.mod", target.c_str()) == 0;
  if (kind == "link") return ::symlink("real.mod", target.c_str()) == 0;
  if (kind == "dirlink") return ::symlink(".", target.c_str()) == 0;
  return true;
}

TEST(PosixFileSystemTest, OnlyRegularFilesAreFound) {
  struct Case {
    const char* name;
    std::string setUp;  // what "target.mod" is
    std::string fileName;
    bool found;
  };
  const std::vector<Case> cases = {
      {"missing", "", "Target.MOD", false},
      {"directory", "dir", "Target.MOD", false},
      {"fifo", "fifo", "Target.MOD", false},
      {"broken link", "broken", "Target.MOD", false},
      {"link loop", "loop", "Target.MOD", false},
      {"link to a file", "link", "Target.MOD", true},
      {"link to a directory", "dirlink", "Target.MOD", false},
      // The exact name is taken even when it is no file and a folded one is.
      {"exact directory before folded file", "dir+folded", "target.mod", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir root;
    const std::string target = root.Path("target.mod");
    ASSERT_TRUE(MakeTarget(root, c.setUp));

    PosixFileSystem fs;
    EXPECT_EQ(Search(fs, root, ".", c.fileName), c.found ? "target.mod" : "-");
    EXPECT_EQ(Contents(fs, target), c.found ? "MODULE real; END real.\n" : "<none>");
  }
}

TEST(PosixFileSystemTest, FoundPathOpensTheFile) {
  ScopedTempDir root;
  WriteFile(root.Path("Lib/Strings.DEF"), "DEFINITION MODULE Strings;\n");
  PosixFileSystem fs;

  std::string path;
  FileError error;
  ASSERT_TRUE(fs.SearchDirectory(root.path() + "\\lib", "strings.def", &path, &error));
  EXPECT_EQ(path, root.Path("Lib/Strings.DEF"));
  EXPECT_EQ(Contents(fs, path), "DEFINITION MODULE Strings;\n");
}

TEST(PosixFileSystemTest, OpenFileTellsAbsenceFromFailure) {
  ScopedTempDir root;
  WriteFile(root.Path("file.mod"), "x");
  MakeDirectories(root.Path("dir.mod"));
  ASSERT_EQ(::mkfifo(root.Path("fifo.mod").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("loop.mod", root.Path("loop.mod").c_str()), 0);
  struct Case {
    std::string path;
    int error;  // 0: nothing there to open
  };
  const Case cases[] = {
      {"missing.mod", 0}, {"dir.mod", 0},       {"fifo.mod", 0},
      {"file.mod/x", 0},  {"missing/x.mod", 0}, {"loop.mod", 0},
  };
  PosixFileSystem fs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileError error{-1, ""};
    EXPECT_EQ(fs.OpenFile(root.Path(c.path), &error), nullptr);
    EXPECT_EQ(error.code, c.error);
  }

  // A file that is there but cannot be opened: here, for want of a free
  // descriptor.
  ASSERT_NE(Open(fs, root.Path("file.mod")), nullptr);
  FileError error;
  bool opened;
  {
    NoFreeDescriptor limit;
    opened = fs.OpenFile(root.Path("file.mod"), &error) != nullptr;
  }
  EXPECT_FALSE(opened);
  EXPECT_EQ(error.code, EMFILE);
  EXPECT_EQ(error.path, root.Path("file.mod"));
}

TEST(PosixFileSystemTest, DirectoryThatCannotBeListedFailsWhereANameIsNotThereExactly) {
  ScopedTempDir root;
  WriteFile(root.Path("src/Foo.MOD"), "x");
  PosixFileSystem posix;
  FileSystem& fs = posix;
  struct Result {
    bool found;
    FileError error;
  };
  auto search = [&](std::string_view fileName) {
    Result result{false, {}};
    std::string path;
    result.found = fs.SearchDirectory(root.Path("src"), fileName, &path, &result.error);
    return result;
  };
  Result exact;
  Result folded;
  Result missing;
  FileError openError;
  // UndefinedBehaviorSanitizer needs a descriptor the first time it checks
  // a call on an object of a type, as the interface or as a base: a search
  // by another object beforehand, made as the ones below are, through the
  // interface, gives it one.
  PosixFileSystem other;
  ASSERT_EQ(Search(other, root, ".", "src"), "-");
  {
    // The directories on the way cannot be listed either: their names are
    // taken as written.
    NoFreeDescriptor limit;
    exact = search("Foo.MOD");
    folded = search("foo.mod");
    missing = search("Bar.MOD");
    fs.OpenFile(root.Path("src/FOO.MOD"), &openError);
  }
  EXPECT_TRUE(exact.found);
  EXPECT_EQ(exact.error.code, 0);
  for (const Result& failed : {folded, missing}) {
    EXPECT_FALSE(failed.found);
    EXPECT_EQ(failed.error.code, EMFILE);
    EXPECT_EQ(failed.error.path, root.Path("src"));
  }
  EXPECT_EQ(openError.code, EMFILE);
  EXPECT_EQ(openError.path, root.Path("src"));
  // The failure is kept for the run, as a listing would be.
  EXPECT_EQ(search("foo.mod").error.code, EMFILE);
  // A directory that is not there is no failure.
  PosixFileSystem fresh;
  std::string path;
  FileError error;
  EXPECT_FALSE(fresh.SearchDirectory(root.Path("nowhere"), "Foo.MOD", &path, &error));
  EXPECT_EQ(error.code, 0);
}

// Writes A.MOD in `root`, has `fs` list it as a regular file and removes
// it, so that what takes its place comes after the listing. Returns its path.
std::string ListedThenRemoved(PosixFileSystem& fs, const ScopedTempDir& root) {
  const std::string path = root.Path("A.MOD");
  WriteFile(path, "MODULE A; END A.\n");
  EXPECT_EQ(Search(fs, root, ".", "a.mod"), "A.MOD");
  EXPECT_EQ(::unlink(path.c_str()), 0);
  return path;
}

TEST(PosixFileSystemTest, WhatWasSwappedSinceItWasListedIsToldNotRead) {
  // Each file is listed as a regular file, then swapped for something else
  // before it is opened: the first read, which fails or gives nothing,
  // tells.
  struct Case {
    const char* label;
    const char* link;  // what a link swapped in leads to; a FIFO when null
  };
  const Case cases[] = {
      {"a directory", "."},
      {"a FIFO with no writer", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir root;
    PosixFileSystem fs;
    const std::string path = ListedThenRemoved(fs, root);
    ASSERT_EQ(c.link ? ::symlink(c.link, path.c_str()) : ::mkfifo(path.c_str(), 0600), 0);
    FileError error{-1, ""};
    const std::unique_ptr<ByteSource> source = fs.OpenFile(path, &error);
    ASSERT_NE(source, nullptr);
    char buffer[4096];
    int reason = 0;
    EXPECT_EQ(source->Read(buffer, sizeof buffer, &reason), -1);
    EXPECT_EQ(reason, kNoLongerAFile);
  }
}

TEST(PosixFileSystemTest, WhatWasSwappedIsNeverReadTwice) {
  // Swapped in after the listing, what gives bytes is read once, and then
  // told: a device that fills every read, and a FIFO that hands out a
  // little at a time.
  struct Case {
    const char* label;
    bool fifo;  // else a link to /dev/zero
  };
  const Case cases[] = {{"a device that never ends", false}, {"a FIFO that never ends", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir root;
    PosixFileSystem fs;
    const std::string path = ListedThenRemoved(fs, root);
    int writer = -1;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      // The test holds the FIFO open for writing, so that it never ends.
      writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
      ASSERT_GE(writer, 0);
      ASSERT_EQ(::write(writer, "(* ", 3), 3);
    } else {
      ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
    }
    FileError error;
    const std::unique_ptr<ByteSource> source = fs.OpenFile(path, &error);
    ASSERT_NE(source, nullptr);
    char buffer[4096];
    int reason = 0;
    EXPECT_EQ(source->Read(buffer, sizeof buffer, &reason), c.fifo ? 3 : 4096);
    if (c.fifo) {
      ASSERT_EQ(::write(writer, "(* ", 3), 3);
    }
    EXPECT_EQ(source->Read(buffer, sizeof buffer, &reason), -1);
    EXPECT_EQ(reason, kNoLongerAFile);
    if (c.fifo) ::close(writer);
  }
}

TEST(PosixFileSystemTest, SourcesOpenAtOnceReadApart) {
  ScopedTempDir root;
  PosixFileSystem fs;
  test::ExpectSourcesOpenAtOnceReadApart(fs, root);
}

TEST(PosixFileSystemTest, OpenFileReadsWholeRegularFilesOnly) {
  ScopedTempDir root;
  PosixFileSystem fs;
  test::ExpectBigFileReadWhole(fs, root);
  EXPECT_EQ(Open(fs, root.Path("Big")), nullptr);
  EXPECT_EQ(Open(fs, root.Path("big/missing.mod")), nullptr);
}

TEST(PosixFileSystemTest, ResolvesRelativeAndAbsolutePaths) {
  ScopedTempDir root;
  WriteFile(root.Path("Alpha/beta/Gamma.mod"), "MODULE Gamma; END Gamma.\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "."},
      {".", "."},
      {".\\.\\/", "."},
      {"..", ".."},
      {"ALPHA", "Alpha"},
      {"./alpha\\BETA//gamma.MOD", "Alpha/beta/Gamma.mod"},
      {"alpha/../ALPHA", "Alpha/../Alpha"},
      {"alpha/Missing/GAMMA.MOD", "Alpha/Missing/GAMMA.MOD"},
      {"\\\\", "/"},
      {root.path() + "\\ALPHA/Beta", root.Path("Alpha/beta")},
  };
  ScopedChdir inRoot(root.path());
  PosixFileSystem fs;
  for (const auto& [path, expected] : cases) EXPECT_EQ(fs.Resolve(path), expected) << path;

  std::string found;
  FileError error;
  ASSERT_TRUE(fs.SearchDirectory("ALPHA\\Beta", "GAMMA.MOD", &found, &error));
  EXPECT_EQ(found, "Alpha/beta/Gamma.mod");
  EXPECT_EQ(Contents(fs, found), "MODULE Gamma; END Gamma.\n");
}

TEST(PosixFileSystemTest, DependencyPathNamesWhatIsThereAsNinjaReadsIt) {
  ScopedTempDir root;
  WriteFile(root.Path("top/prog/P.MOD"), "x");
  WriteFile(root.Path("top/lib/A.MOD"), "x");
  WriteFile(root.Path("elsewhere/inner/B.MOD"), "x");
  ASSERT_EQ(::symlink("../elsewhere/inner", root.Path("top/linked").c_str()), 0);
  ASSERT_EQ(::symlink("lib/A.MOD", root.Path("top/A-link.MOD").c_str()), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"prog/P.MOD", "prog/P.MOD"},
      {"./prog//./P.MOD", "prog/P.MOD"},
      {"prog/../lib/A.MOD", "lib/A.MOD"},
      {"A-link.MOD", "A-link.MOD"},
      {"..", ".."},
      {"../top/prog/../lib", "../top/lib"},
      // Not there: the nearest directory above that is.
      {"prog/../missing", "."},
      {"lib/missing/deeper/X.MOD", "lib"},
      {"C:/M2/LIB", "."},
      {"prog/P.MOD/x", "prog/P.MOD"},
      {"prog/P.MOD/..", "prog/P.MOD"},
      // ".." after a link leads on from where the link leads.
      {"linked/B.MOD", "linked/B.MOD"},
      {"linked/../inner/B.MOD", root.Path("elsewhere/inner/B.MOD")},
      {root.Path("top/prog/../lib"), root.Path("top/lib")},
      {"/..//", "/"},
  };
  ScopedChdir inTop(root.Path("top"));
  PosixFileSystem fs;
  for (const auto& [path, expected] : cases) EXPECT_EQ(fs.DependencyPath(path), expected) << path;
}

TEST(PosixFileSystemTest, ListsEachDirectoryOnce) {
  test::ExpectEachDirectoryListedOnce<PosixFileSystem>();
}

TEST(PosixFileSystemTest, SearchesDirectoriesInTurn) {
  test::ExpectDirectoriesSearchedInTurn<PosixFileSystem>();
}

TEST(PosixFileSystemTest, DirectoryThatCannotBeListedStopsASearchOfDirectories) {
  ScopedTempDir root;
  WriteFile(root.Path("src/Foo.MOD"), "x");
  WriteFile(root.Path("lib/foo.mod"), "x");
  const DirectoryList list({root.Path("src"), root.Path("lib")});
  PosixFileSystem fs;
  std::string path;
  FileError error;
  // A search by another object first, for UndefinedBehaviorSanitizer's
  // sake, as above.
  PosixFileSystem other;
  ASSERT_TRUE(other.SearchDirectories(list, "foo.mod", 4096, &path, &error).found);
  DirectoriesSearched searched;
  {
    // lib holds foo.mod as written, found without a listing; src would
    // need one to tell that it holds it in other letter case.
    NoFreeDescriptor limit;
    searched = fs.SearchDirectories(list, "foo.mod", 4096, &path, &error);
  }
  EXPECT_FALSE(searched.found);
  EXPECT_EQ(searched.asked, 1u);
  EXPECT_EQ(error.code, EMFILE);
  EXPECT_EQ(error.path, root.Path("src"));
}

TEST(PosixFileSystemTest, RepeatedLookUpsAnswerAsAFreshObjectDoes) {
  // One object keeps what it learnt from earlier look-ups; its answers must
  // not depend on that.
  ScopedTempDir root;
  for (const char* file : {"src/Foo.mod", "src/foo.MOD", "src/BAR.MOD", "Lib/Sub/X.MOD"}) {
    WriteFile(root.Path(file), file);
  }
  MakeDirectories(root.Path("src/D.MOD"));
  ASSERT_EQ(::symlink("Foo.mod", root.Path("src/L.MOD").c_str()), 0);
  struct Case {
    std::string directory, fileName;
    std::string found;  // the path found, "-" for none
  };
  const Case cases[] = {
      {"src", "foo.mod", "src/Foo.mod"},
      {"SRC", "FOO.MOD", "src/Foo.mod"},
      {"./src", "Foo.mod", "src/Foo.mod"},
      {"src/", "bar.mod", "src/BAR.MOD"},
      {"src\\.", "BAR.MOD", "src/BAR.MOD"},
      {"src", "missing.mod", "-"},
      {"src", "d.mod", "-"},
      {"src", "l.mod", "src/L.MOD"},
      {"lib", "sub\\x.mod", "Lib/Sub/X.MOD"},
      {"lib/sub/..", "Sub/X.MOD", "Lib/Sub/../Sub/X.MOD"},
      {"lib\\SUB", "x.mod", "Lib/Sub/X.MOD"},
      {"src", ".", "-"},
      {"src", "..", "-"},
      {"src", "", "-"},
      {"nowhere", "foo.mod", "-"},
  };
  ScopedChdir inRoot(root.path());
  PosixFileSystem warm;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.directory + " + " + c.fileName);
      PosixFileSystem fresh;
      FileError error;
      std::string warmPath = "-";
      std::string freshPath = "-";
      fresh.SearchDirectory(c.directory, c.fileName, &freshPath, &error);
      warm.SearchDirectory(c.directory, c.fileName, &warmPath, &error);
      EXPECT_EQ(freshPath, c.found);
      EXPECT_EQ(warmPath, c.found);
      if (c.found == "-") continue;
      EXPECT_EQ(warm.Resolve(c.directory + "/" + c.fileName), c.found);
      EXPECT_EQ(ReadAll(*Open(warm, warmPath)), ReadAll(*Open(fresh, freshPath)));
    }
  }
}

}  // namespace
}  // namespace m2order
