// SPDX-License-Identifier: Apache-2.0
// Runs of the real m2order binary on malformed, oversized and odd input, and
// a check that a run changes nothing in the tree it reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

// One entry of a source tree, by its path relative to the tree.
struct Entry {
  enum Kind { kFile, kDirectory, kLink, kFifo };
  Kind kind;
  std::string path;
  std::string contents;  // a file's bytes, a link's target
};

Entry File(const std::string& path, const std::string& contents) {
  return {Entry::kFile, path, contents};
}
Entry Directory(const std::string& path) { return {Entry::kDirectory, path, ""}; }
Entry Link(const std::string& path, const std::string& target) {
  return {Entry::kLink, path, target};
}
Entry Fifo(const std::string& path) { return {Entry::kFifo, path, ""}; }

// The source of a module that imports nothing.
Entry Leaf(const std::string& name) { return File(name + ".MOD", "MODULE X; END X.\r\n"); }

// The starting module P with `text` after its heading.
Entry Program(const std::string& text) {
  return File("P.MOD", "MODULE P;\r\n" + text + "\r\nEND P.\r\n");
}

void Create(const ScopedTempDir& dir, const Entry& entry) {
  const std::string path = dir.Path(entry.path);
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  MakeDirectories(parent.string());
  switch (entry.kind) {
    case Entry::kFile:
      WriteFile(path, entry.contents);
      break;
    case Entry::kDirectory:
      MakeDirectories(path);
      break;
#ifdef _WIN32
    case Entry::kLink:
    case Entry::kFifo:
      FAIL() << "no FIFOs or symbolic links in these tests on Windows: " << path;
#else
    case Entry::kLink:
      ASSERT_EQ(::symlink(entry.contents.c_str(), path.c_str()), 0) << path;
      break;
    case Entry::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
      break;
#endif
  }
}

