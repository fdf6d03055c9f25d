// SPDX-License-Identifier: Apache-2.0
// What -o and --depfile do to the files they name, through the real
// binary: devices and FIFOs written in place, links followed, names taken
// as written, the run's own inputs never written, and nothing written by a
// run that fails or is interrupted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

// P imports A, which lies in "my lib".
void WriteProgram(const ScopedTempDir& dir) {
  // Both patterns fit A.MOD, but the expected messages place it in "my lib", so the narrower
  // pattern has to stand first. P.MOD fits only the second and is found in the run's own
  // directory.
  WriteFile(dir.Path("VESK.RED"), "A*.MOD = my lib\r\n*.MOD = .\r\n");
  WriteFile(dir.Path("P.MOD"), "MODULE P; IMPORT A; END P.\r\n");
  WriteFile(dir.Path("my lib/A.MOD"), "MODULE A; END A.\r\n");
}

// Every regular file under `directory` with what it holds.
std::map<std::string, std::string> Tree(const std::string& directory) {
  // A sorted map lets two snapshots be compared with ==, whatever order the directory is walked
  // in. FIFOs, devices and empty directories don't show up in it; a symbolic link to a regular
  // file does, with its target's text.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(directory).generic_string()] =
          ReadFile(entry.path().string());
    }
  }
  return files;
}

// A comes first because P imports it. With the CR LF line ends this is 6 bytes, the count that the
// FIFO test reads back.
const std::string kOrder = "A\r\nP\r\n";

TEST(OutputFilesTest, DashIsStandardOutput) {
  ScopedTempDir dir;
  WriteProgram(dir);
  const auto before = Tree(dir.path());
  ToolRun run = RunTool({"-o", "-", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kOrder);
  // An unchanged tree also shows that no file called "-" was made.
  EXPECT_EQ(Tree(dir.path()), before);
  // Any other spelling is a file's.
  run = RunTool({"--output=./-", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(dir.Path("-")), kOrder);
}

TEST(OutputFilesTest, AnInputIsNeverWritten) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each message gives the path first as the command line spells it, then as the run itself names
  // the input, so "./VESK.RED" is reported as VESK.RED.
  const std::string reads = ", which this run reads\n";
  std::vector<Case> cases = {
      {{"-o", "P.MOD"}, "m2order: cannot write P.MOD: it is P.MOD" + reads},
      {{"-o", "./VESK.RED"}, "m2order: cannot write ./VESK.RED: it is VESK.RED" + reads},
      {{"-o", "my lib/../P.MOD"}, "m2order: cannot write my lib/../P.MOD: it is P.MOD" + reads},
      {{"-o", "order.txt", "--depfile=my lib/A.MOD"},
       "m2order: cannot write my lib/A.MOD: it is " + NativePath("my lib/A.MOD") + reads},
  };
#ifndef _WIN32
  // Neither link's name resembles an input's, so comparing spellings would miss both: "hard"
  // shares P.MOD's file, and "soft" leads to the source in "my lib".
  cases.push_back({{"-o", "hard"}, "m2order: cannot write hard: it is P.MOD" + reads});
  cases.push_back(
      {{"-o", "soft"}, "m2order: cannot write soft: it is " + NativePath("my lib/A.MOD") + reads});
#endif
  ScopedTempDir dir;
  WriteProgram(dir);
#ifndef _WIN32
  ASSERT_EQ(::link(dir.Path("P.MOD").c_str(), dir.Path("hard").c_str()), 0);
  ASSERT_EQ(::symlink("my lib/A.MOD", dir.Path("soft").c_str()), 0);
#endif
  // Taken after the links are made, so that they belong to the expected state.
  const auto before = Tree(dir.path());
  for (Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    // The program name is added here, after the option arguments, which is why the loop variable
    // is not const.
    c.args.push_back("P");
    const ToolRun run = RunTool(c.args, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    // In the --depfile case this also shows that order.txt was not created, though nothing is
    // wrong with that name itself.
    EXPECT_EQ(Tree(dir.path()), before);
  }
}

TEST(OutputFilesTest, FailureLeavesBothFilesAsTheyWere) {
  ScopedTempDir dir;
  WriteProgram(dir);
  // Both files hold old text beforehand, so truncating, replacing or deleting either one would
  // change the snapshot.
  WriteFile(dir.Path("order.d"), "old rule\n");
  WriteFile(dir.Path("order.txt"), "old order\n");
  const auto before = Tree(dir.path());
  for (const std::vector<std::string>& args : {
           // The first case has an order that cannot be written beside a good dependency file, the
           // second the reverse; in the third the dependency file names an existing directory.
           std::vector<std::string>{"-o", "missing/order.txt", "--depfile=order.d", "P"},
           std::vector<std::string>{"-o", "order.txt", "--depfile=missing/order.d", "P"},
           std::vector<std::string>{"-o", "order.txt", "--depfile=my lib", "P"},
       }) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    const ToolRun run = RunTool(args, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // rfind with position 0 is a test for a prefix. Only the start is compared, as the rest of the
    // message differs from case to case.
    EXPECT_EQ(run.err.rfind("m2order: cannot write ", 0), 0u) << run.err;
    EXPECT_EQ(Tree(dir.path()), before);
  }
}

TEST(OutputFilesTest, PathsThatMakeAndNinjaCannotReadAreRefused) {
  ScopedTempDir dir;
  WriteFile(dir.Path("VESK.RED"), "A*.MOD = R&D\r\n*.MOD = .\r\n");
  WriteFile(dir.Path("P.MOD"), "MODULE P; IMPORT A; END P.\r\n");
  WriteFile(dir.Path("R&D/A.MOD"), "MODULE A; END A.\r\n");
  const ToolRun run = RunTool({"-o", "order.txt", "--depfile=order.d", "P"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "m2order: cannot write order.d: the path R&D/A.MOD holds \"&\", which make and ninja "
            "cannot both read in a dependency file\n");
  // order.txt must be absent too, although only the dependency file is refused.
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"VESK.RED", "P.MOD", "R&D"}));
}

