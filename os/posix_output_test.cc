// SPDX-License-Identifier: Apache-2.0
#include "os/posix_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "os/error.h"
#include "os/posix_file_system.h"
#include "tests/test_support.h"

namespace m2order {
namespace {

using test::Entries;
using test::MakeDirectories;
using test::ReadFile;
using test::ScopedTempDir;
using test::WriteFile;

// Runs WritePosixOutputs and IdentifyPosixFile on real files in scratch directories, then checks
// contents, permissions, links, times and the names left behind. Tests that loop over kBothKinds
// start each round in a new directory, so both kinds of temporary must give the same visible
// result. Write folds an outcome into one string, so a single comparison covers success, the
// failed index and the reason. The last test forks a child and kills it by signal while its write
// is held up.
constexpr Temporaries kBothKinds[] = {Temporaries::kUnnamedWherePossible, Temporaries::kNamed};

const char* Name(Temporaries temporaries) {
  return temporaries == Temporaries::kNamed ? "named temporaries" : "unnamed temporaries";
}

// WritePosixOutputs of `outputs`; "ok", or the failed output's index and
// the reason.
std::string Write(const std::vector<Output>& outputs, Temporaries temporaries) {
  // No test has this many outputs, so a failure that set no index would show up as "99: ...".
  std::size_t failed = 99;
  const int error = WritePosixOutputs(outputs, temporaries, &failed);
  return error == 0 ? "ok" : std::to_string(failed) + ": " + ErrorText(error);
}

// Uses lstat, so a link is reported as a link and not as what it leads to; 0 when there is nothing
// to ask about.
mode_t ModeOf(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// Empty when `path` is not a link or is not there, as the overload with an error code does not
// throw.
std::string LinkOf(const std::string& path) {
  std::error_code error;
  return std::filesystem::read_symlink(path, error).string();
}

TEST(WritePosixOutputsTest, ReplacesWholeFilesAndKeepsTheirPermissions) {
  for (const Temporaries temporaries : kBothKinds) {
    SCOPED_TRACE(Name(temporaries));
    ScopedTempDir dir;
    WriteFile(dir.Path("order.txt"), "old");
    ::chmod(dir.Path("order.txt").c_str(), 0604);
    // A reader that holds the old file keeps it whole: the new one is
    // another file, renamed over it.
    ASSERT_EQ(::link(dir.Path("order.txt").c_str(), dir.Path("held").c_str()), 0);
    EXPECT_EQ(Write({{dir.Path("order.txt"), "new"}, {dir.Path("new.txt"), "fresh"}}, temporaries),
              "ok");
    EXPECT_EQ(ReadFile(dir.Path("order.txt")), "new");
    EXPECT_EQ(ReadFile(dir.Path("held")), "old");
    EXPECT_EQ(ReadFile(dir.Path("new.txt")), "fresh");
    // 07777 drops the file type bits. 0604 is not what a usual umask gives a new file (022 gives
    // 0644), so finding it shows that the old file's mode was carried over.
    EXPECT_EQ(ModeOf(dir.Path("order.txt")) & 07777, 0604u);
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(dir.Path("new.txt")) & 07777, 0666u & ~mask);
    // Comparing the whole set of names also catches a temporary file left behind.
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"held", "new.txt", "order.txt"}));
  }
}

TEST(WritePosixOutputsTest, FollowsSymbolicLinks) {
  for (const Temporaries temporaries : kBothKinds) {
    SCOPED_TRACE(Name(temporaries));
    ScopedTempDir dir;
    WriteFile(dir.Path("real/order.txt"), "old");
    // Relative link texts are read from the directory that holds the link. "link to link" takes
    // two steps to real/order.txt.
    ASSERT_EQ(::symlink("real/order.txt", dir.Path("link").c_str()), 0);
    ASSERT_EQ(::symlink("link", dir.Path("link to link").c_str()), 0);
    ASSERT_EQ(::symlink("real/new.txt", dir.Path("dangling").c_str()), 0);
    EXPECT_EQ(
        Write({{dir.Path("link to link"), "new"}, {dir.Path("dangling"), "made"}}, temporaries),
        "ok");
    // Renaming over a link itself would have put a plain file there, and LinkOf would give an
    // empty string.
    EXPECT_EQ(LinkOf(dir.Path("link to link")), "link");
    EXPECT_EQ(LinkOf(dir.Path("link")), "real/order.txt");
    EXPECT_EQ(LinkOf(dir.Path("dangling")), "real/new.txt");
    EXPECT_EQ(ReadFile(dir.Path("real/order.txt")), "new");
    EXPECT_EQ(ReadFile(dir.Path("real/new.txt")), "made");
    EXPECT_EQ(Entries(dir.Path("real")), (std::set<std::string>{"new.txt", "order.txt"}));

    // A link that names itself can never be followed to an end.
    ASSERT_EQ(::symlink("loop", dir.Path("loop").c_str()), 0);
    EXPECT_EQ(Write({{dir.Path("loop"), "x"}}, temporaries), "0: " + ErrorText(ELOOP));
  }
}