// A tree, the tool run on "P" in it, and what the run must give.
struct Case {
  std::string label;
  std::vector<Entry> tree;
  std::string out;
  std::string err;  // each warning line, "m2order: " included
  int status;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    for (const Entry& entry : c.tree) Create(dir, entry);
    const ToolRun run = RunTool({"P"}, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

std::string SourceLineWarning(int line) {
  return "m2order: warning: P.MOD: line " + std::to_string(line) +
         " has 1024 characters or more; the imports after it are not read\n";
}

// A line of exactly `length` characters: `text` padded with blanks.
std::string Padded(const std::string& text, std::size_t length) {
  return text + std::string(length - text.size(), ' ');
}

// The 256 byte values in order: a NUL starts the first line, and 0x1A comes
// where a token could start.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(BadInputTest, SourceBytesAndLineEnds) {
  constexpr char kBinary[] =
      "\x7f"
      "ELF\x02\x01\x01\x00; IMPORT X;\n\xff\xfe; IMPORT A; \x80\n";
  ExpectCases({
      {"empty source", {File("P.MOD", "")}, Lines({"P"}), "", 0},
      {"every byte value, then imports after the 0x1A",
       {File("P.MOD", AllBytes() + "\n; IMPORT A;\n"), Leaf("A")},
       Lines({"P"}),
       "",
       0},
      // The NUL hides the rest of the first line; bytes from 0x80 up are
      // tokens of their own that neither end the heading nor the section.
      {"binary header, then text",
       {File("P.MOD", std::string(kBinary, sizeof kBinary - 1)), Leaf("A"), Leaf("X")},
       Lines({"A", "P"}),
       "",
       0},
      {"no final line end",
       {File("P.MOD", "MODULE P; IMPORT A"), Leaf("A")},
       Lines({"A", "P"}),
       "",
       0},
      {"LF line ends",
       {File("P.MOD", "MODULE P;\nIMPORT A,\nB;\nEND P.\n"), Leaf("A"), Leaf("B")},
       Lines({"B", "A", "P"}),
       "",
       0},
      // A lone CR ends no line and is no blank: it is a token, so the list
      // "A,<CR>B" stops after A.
      {"CR-only line ends",
       {File("P.MOD", "MODULE P;\rIMPORT A;\rIMPORT B;\rEND P.\r"), Leaf("A"), Leaf("B")},
       Lines({"B", "A", "P"}),
       "",
       0},
      {"CR inside an import list",
       {File("P.MOD", "MODULE P;\rIMPORT A,\rB;\rEND P.\r"), Leaf("A"), Leaf("B")},
       Lines({"A", "P"}),
       "m2order: warning: P.MOD:1: the imports end at '\\x0D' here; the rest of the import "
       "section is not read\n",
       0},
      {"CR-only line ends make one line of 1024 characters",
       {File("P.MOD", Padded("MODULE P;\rIMPORT A;\r", 1023) + "\r"), Leaf("A")},
       Lines({"P"}),
       SourceLineWarning(1),
       0},
  });
}

TEST(BadInputTest, SourceLineLength) {
  const std::string before = "MODULE P; IMPORT A;\r\n";
  const std::string after = "\r\nIMPORT B;\r\n";
  const std::vector<Entry> leaves = {Leaf("A"), Leaf("B")};
  auto tree = [&](const std::string& contents) {
    std::vector<Entry> entries = leaves;
    entries.push_back(File("P.MOD", contents));
    return entries;
  };
  ExpectCases({
      {"1023 characters", tree(before + Padded("(*", 1021) + "*)" + after), Lines({"B", "A", "P"}),
       "", 0},
      {"1023 characters and LF only",
       tree("MODULE P; IMPORT A;\n" + Padded("(*", 1021) + "*)\nIMPORT B;\n"),
       Lines({"B", "A", "P"}), "", 0},
      {"1024 characters", tree(before + Padded("(*", 1022) + "*)" + after), Lines({"A", "P"}),
       SourceLineWarning(2), 0},
      {"1024 characters and LF only",
       tree("MODULE P; IMPORT A;\n" + Padded("(*", 1022) + "*)\nIMPORT B;\n"), Lines({"A", "P"}),
       SourceLineWarning(2), 0},
      // A CR counts as a character unless an LF follows it.
      {"1023 characters and a CR at the end of the file",
       tree(before + Padded("(* *) IMPORT B;", 1023) + "\r"), Lines({"A", "P"}),
       SourceLineWarning(2), 0},
      {"the heading on a line of 1024 characters",
       tree(Padded("MODULE P; IMPORT A;", 1024) + after), Lines({"P"}), SourceLineWarning(1), 0},
      {"inside a comment", tree(before + "(*\r\n" + std::string(5000, '*') + "\r\n*) IMPORT B;"),
       Lines({"A", "P"}), SourceLineWarning(3), 0},
  });
}

TEST(BadInputTest, RedirectionLineLength) {
  const std::string warning =
      "m2order: warning: VESK.RED: line 2 has 4096 characters or more; the redirections from "
      "there on are not read\n";
  auto tree = [](std::size_t length) {
    return std::vector<Entry>{
        File("VESK.RED", "P.MOD = .\r\n" + Padded("A.MOD = sub", length) + "\r\n* = .\r\n"),
        Program("IMPORT A, B;"), Leaf("sub/A"), Leaf("B")};
  };
  ExpectCases({
      {"4095 characters", tree(4095), Lines({"B", "A", "P"}), "", 0},
      {"4096 characters", tree(4096), Lines({"P"}), warning, 0},
  });
}

// What a run says when P.MOD is no regular file and there is no VESK.RED.
std::string NotFound() {
  return "m2order: no source found for P\n"
         "m2order:   no redirection file: P.MOD is looked for in the program's folder\n"
         "m2order:   not in .\n"
         "m2order:   not found\n";
}

TEST(BadInputTest, OddFileKinds) {
  ExpectCases({
      // A redirection file that cannot be read as one is no redirection file.
      {"VESK.RED is a directory",
       {Directory("VESK.RED"), Program("IMPORT A, B;"), Leaf("A"), Leaf("sub/B")},
       Lines({"A", "P"}),
       "",
       0},
      {"a directory named like a source",
       {Program("IMPORT A, B;"), Directory("A.MOD"), Leaf("B")},
       Lines({"B", "P"}),
       "",
       0},
      {"the starting module is a directory", {Directory("P.MOD/sub")}, "", NotFound(), 1},
  });
}

TEST(BadInputTest, LinksAndFifos) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs, and makes symbolic links only with a privilege";
#endif
  ExpectCases({
      {"VESK.RED is a FIFO",
       {Fifo("VESK.RED"), Program("IMPORT A;"), Leaf("A")},
       Lines({"A", "P"}),
       "",
       0},
      {"VESK.RED is a link loop",
       {Link("VESK.RED", "VESK.RED"), Program("IMPORT A;"), Leaf("A")},
       Lines({"A", "P"}),
       "",
       0},
      {"link loops named like sources",
       {Program("IMPORT A, B, D;"), Link("A.MOD", "A.MOD"), Link("B.MOD", "C.MOD"),
        Link("C.MOD", "B.MOD"), Link("D.MOD", "lib/d.txt"), File("lib/d.txt", "MODULE D;")},
       Lines({"D", "P"}),
       "",
       0},
      {"a dangling link named like a source",
       {Program("IMPORT A, B;"), Link("A.MOD", "nowhere.MOD"), Leaf("B")},
       Lines({"B", "P"}),
       "",
       0},
      {"FIFOs named like sources",
       {Program("IMPORT A, B, C;"), Fifo("A.MOD"), Link("B.MOD", "A.MOD"), Leaf("C")},
       Lines({"C", "P"}),
       "",
       0},
      {"the starting module is a FIFO", {Fifo("P.MOD")}, "", NotFound(), 1},
  });
}

