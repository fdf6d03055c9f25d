// SPDX-License-Identifier: Apache-2.0
// Runs of the real m2order binary on Modula-2 code written by others: the
// library sources that come with GNU Modula-2 (Debian's libgm2-12-dev), when
// they are installed. Every implementation module of the PIM, ISO, logitech
// and coroutine libraries is taken as a program in turn, with a VESK.RED
// that sends both suffixes to its own library first and to the others after,
// and what the tool prints, with and without --definitions, is held against
// python3's plain reading of the same sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

namespace fs = std::filesystem;

// The libraries, each a folder of .def and .mod files.
const std::vector<std::string> kLibraries = {"m2pim", "m2iso", "m2log", "m2cor"};

// Where GCC keeps the Modula-2 libraries: a folder "m2" holding them all,
// under /usr/lib/gcc/<target>/<version>. Empty when there is none.
std::string FindLibraries() {
  std::error_code error;
  for (const auto& target : fs::directory_iterator("/usr/lib/gcc", error)) {
    for (const auto& version : fs::directory_iterator(target.path(), error)) {
      const fs::path m2 = version.path() / "m2";
      const bool whole = std::all_of(kLibraries.begin(), kLibraries.end(), [&](const auto& name) {
        return fs::is_directory(m2 / name, error);
      });
      if (whole) return m2.string();
    }
  }
  return "";
}

// Reads "ROOT FOLDER..." on the first line, the folders in the order that
// VESK.RED gives after the program's own, then a line for each run, "FOLDER
// PROGRAM OPTION MODULE...", with the modules as m2order printed them and
// OPTION "--definitions" or "-"; prints a line for each difference from what
// its own reading of the sources gives: the modules reached from the program
// through sources that are there, each after the modules it imports unless
// those import it in turn. The reading knows comments, pragmas and the two
// import forms, as this code uses them.
const char kCheckOrder[] = R"py(import os, re, sys

lines = sys.stdin.read().splitlines()
root, *folders = lines[0].split()
files = {f: {name.lower(): os.path.join(root, f, name) for name in os.listdir(os.path.join(root, f))}
         for f in folders}

def source(module, folder, suffix):
    for f in [folder] + [g for g in folders if g != folder]:
        path = files[f].get(module.lower() + suffix)
        if path:
            return path
    return None

def without_comments(text):
    kept, depth, i = [], 0, 0
    while i < len(text):
        if text.startswith("(*", i):
            depth, i = depth + 1, i + 2
        elif depth and text.startswith("*)", i):
            depth, i = depth - 1, i + 2
        elif depth:
            i += 1
        elif text.startswith("<*", i):
            end = text.find("*>", i)
            i = len(text) if end < 0 else end + 2
        else:
            kept.append(text[i])
            i += 1
    return "".join(kept)

read = {}

def imports(path):
    if path in read:
        return read[path]
    words = re.findall(r"[A-Za-z][A-Za-z0-9_]*|[^\sA-Za-z]", without_comments(open(path, encoding="latin-1").read()))
    found, i = [], words.index(";") + 1
    while i < len(words) and words[i] in ("FROM", "IMPORT"):
        if words[i] == "FROM":
            found.append(words[i + 1])
        end = words.index(";", i)
        if words[i] == "IMPORT":
            found += [w for w in words[i + 1:end] if w != ","]
        i = end + 1
    read[path] = found
    return found

for line in lines[1:]:
    folder, program, option, *printed = line.split()
    graph, waiting = {}, [program]
    while waiting:
        module = waiting.pop()
        path = source(module, folder, ".mod")
        if module not in graph and path:
            definition = source(module, folder, ".def")
            graph[module] = imports(path)
            if option == "--definitions" and definition:
                graph[module] = imports(definition) + graph[module]
            waiting += graph[module]
    if sorted(graph) != sorted(printed):
        print(program, option, "prints", sorted(printed), "but reaches", sorted(graph))
        continue
    place = {module: i for i, module in enumerate(printed)}
    def reaches(start, goal):
        seen, stack = set(), [start]
        while stack:
            module = stack.pop()
            if module == goal:
                return True
            if module not in seen:
                seen.add(module)
                stack += [m for m in graph[module] if m in graph]
        return False
    for module in printed:
        for imported in graph[module]:
            if imported in graph and place[imported] > place[module] and not reaches(imported, module):
                print(program, option, "prints", module, "before", imported)
)py";

TEST(RealCodeTest, GnuModula2LibrariesInImportOrder) {
  const std::string libraries = FindLibraries();
  if (libraries.empty()) GTEST_SKIP() << "no GNU Modula-2 library sources (libgm2-12-dev)";
  if (!RunPython("", "").ran) GTEST_SKIP() << "no python3 to read the sources with";
  ScopedTempDir dir;
  std::string runs = dir.path();
  for (const std::string& library : kLibraries) runs += " " + library;
  runs += "\n";
  int programs = 0;
  for (const std::string& library : kLibraries) {
    std::string others;
    for (const std::string& other : kLibraries) {
      if (other != library) others += "; ../" + other;
    }
    WriteFile(dir.Path(library + "/VESK.RED"),
              "*.MOD = ." + others + "\n*.DEF = ." + others + "\n");
    std::vector<std::string> modules;
    for (const auto& entry : fs::directory_iterator(fs::path(libraries) / library)) {
      const fs::path name = entry.path().filename();
      if (name.extension() != ".mod" && name.extension() != ".def") continue;
      fs::copy_file(entry.path(), dir.Path(library + "/" + name.string()));
      if (name.extension() == ".mod") modules.push_back(name.stem().string());
    }
    std::sort(modules.begin(), modules.end());
    for (const std::string& module : modules) {
      for (const bool definitions : {false, true}) {
        std::vector<std::string> args = {"--lf", library + "/" + module};
        if (definitions) args.insert(args.begin(), "--definitions");
        SCOPED_TRACE(std::string("m2order ") + (definitions ? "--definitions " : "") + "--lf " +
                     args.back());
        const ToolRun run = RunTool(args, dir.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        runs += library + " " + module + (definitions ? " --definitions " : " - ") +
                Replaced(run.out, "\n", " ") + "\n";
      }
      ++programs;
    }
  }
  EXPECT_GT(programs, 100);
  const PythonRun check = RunPython(kCheckOrder, runs);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "");
}

}  // namespace
}  // namespace m2order::test