#ifdef _WIN32
TEST(OutputFilesTest, DevicesAreWrittenInPlace) {
  ScopedTempDir dir;
  WriteProgram(dir);
  const ToolRun run = RunTool({"-o", "NUL", "--depfile=order.d", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The device's name is the target of the rule, just as a file's would be.
  EXPECT_EQ(ReadFile(dir.Path("order.d")).rfind("NUL: \\\n  VESK.RED", 0), 0u);
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"VESK.RED", "P.MOD", "my lib", "order.d"}));
}
#else
// Uses lstat, so a symbolic link is reported as a link and not as its target. A path that cannot
// be examined gives 0, which is no file type, so the S_IS... checks on it fail.
mode_t ModeOf(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

TEST(OutputFilesTest, DevicesAndFifosAreWrittenInPlace) {
  ScopedTempDir dir;
  WriteProgram(dir);
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // With O_NONBLOCK, opening for reading returns at once though there is no writer yet. The open
  // reader then lets the tool open its end without waiting, and keeps the bytes in the pipe until
  // they are read below.
  const int reader = ::open(dir.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ToolRun run = RunTool({"-o", "fifo", "--depfile=order.d", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  // Zero-filled and longer than the 6 bytes expected, so the text is terminated when it is made
  // into a string.
  char buffer[16] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 6);
  ::close(reader);
  EXPECT_EQ(std::string(buffer), kOrder);
  // Renaming a finished file over the name would have left a regular file here.
  EXPECT_TRUE(S_ISFIFO(ModeOf(dir.Path("fifo"))));

  // A device made as root where the tests run; elsewhere, a test of it
  // needs a system's own, which it must not write to.
  if (::mknod(dir.Path("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    // The skip ends only the rest of this test; failures in the FIFO checks above still count.
    GTEST_SKIP() << "cannot make a device here: " << std::strerror(errno);
  }
  // The device takes each role in turn. The first run leaves order.d and the second order.txt, and
  // both are read after the loop.
  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"-o", "null", "--depfile=order.d", "P"},
           std::vector<std::string>{"-o", "order.txt", "--depfile=null", "P"},
       }) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    run = RunTool(args, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(S_ISCHR(ModeOf(dir.Path("null"))));
  }
  EXPECT_EQ(ReadFile(dir.Path("order.txt")), kOrder);
  EXPECT_EQ(ReadFile(dir.Path("order.d")).rfind("null: \\\n  VESK.RED", 0), 0u);
}

TEST(OutputFilesTest, SymbolicLinksAreFollowed) {
  ScopedTempDir dir;
  WriteProgram(dir);
  // One link leads to a file that exists and the other, to out/order.d, to one that doesn't yet,
  // so both replacing and creating through a link are covered.
  WriteFile(dir.Path("out/order.txt"), "old");
  ASSERT_EQ(::symlink("out/order.txt", dir.Path("order link").c_str()), 0);
  ASSERT_EQ(::symlink("out/order.d", dir.Path("rule link").c_str()), 0);
  const ToolRun run = RunTool({"-o", "order link", "--depfile=rule link", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(S_ISLNK(ModeOf(dir.Path("order link"))));
  EXPECT_TRUE(S_ISLNK(ModeOf(dir.Path("rule link"))));
  EXPECT_EQ(ReadFile(dir.Path("out/order.txt")), kOrder);
  // The rule's target is the file named.
  EXPECT_EQ(ReadFile(dir.Path("out/order.d")).rfind("order\\ link: \\\n", 0), 0u);
  // Nothing else may be left beside the targets.
  EXPECT_EQ(Entries(dir.Path("out")), (std::set<std::string>{"order.d", "order.txt"}));
}

TEST(OutputFilesTest, NamesAreTakenAsWritten) {
  ScopedTempDir dir;
  WriteProgram(dir);
  WriteFile(dir.Path("Makefile"), "all:\n");
  MakeDirectories(dir.Path("out"));
  // MAKEFILE differs from the existing Makefile only in case, and a backslash is an ordinary
  // character in a POSIX file name, so the second name belongs in the top directory and not in
  // "out".
  const ToolRun run = RunTool({"-o", "MAKEFILE", "--depfile=out\\order.d", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir.Path("Makefile")), "all:\n");
  EXPECT_EQ(ReadFile(dir.Path("MAKEFILE")), kOrder);
  EXPECT_EQ(ReadFile(dir.Path("out\\order.d")).rfind("MAKEFILE: \\\n", 0), 0u);
  EXPECT_EQ(Entries(dir.Path("out")), std::set<std::string>{});
}

// Part of the order is found before a source cannot be read: none of it is
// printed, and no file is written.
TEST(OutputFilesTest, FailedRunWritesNothing) {
  ScopedTempDir dir;
  WriteFile(dir.Path("P.MOD"), "MODULE P; IMPORT Bad, Good; END P.\r\n");
  WriteFile(dir.Path("Good.MOD"), "MODULE Good; END Good.\r\n");
  WriteFile(dir.Path("Bad.MOD"), "MODULE Bad; END Bad.\r\n");
  ::chmod(dir.path().c_str(), 0777);
  ::chmod(dir.Path("Bad.MOD").c_str(), 0);
  ToolOptions options;
  // Root can read a file whatever its mode, so Bad.MOD would not fail to open if the tool ran as
  // root.
  options.withoutRoot = true;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"P"}, std::vector<std::string>{"--paths", "P"},
        std::vector<std::string>{"-o", "order.txt", "P"}}) {
    SCOPED_TRACE(args.front());
    const ToolRun run = RunTool(args, dir.path(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "m2order: Bad.MOD: Permission denied\n");
  }
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"Bad.MOD", "Good.MOD", "P.MOD"}));
}