TEST(BadInputTest, FolderThatCannotBeListedEndsTheRun) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no permission bits that chmod could take away";
#else
  // Strings.MOD is there as strings.mod, which only the listing of lib can
  // tell; Exact.MOD is there as written. Imports are followed from the
  // last one named.
  const std::string besideAndLib = "*.MOD = .; lib\r\n";
  const std::string onlyLib = "P.MOD = .\r\n*.MOD = lib\r\n";
  struct Case {
    std::string label;
    std::string folder;  // whose mode is set
    mode_t mode;
    std::string redirections;  // empty: no VESK.RED
    std::string out;
    std::string err;
    int status;
  };
  const std::string denied = "Permission denied\n";
  const std::vector<Case> cases = {
      {"readable", "lib", 0755, besideAndLib, Lines({"Exact", "Strings", "P"}), "", 0},
      // Searchable, not readable: names as written are found, no others,
      // and the run fails, printing nothing.
      {"searchable only", "lib", 0311, besideAndLib, "", "m2order: lib: " + denied, 1},
      {"neither", "lib", 0200, besideAndLib, "", "m2order: lib: " + denied, 1},
      {"the program's folder, without VESK.RED", ".", 0311, "", "", "m2order: .: " + denied, 1},
      {"the program's folder, searched in vain", ".", 0311, besideAndLib, "",
       "m2order: .: " + denied, 1},
      {"the program's folder, passed through", ".", 0311, onlyLib, Lines({"Exact", "Strings", "P"}),
       "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    if (!c.redirections.empty()) WriteFile(dir.Path("VESK.RED"), c.redirections);
    WriteFile(dir.Path("P.MOD"), "MODULE P;\r\nIMPORT Strings, (* exact *) Exact;\r\nEND P.\r\n");
    WriteFile(dir.Path("lib/strings.mod"), "MODULE Strings; END Strings.\r\n");
    WriteFile(dir.Path("lib/Exact.MOD"), "MODULE Exact; END Exact.\r\n");
    // The tool runs as nobody when the tests run as root, so that the
    // modes hold for it; the temporary directory is its owner's alone.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = c.folder == "." ? dir.path() : dir.Path(c.folder);
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    ToolOptions options;
    options.withoutRoot = true;
    const ToolRun run = RunTool({"P"}, dir.path(), options);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
#endif
}

TEST(BadInputTest, IdentifierLength) {
  const std::string id64 = "N" + std::string(63, 'x');
  const std::string id65 = "N" + std::string(64, 'y');
  const std::string id512 = "N" + std::string(511, 'z');
  ExpectCases({
      {"64 and 65 characters",
       {Program("IMPORT " + id64 + ", " + id65 + ";"), Leaf(id64), Leaf(id65)},
       Lines({id65, id64, "P"}),
       "",
       0},
      // 512 characters fill the name, which then has no room for ".MOD".
      {"512 characters",
       {Program("IMPORT " + id512 + ", A;"), Leaf("A")},
       Lines({"A", "P"}),
       "",
       0},
      // The 513th character comes out as a token of its own, which ends the
      // list; so A is not imported.
      {"513 characters",
       {Program("IMPORT " + id512 + "A;"), Leaf("A")},
       Lines({"P"}),
       "m2order: warning: P.MOD:2: the imports end at 'A' here; the rest of the import section "
       "is not read\n",
       0},
      {"513 characters after FROM",
       {Program("FROM " + id512 + "A IMPORT x; IMPORT A;"), Leaf("A")},
       Lines({"A", "P"}),
       "",
       0},
  });
}

// P importing M1 to M<count>, one to a line, each of them found.
std::vector<Entry> ManyModules(int count) {
  std::vector<Entry> tree;
  std::string list = "IMPORT\r\n";
  for (int i = 1; i <= count; ++i) {
    const std::string name = "M" + std::to_string(i);
    tree.push_back(Leaf(name));
    list += name + (i < count ? ",\r\n" : ";");
  }
  tree.push_back(Program(list));
  return tree;
}

// M<count> down to M1, then P: the order the tool prints ManyModules in.
std::string ManyModulesOutput(int count) {
  std::vector<std::string> names;
  for (int i = count; i >= 1; --i) names.push_back("M" + std::to_string(i));
  names.push_back("P");
  return Lines(names);
}

TEST(BadInputTest, ModuleTableLimit) {
  const std::string warning =
      "m2order: warning: more than 2047 modules: M2047, imported by P.MOD, and every module met "
      "after it are left out\n";
  ExpectCases({
      {"2047 modules", ManyModules(2046), ManyModulesOutput(2046), "", 0},
      {"2048 modules", ManyModules(2047), ManyModulesOutput(2046), warning, 0},
      {"2049 modules", ManyModules(2048), ManyModulesOutput(2046), warning, 0},
  });
}

TEST(BadInputTest, RedirectionTableLimit) {
  // `count` lines, only the last of which finds P.
  auto tree = [](int count) {
    std::string table;
    for (int i = 1; i < count; ++i) table += "N" + std::to_string(i) + " = .\r\n";
    return std::vector<Entry>{File("VESK.RED", table + "P.MOD = .\r\n"), Leaf("P")};
  };
  ExpectCases({
      {"2048 redirections", tree(2048), Lines({"Redirection table is full", "P"}), "", 0},
      // A run that fails prints nothing: the line goes to standard error.
      {"2049 redirections", tree(2049), "",
       "m2order: no source found for P\n"
       "m2order:   P.MOD matches no line of VESK.RED\n"
       "m2order:   not found\n"
       "m2order:   VESK.RED was read short: the table is full with 2048 rules, and the lines "
       "after them are not read\n"
       "m2order: warning: Redirection table is full\n",
       1},
  });
}

// The warning for a comment, pragma or section that runs to the end of P.MOD.
std::string Unclosed(const std::string& what, int line) {
  return "m2order: warning: P.MOD:" + std::to_string(line) + ": the " + what +
         " opened here runs to the end of the file; imports after it are not read\n";
}

TEST(BadInputTest, UnterminatedText) {
  auto tree = [](const std::string& text) {
    return std::vector<Entry>{File("P.MOD", "MODULE P; IMPORT A;\r\n" + text), Leaf("A"),
                              Leaf("B")};
  };
  ExpectCases({
      {"comment", tree("(* IMPORT B;\r\n"), Lines({"A", "P"}), Unclosed("comment", 2), 0},
      {"nested comment", tree("\r\n(* *) (* (* *) IMPORT B;"), Lines({"A", "P"}),
       Unclosed("comment", 3), 0},
      {"pragma", tree("<* IMPORT B;\r\n"), Lines({"A", "P"}), Unclosed("pragma", 2), 0},
      {"pragma opener at the end", tree("<*"), Lines({"A", "P"}), Unclosed("pragma", 2), 0},
      {"conditional section", tree("<* IF x *> IMPORT B;\r\n<* ELSE *> IMPORT B;"),
       Lines({"A", "P"}), Unclosed("conditional section", 2), 0},
      {"pragma in a list",
       {File("P.MOD", "MODULE P; IMPORT A, <* B;"), Leaf("A"), Leaf("B")},
       Lines({"A", "P"}),
       Unclosed("pragma", 1),
       0},
      {"heading", {File("P.MOD", "MODULE P IMPORT A"), Leaf("A")}, Lines({"P"}), "", 0},
  });
}

TEST(BadInputTest, EndMarkAndNul) {
  const std::string nul(1, '\0');
  auto tree = [](const std::string& text) {
    return std::vector<Entry>{File("P.MOD", "MODULE P;\r\n" + text + "\r\nEND P.\r\n"), Leaf("A"),
                              Leaf("B"), Leaf("X")};
  };
  ExpectCases({
      // 0x1A where a token could start ends the text.
      {"0x1A at the start of a line", tree("IMPORT A;\r\n\x1AIMPORT B;"), Lines({"A", "P"}), "", 0},
      {"0x1A mid-line where a token starts", tree("IMPORT A, \x1A B;"), Lines({"A", "P"}), "", 0},
      {"0x1A right after a name", tree("IMPORT A\x1A, B;"), Lines({"A", "P"}), "", 0},
      {"0x1A in the heading",
       {File("P.MOD", "MODULE \x1AP; IMPORT A;"), Leaf("A")},
       Lines({"P"}),
       "",
       0},
      // Inside a comment only a 0x1A that starts a line ends the text.
      {"0x1A mid-line in a comment", tree("(* \x1A *) IMPORT A;"), Lines({"A", "P"}), "", 0},
      {"0x1A at the start of a line in a comment", tree("(*\r\n\x1A *) IMPORT A;"), Lines({"P"}),
       Unclosed("comment", 2), 0},
      {"0x1A mid-line in a section", tree("<* IF x *> \x1A <* END *> IMPORT A;"), Lines({"A", "P"}),
       "", 0},
      {"0x1A at the start of a line in a section", tree("<* IF x *>\r\n\x1A<* END *> IMPORT A;"),
       Lines({"P"}), Unclosed("conditional section", 2), 0},
      // A NUL ends its line for the scanner; the next line is read as usual.
      {"NUL at the start of a line", tree(nul + "IMPORT X;\r\nIMPORT A;"), Lines({"A", "P"}), "",
       0},
      {"NUL mid-line", tree("IMPORT A;" + nul + " IMPORT X;\r\nIMPORT B;"), Lines({"B", "A", "P"}),
       "", 0},
      {"NUL mid-line in a comment hides its end",
       tree("(* " + nul + " *) IMPORT X;\r\n*) IMPORT A;"), Lines({"A", "P"}), "", 0},
      {"NUL at the start of a line in a comment hides the line",
       tree("(*\r\n" + nul + "*) IMPORT X;\r\n*) IMPORT A;"), Lines({"A", "P"}), "", 0},
      {"NUL in the heading",
       {File("P.MOD", "MODULE P" + nul + "; IMPORT X;\nIMPORT A;"), Leaf("A")},
       Lines({"P"}),
       "",
       0},
  });
}

// `count` copies of `item`, `perLine` to a line, so that no line gets long.
std::string Repeated(const std::string& item, int count, int perLine) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += item;
    if (i % perLine == 0) text += "\r\n";
  }
  return text + "\r\n";
}