TEST(WritePosixOutputsTest, WritesFifosAndDevicesInPlace) {
  ScopedTempDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // A reader is there, so that opening it to write does not wait.
  const int reader = ::open(dir.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string fifo = dir.Path("fifo");
  const std::string null = dir.Path("null");
  // Making a device node takes privileges the test may not have; without them only the FIFO is
  // checked.
  const bool device = ::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  std::vector<Output> outputs = {{fifo, "A\r\nP\r\n"}};
  if (device) outputs.push_back({null, "x"});
  EXPECT_EQ(Write(outputs, Temporaries::kUnnamedWherePossible), "ok");
  char buffer[16] = {};
  // The pipe holds the bytes until they are read, so the write could finish first in this same
  // thread. "A\r\nP\r\n" is 1 + 2 + 1 + 2 = 6 bytes, and the zeroed buffer ends the string after
  // them.
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer), "A\r\nP\r\n");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(ModeOf(dir.Path("fifo"))));
  if (device) {
    EXPECT_TRUE(S_ISCHR(ModeOf(dir.Path("null"))));
  }
  EXPECT_EQ(Entries(dir.path()).size(), device ? 2u : 1u);
}

TEST(WritePosixOutputsTest, FailureLeavesEveryFileAsItWas) {
  for (const Temporaries temporaries : kBothKinds) {
    SCOPED_TRACE(Name(temporaries));
    ScopedTempDir dir;
    WriteFile(dir.Path("order.d"), "old rule");
    MakeDirectories(dir.Path("folder"));
    // The good output comes first and the bad one second, so the failure (index 1) comes when the
    // first may already be prepared; order.d must still keep its old text.
    EXPECT_EQ(Write({{dir.Path("order.d"), "new rule"}, {dir.Path("missing/order.txt"), "x"}},
                    temporaries),
              "1: " + ErrorText(ENOENT));
    EXPECT_EQ(Write({{dir.Path("order.d"), "new rule"}, {dir.Path("folder"), "x"}}, temporaries),
              "1: " + ErrorText(EISDIR));
    EXPECT_EQ(Write({{dir.Path("order.d/x"), "x"}}, temporaries), "0: " + ErrorText(ENOTDIR));
    EXPECT_EQ(ReadFile(dir.Path("order.d")), "old rule");
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"folder", "order.d"}));
    EXPECT_EQ(Entries(dir.Path("folder")), std::set<std::string>{});
  }
}

std::int64_t ModificationTime(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return -1;
  // Widened to 64 bits before multiplying, so that nanoseconds since the epoch fit: 1 s and 5 ns
  // give 1000000005.
  return std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
}

TEST(WritePosixOutputsTest, LastOutputIsNotOlderThanTheDirectoriesItWentInto) {
  for (const Temporaries temporaries : kBothKinds) {
    SCOPED_TRACE(Name(temporaries));
    ScopedTempDir dir;
    WriteFile(dir.Path("order.txt"), "old");
    EXPECT_EQ(Write({{dir.Path("order.d"), "rule"}, {dir.Path("order.txt"), "new"}}, temporaries),
              "ok");
    // Putting a file in place changes its directory's time, which could leave the directory newer
    // than the last output. Equal times pass, as the clock may not tell the steps apart.
    EXPECT_GE(ModificationTime(dir.Path("order.txt")), ModificationTime(dir.path()));
    EXPECT_GE(ModificationTime(dir.Path("order.txt")), ModificationTime(dir.Path("order.d")));
  }
}