// The order goes to a FIFO that nobody reads, so that the tool waits to
// open it while its dependency file is being written, and is interrupted
// there.
TEST(OutputFilesTest, InterruptedRunLeavesNoTemporaryFile) {
  ScopedTempDir dir;
  WriteProgram(dir);
  WriteFile(dir.Path("out/order.d"), "old rule\n");
  ASSERT_EQ(::mkfifo(dir.Path("out/fifo").c_str(), 0600), 0);
  // O_TMPFILE makes a file without a name in the directory given; whether this open succeeds tells
  // if the file system supports that.
  const int probe = ::open(dir.Path("out").c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe >= 0) ::close(probe);
  std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP};
  // Where the file system makes unnamed files, not even a killed run
  // leaves one.
  if (probe >= 0) signals.push_back(SIGKILL);
  // All signals share one directory, so each run must leave it as it was for the next to start
  // from the same state.
  for (const int signal : signals) {
    SCOPED_TRACE(::strsignal(signal));
    ToolOptions options;
    options.whileRunning = [&](int pid) {
      // The names listed are those there before the run, so what is waited for is a file of the
      // tool's own making.
      ASSERT_TRUE(WaitForNewFileIn(pid, dir.Path("out"), {"fifo", "order.d"}));
      ::kill(pid, signal);
    };
    const ToolRun run =
        RunTool({"-o", "out/fifo", "--depfile=out/order.d", "P"}, dir.path(), options);
    // The shell's convention for death by a signal: SIGINT, number 2, gives 130.
    EXPECT_EQ(run.status, 128 + signal);
    EXPECT_EQ(Entries(dir.Path("out")), (std::set<std::string>{"fifo", "order.d"}));
    EXPECT_EQ(ReadFile(dir.Path("out/order.d")), "old rule\n");
  }
}
#endif

}  // namespace
}  // namespace m2order::test