TEST(BadInputTest, DeepNesting) {
  constexpr int kDepth = 200000;
  auto tree = [](const std::string& text) {
    return std::vector<Entry>{File("P.MOD", "MODULE P; IMPORT A;\r\n" + text), Leaf("A"),
                              Leaf("B")};
  };
  ExpectCases({
      {"unclosed sections", tree(Repeated("<* IF x *> ", kDepth, 90) + "<* END *> IMPORT B;"),
       Lines({"A", "P"}), Unclosed("conditional section", 2), 0},
  });
}

#ifndef _WIN32
// What a tree holds, entry by entry: everything a write could change.
struct Status {
  unsigned mode;
  unsigned long links;
  long long size;
  long long modified;  // nanoseconds
  long long changed;   // nanoseconds
  std::string target;  // a link's
  bool operator==(const Status&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Status& s) {
  return out << "mode " << std::oct << s.mode << std::dec << ", " << s.links << " links, " << s.size
             << " bytes, modified " << s.modified << ", changed " << s.changed
             << (s.target.empty() ? "" : ", -> " + s.target);
}

std::map<std::string, Status> Snapshot(const std::string& root) {
  std::map<std::string, Status> snapshot;
  std::vector<std::string> paths = {root};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    paths.push_back(entry.path().string());
  }
  for (const std::string& path : paths) {
    struct stat s;
    EXPECT_EQ(::lstat(path.c_str(), &s), 0) << path;
    Status status{s.st_mode,
                  s.st_nlink,
                  s.st_size,
                  s.st_mtim.tv_sec * 1000000000LL + s.st_mtim.tv_nsec,
                  s.st_ctim.tv_sec * 1000000000LL + s.st_ctim.tv_nsec,
                  ""};
    if (S_ISLNK(s.st_mode)) status.target = std::filesystem::read_symlink(path).string();
    snapshot.emplace(path.substr(root.size()), status);
  }
  return snapshot;
}