TEST(IdentifyPosixFileTest, TellsFilesApartByWhatTheyAre) {
  ScopedTempDir dir;
  WriteFile(dir.Path("sub/P.MOD"), "x");
  WriteFile(dir.Path("other"), "x");
  ASSERT_EQ(::link(dir.Path("sub/P.MOD").c_str(), dir.Path("hard").c_str()), 0);
  ASSERT_EQ(::symlink("sub/P.MOD", dir.Path("soft").c_str()), 0);
  ASSERT_EQ(::symlink("sub/new", dir.Path("dangling").c_str()), 0);
  const auto id = [&](const std::string& path) {
    FileId result;
    EXPECT_TRUE(IdentifyPosixFile(dir.Path(path), &result)) << path;
    return result;
  };
  const FileId source = id("sub/P.MOD");
  EXPECT_TRUE(source.exists());
  for (const char* same : {"sub/../sub/P.MOD", "sub//P.MOD", "hard", "soft"}) {
    EXPECT_EQ(id(same), source) << same;
  }
  // The contents are the same, so only the identity of the file can tell them apart.
  EXPECT_NE(id("other"), source);
  // Not there: the same name in the same directory, links followed.
  const FileId absent = id("sub/new");
  EXPECT_FALSE(absent.exists());
  EXPECT_EQ(id("sub/./new"), absent);
  EXPECT_EQ(id("dangling"), absent);
  // Letter case counts in the name of an absent file, and so does its directory, as the next check
  // shows.
  EXPECT_NE(id("sub/NEW"), absent);
  EXPECT_NE(id("new"), absent);
  FileId none;
  // With no directory to place the name in, there is nothing to identify it by.
  EXPECT_FALSE(IdentifyPosixFile(dir.Path("missing/x"), &none));
}

// An interrupted write leaves no temporary file: the first output is
// written, and the second, a FIFO with no reader, holds the process up in
// its open, when the signal comes.
TEST(WritePosixOutputsTest, InterruptedWriteLeavesNoTemporaryFile) {
  struct Case {
    Temporaries temporaries;
    int signal;
  };
  // SIGKILL cannot be caught, so no clean-up can run; it is paired only with unnamed temporaries,
  // which vanish with the process.
  const Case cases[] = {
      {Temporaries::kNamed, SIGINT},
      {Temporaries::kNamed, SIGTERM},
      {Temporaries::kNamed, SIGHUP},
      {Temporaries::kUnnamedWherePossible, SIGINT},
      {Temporaries::kUnnamedWherePossible, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.temporaries)) + ", " + ::strsignal(c.signal));
    ScopedTempDir dir;
    WriteFile(dir.Path("order.d"), "old rule");
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    if (c.signal == SIGKILL) {
      // Asks whether this file system can make unnamed files at all. The skip leaves the whole
      // test, but this case is the last, so the others have run.
      const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
      if (probe < 0) GTEST_SKIP() << "no unnamed temporary files here";
      ::close(probe);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A child inherits ignored signals, as under nohup, and would then outlive the signal sent
      // to it.
      for (const int signal : {SIGHUP, SIGINT, SIGTERM}) ::signal(signal, SIG_DFL);
      const std::string rule = dir.Path("order.d");
      const std::string fifo = dir.Path("fifo");
      std::size_t failed = 0;
      // Blocks when it opens the FIFO, which nobody reads. Should it return, the child exits with
      // 0 and the check for death by signal fails.
      WritePosixOutputs(std::vector<Output>{{rule, "new rule"}, {fifo, "A\r\n"}}, c.temporaries,
                        &failed);
      ::_exit(0);
    }
    // A signal sent before the child has made its new file would test nothing.
    ASSERT_TRUE(test::WaitForNewFileIn(child, dir.path(), {"fifo", "order.d"}));
    ::kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die of the very signal sent; catching it and exiting normally would not pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"fifo", "order.d"}));
    EXPECT_EQ(ReadFile(dir.Path("order.d")), "old rule");
  }
}

}  // namespace
}  // namespace m2order