void SetWritable(const std::string& root, bool writable) {
  using std::filesystem::perm_options;
  using std::filesystem::perms;
  const perms write = perms::owner_write | perms::group_write | perms::others_write;
  const perm_options how = writable ? perm_options::add : perm_options::remove;
  std::filesystem::permissions(root, write, how);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_symlink()) std::filesystem::permissions(entry.path(), write, how);
  }
}
#endif

TEST(ReadOnlyTest, RunChangesNothingInTheTree) {
#ifdef _WIN32
  GTEST_SKIP() << "the tree holds a FIFO and a symbolic link, and is read through lstat and "
                  "POSIX permissions";
#else
  ScopedTempDir dir;
  const std::vector<Entry> tree = {
      File("prj/vesk.red", "A* = lib; .\r\nB* = sub\\dir\r\n* = .\r\n"),
      File("prj/Prog.MOD", "MODULE Prog; IMPORT A, B, C, D, F, L;\r\n"),
      File("prj/LIB/a.mod", "MODULE A; IMPORT C;\r\n" + std::string(2000, 'x') + "\r\n"),
      File("prj/sub/dir/B.MOD", "MODULE B; FROM C IMPORT x;"),
      File("prj/c.MOD", "MODULE C;"),
      Directory("prj/D.MOD"),
      Fifo("prj/F.MOD"),
      Link("prj/L.MOD", "c.MOD"),
  };
  for (const Entry& entry : tree) Create(dir, entry);
  const std::string expected = Lines({"L", "C", "B", "A", "Prog"});
  const std::string warning =
      "m2order: warning: prj/LIB/a.mod: line 2 has 1024 characters or more; the imports after it "
      "are not read\n";

  const auto before = Snapshot(dir.path());
  const ToolRun run = RunTool({"prj\\Prog"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, warning);
  EXPECT_EQ(Snapshot(dir.path()), before);

  // Write permission changes nothing for a tool that only reads (and, for
  // root, permission bits would not stop a write: the snapshot would).
  SetWritable(dir.path(), false);
  const auto readOnly = Snapshot(dir.path());
  const ToolRun again = RunTool({"prj\\Prog"}, dir.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, expected);
  EXPECT_EQ(again.err, warning);
  EXPECT_EQ(Snapshot(dir.path()), readOnly);
  SetWritable(dir.path(), true);
#endif
}

}  // namespace
}  // namespace m2order::test
