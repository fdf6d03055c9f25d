// SPDX-License-Identifier: Apache-2.0
// Runs of the real m2order binary that answer questions about a program:
// --json read by python3's json module, --why, and --dot with its cycles,
// --reduce and --no-missing.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace m2order::test {
namespace {

// A program whose folder "s\u00fcd" is UTF-8 and whose own name and library
// folder ("Gr\xF6\xDFe", "biblioth\xE8que") are Latin-1, as old trees have
// them. The program imports A twice, SYSTEM (no redirection matches it)
// and X (not found); A and B import each other; B imports LibX, which
// imports SYSTEM and ends inside a comment.
constexpr char kFolder[] =
    "s\xC3\xBC"
    "d";
constexpr char kProgram[] =
    "Gr\xF6\xDF"
    "e";
void WriteOldTree(const ScopedTempDir& dir) {
  const std::string folder = dir.Path(kFolder) + "/";
  WriteFile(folder + "VESK.RED",
            "Lib*.MOD = biblioth\xE8que\r\nGr*.MOD = .\r\n?.MOD = .; biblioth\xE8que\r\n");
  WriteFile(folder + kProgram + ".MOD",
            "MODULE P;\r\nIMPORT A, SYSTEM;\r\nIMPORT X, A;\r\nEND P.\r\n");
  WriteFile(folder + "A.MOD", "MODULE A;\r\nIMPORT B;\r\nEND A.\r\n");
  WriteFile(folder + "B.MOD", "MODULE B;\r\nFROM A IMPORT y; IMPORT LibX;\r\nEND B.\r\n");
  WriteFile(folder + "biblioth\xE8que/LibX.MOD", "MODULE LibX;\r\nIMPORT SYSTEM;\r\n(* open\r\n");
}

// The JSON document `run` wrote, flattened by kFlattenJson; fails when
// python3 finds it invalid.
std::string Flattened(const std::string& document) {
  const PythonRun python = RunPython(kFlattenJson, document);
  EXPECT_EQ(python.status, 0) << python.err;
  return python.out;
}

bool HavePython() { return RunPython("", "").ran; }

TEST(JsonTest, EveryFieldOfAnOldTree) {
  if (!HavePython()) GTEST_SKIP() << "no python3 to read the JSON with";
  ScopedTempDir dir;
  WriteOldTree(dir);
  const ToolRun run = RunTool({"--json", std::string(kFolder) + "/" + kProgram}, dir.path());
  EXPECT_EQ(run.status, 0);
  const std::string warning =
      "s\xC3\xBC"
      "d/biblioth\xE8que/LibX.MOD:3: the comment opened here runs to the end of the file; "
      "imports after it are not read";
  EXPECT_EQ(run.err, "m2order: warning: " + warning + "\n");
  // Lines end in CR LF, as everywhere.
  EXPECT_EQ(run.out.substr(0, 3), "{\r\n");
  EXPECT_EQ(Flattened(run.out), R"(version=1
program.name="Gr\ufffd\ufffde"
program.nameHex="4772f6df65"
program.folder="s\u00fcd"
redirectionFile.path="s\u00fcd/VESK.RED"
redirectionFile.present=true
redirectionFile.rules[0].line=1
redirectionFile.rules[0].pattern="Lib*.MOD"
redirectionFile.rules[0].directories[0].path="s\u00fcd/biblioth\ufffdque"
redirectionFile.rules[0].directories[0].pathHex="73c3bc642f6269626c696f7468e8717565"
redirectionFile.rules[1].line=2
redirectionFile.rules[1].pattern="Gr*.MOD"
redirectionFile.rules[1].directories[0].path="s\u00fcd"
redirectionFile.rules[2].line=3
redirectionFile.rules[2].pattern="?.MOD"
redirectionFile.rules[2].directories[0].path="s\u00fcd"
redirectionFile.rules[2].directories[1].path="s\u00fcd/biblioth\ufffdque"
redirectionFile.rules[2].directories[1].pathHex="73c3bc642f6269626c696f7468e8717565"
modules[0].name="LibX"
modules[0].sourcePath="s\u00fcd/biblioth\ufffdque/LibX.MOD"
modules[0].sourcePathHex="73c3bc642f6269626c696f7468e87175652f4c6962582e4d4f44"
modules[0].redirectionLine=1
modules[0].importedBy.module="B"
modules[0].importedBy.file="s\u00fcd/B.MOD"
modules[0].importedBy.line=2
modules[0].imports[0].name="SYSTEM"
modules[0].imports[0].line=2
modules[1].name="B"
modules[1].sourcePath="s\u00fcd/B.MOD"
modules[1].redirectionLine=3
modules[1].importedBy.module="A"
modules[1].importedBy.file="s\u00fcd/A.MOD"
modules[1].importedBy.line=2
modules[1].imports[0].name="A"
modules[1].imports[0].line=2
modules[1].imports[1].name="LibX"
modules[1].imports[1].line=2
modules[2].name="A"
modules[2].sourcePath="s\u00fcd/A.MOD"
modules[2].redirectionLine=3
modules[2].importedBy.module="Gr\ufffd\ufffde"
modules[2].importedBy.moduleHex="4772f6df65"
modules[2].importedBy.file="s\u00fcd/Gr\ufffd\ufffde.MOD"
modules[2].importedBy.fileHex="73c3bc642f4772f6df652e4d4f44"
modules[2].importedBy.line=3
modules[2].imports[0].name="B"
modules[2].imports[0].line=2
modules[3].name="Gr\ufffd\ufffde"
modules[3].nameHex="4772f6df65"
modules[3].sourcePath="s\u00fcd/Gr\ufffd\ufffde.MOD"
modules[3].sourcePathHex="73c3bc642f4772f6df652e4d4f44"
modules[3].redirectionLine=2
modules[3].importedBy=null
modules[3].imports[0].name="A"
modules[3].imports[0].line=2
modules[3].imports[1].name="SYSTEM"
modules[3].imports[1].line=2
modules[3].imports[2].name="X"
modules[3].imports[2].line=3
modules[3].imports[3].name="A"
modules[3].imports[3].line=3
missing[0].name="SYSTEM"
missing[0].importedBy.module="LibX"
missing[0].importedBy.file="s\u00fcd/biblioth\ufffdque/LibX.MOD"
missing[0].importedBy.fileHex="73c3bc642f6269626c696f7468e87175652f4c6962582e4d4f44"
missing[0].importedBy.line=2
missing[0].fileName="SYSTEM.MOD"
missing[0].reason="noMatchingRule"
missing[0].redirectionLine=null
missing[0].searched=[]
missing[1].name="X"
missing[1].importedBy.module="Gr\ufffd\ufffde"
missing[1].importedBy.moduleHex="4772f6df65"
missing[1].importedBy.file="s\u00fcd/Gr\ufffd\ufffde.MOD"
missing[1].importedBy.fileHex="73c3bc642f4772f6df652e4d4f44"
missing[1].importedBy.line=3
missing[1].fileName="X.MOD"
missing[1].reason="notInDirectories"
missing[1].redirectionLine=3
missing[1].searched[0].path="s\u00fcd"
missing[1].searched[1].path="s\u00fcd/biblioth\ufffdque"
missing[1].searched[1].pathHex="73c3bc642f6269626c696f7468e8717565"
cycles[0].modules[0].name="B"
cycles[0].modules[1].name="A"
cycles[0].imports[0].importer="B"
cycles[0].imports[0].imported="A"
cycles[0].imports[0].file="s\u00fcd/B.MOD"
cycles[0].imports[0].line=2
cycles[0].imports[1].importer="A"
cycles[0].imports[1].imported="B"
cycles[0].imports[1].file="s\u00fcd/A.MOD"
cycles[0].imports[1].line=2
warnings[0].message="s\u00fcd/biblioth\ufffdque/LibX.MOD:3: the comment opened here runs to the end of the file; imports after it are not read"
warnings[0].messageHex=")" + Hex(warning) +
                                    "\"\n");
}

// The lines of `flat` that start with one of `prefixes`.
std::string LinesStarting(const std::string& flat, const std::vector<std::string>& prefixes) {
  std::string picked;
  std::size_t begin = 0;
  while (begin < flat.size()) {
    const std::size_t end = flat.find('\n', begin) + 1;
    const std::string line = flat.substr(begin, end - begin);
    for (const std::string& prefix : prefixes) {
      if (line.rfind(prefix, 0) == 0) {
        picked += line;
        break;
      }
    }
    begin = end;
  }
  return picked;
}

TEST(JsonTest, WithoutRedirectionFileIntoAFileWithItsDependencies) {
  if (!HavePython()) GTEST_SKIP() << "no python3 to read the JSON with";
  ScopedTempDir dir;
  WriteFile(dir.Path("P.MOD"), "MODULE P; IMPORT P, Q; END P.\r\n");
  MakeDirectories(dir.Path("out"));
  const ToolRun run =
      RunTool({"--json", "--lf", "-o", "out/p.json", "--depfile=out/p.d", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const std::string document = ReadFile(dir.Path("out/p.json"));
  EXPECT_EQ(document.find('\r'), std::string::npos);
  EXPECT_EQ(Flattened(document), R"(version=1
program.name="P"
program.folder="."
redirectionFile.path="VESK.RED"
redirectionFile.present=false
redirectionFile.rules=[]
modules[0].name="P"
modules[0].sourcePath="P.MOD"
modules[0].redirectionLine=null
modules[0].importedBy=null
modules[0].imports[0].name="P"
modules[0].imports[0].line=1
modules[0].imports[1].name="Q"
modules[0].imports[1].line=1
missing[0].name="Q"
missing[0].importedBy.module="P"
missing[0].importedBy.file="P.MOD"
missing[0].importedBy.line=1
missing[0].fileName="Q.MOD"
missing[0].reason="notInDirectories"
missing[0].redirectionLine=null
missing[0].searched[0].path="."
cycles[0].modules[0].name="P"
cycles[0].imports[0].importer="P"
cycles[0].imports[0].imported="P"
cycles[0].imports[0].file="P.MOD"
cycles[0].imports[0].line=1
warnings=[]
)");
  EXPECT_EQ(ReadFile(dir.Path("out/p.d")), "out/p.json: \\\n  P.MOD \\\n  .\n\nP.MOD:\n\n.:\n");
}

TEST(JsonTest, FullRedirectionTableIsAWarning) {
  if (!HavePython()) GTEST_SKIP() << "no python3 to read the JSON with";
  ScopedTempDir dir;
  std::string redirections;
  for (int i = 0; i < 2047; ++i) redirections += "N" + std::to_string(i) + ".MOD=.\n";
  WriteFile(dir.Path("VESK.RED"), redirections + "*=.\n");
  WriteFile(dir.Path("P.MOD"), "MODULE P; END P.\r\n");
  const ToolRun run = RunTool({"--json", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "m2order: warning: Redirection table is full\n");
  EXPECT_EQ(LinesStarting(Flattened(run.out),
                          {"redirectionFile.rules[2047].", "modules[0].redirectionLine", "warn"}),
            "redirectionFile.rules[2047].line=2048\n"
            "redirectionFile.rules[2047].pattern=\"*\"\n"
            "redirectionFile.rules[2047].directories[0].path=\".\"\n"
            "modules[0].redirectionLine=2048\n"
            "warnings[0].message=\"Redirection table is full\"\n");
}

// Validates `document` against docs/m2order-json.schema.json with python3's
// jsonschema; returns false when that is not there.
bool MatchesSchema(const std::string& document) {
  const PythonRun python = RunPython(
      "import json, sys\n"
      "try:\n"
      "    import jsonschema\n"
      "except ImportError:\n"
      "    sys.exit(3)\n"
      "with open(r'" M2ORDER_SOURCE_DIR
      "/docs/m2order-json.schema.json', encoding='utf-8') as f:\n"
      "    schema = json.load(f)\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "jsonschema.Draft202012Validator(schema).validate(json.loads(sys.stdin.read()))\n",
      document);
  if (!python.ran || python.status == 3) return false;
  EXPECT_EQ(python.status, 0) << python.err;
  return true;
}

TEST(JsonTest, DocumentsMatchTheSchema) {
  if (!HavePython()) GTEST_SKIP() << "no python3 to check the JSON with";
  ScopedTempDir dir;
  WriteOldTree(dir);
  // A module whose file name is too long to look for, and an empty rule.
  WriteFile(dir.Path("P.MOD"), "MODULE P; IMPORT " + std::string(510, 'L') + ", A, Z; END P.\r\n");
  WriteFile(dir.Path("A.MOD"), "MODULE A; IMPORT A; END A.\r\n");
  WriteFile(dir.Path("VESK.RED"), "Z.MOD =\r\n*.MOD = .\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--json", std::string(kFolder) + "/" + kProgram},
        std::vector<std::string>{"--json", "--lf", "P"}}) {
    const ToolRun run = RunTool(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    if (!MatchesSchema(run.out)) GTEST_SKIP() << "no python3 with jsonschema to check with";
  }
}

// P imports A twice, SYSTEM and X; A and B import each other; B imports
// LibX in lib, which imports SYSTEM. SYSTEM matches no redirection; X is
// not found.
void WriteWhyTree(const ScopedTempDir& dir) {
  WriteFile(dir.Path("VESK.RED"), "Lib*.MOD = lib\r\n?.MOD = .\r\n");
  WriteFile(dir.Path("P.MOD"), "MODULE P;\r\nIMPORT A, SYSTEM;\r\nIMPORT X, A;\r\nEND P.\r\n");
  WriteFile(dir.Path("A.MOD"), "MODULE A;\r\nIMPORT B;\r\nEND A.\r\n");
  WriteFile(dir.Path("B.MOD"), "MODULE B;\r\nFROM A IMPORT y;\r\nIMPORT LibX;\r\nEND B.\r\n");
  WriteFile(dir.Path("lib/LibX.MOD"), "MODULE LibX;\r\nIMPORT SYSTEM;\r\nEND LibX.\r\n");
}

TEST(WhyTest, ChainsOfImports) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status = 0;
  };
  const std::vector<Case> cases = {
      {{"--why", "LibX", "P"},
       NativePath("P (P.MOD)\r\n-> A (P.MOD:3)\r\n-> B (A.MOD:2)\r\n-> LibX (B.MOD:3)\r\n"),
       ""},
      // A and B import each other: the chain is the one the traversal took.
      {{"--why=B", "--lf", "P"}, "P (P.MOD)\n-> A (P.MOD:3)\n-> B (A.MOD:2)\n", ""},
      {{"--why", "A", "P"}, "P (P.MOD)\r\n-> A (P.MOD:3)\r\n", ""},
      {{"--why", "P", "P"}, "P (P.MOD)\r\n", ""},
      // Without a source: nothing on standard output; the chain is told
      // with the error, then where it was looked for, and status 1.
      {{"--why", "SYSTEM", "P"},
       "",
       NativePath("m2order: no source found for SYSTEM, reached by P (P.MOD) -> A (P.MOD:3) "
                  "-> B (A.MOD:2) -> LibX (B.MOD:3) -> SYSTEM (lib/LibX.MOD:2)\n") +
           "m2order:   SYSTEM.MOD matches no line of VESK.RED\n"
           "m2order:   not found\n",
       1},
      {{"--why", "X", "P"},
       "",
       "m2order: no source found for X, reached by P (P.MOD) -> X (P.MOD:3)\n"
       "m2order:   X.MOD matches VESK.RED:2 \"?.MOD\"\n"
       "m2order:   not in .\n"
       "m2order:   not found\n",
       1},
      // Not in the program: names are told apart by letter case.
      {{"--why", "Q", "P"},
       "",
       "m2order: Q is not in the program P: none of its modules imports it\n",
       1},
      {{"--why", "libx", "P"},
       "",
       "m2order: libx is not in the program P: none of its modules imports it\n",
       1},
  };
  ScopedTempDir dir;
  WriteWhyTree(dir);
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "]";
    SCOPED_TRACE(label);
    const ToolRun run = RunTool(c.args, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(WhyTest, ImportInADefinitionModuleNamesThatFile) {
  ScopedTempDir dir;
  WriteFile(dir.Path("P.MOD"), "MODULE P;\r\nIMPORT A;\r\nEND P.\r\n");
  WriteFile(dir.Path("A.MOD"), "MODULE A;\r\nEND A.\r\n");
  WriteFile(dir.Path("A.DEF"), "DEFINITION MODULE A;\r\nIMPORT B;\r\nEND A.\r\n");
  WriteFile(dir.Path("B.MOD"), "MODULE B;\r\nEND B.\r\n");
  const ToolRun run = RunTool({"--definitions", "--why", "B", "--lf", "P"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "P (P.MOD)\n-> A (P.MOD:2)\n-> B (A.DEF:2)\n");
}

TEST(WhyTest, IntoAFileOnlyWhenTheModuleIsFound) {
  ScopedTempDir dir;
  WriteWhyTree(dir);
  ToolRun run = RunTool({"--why=B", "-o", "why.txt", "P"}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(dir.Path("why.txt")), "P (P.MOD)\r\n-> A (P.MOD:3)\r\n-> B (A.MOD:2)\r\n");
  run = RunTool({"--why=X", "-o", "why.txt", "P"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(dir.Path("why.txt")), "P (P.MOD)\r\n-> A (P.MOD:3)\r\n-> B (A.MOD:2)\r\n");
}

// The import graph as --dot draws it.
struct Drawn {
  std::set<std::string> nodes;
  std::set<std::string> dashed;  // nodes drawn as modules without a source
  std::set<std::string> boxed;   // nodes inside a cycle's box
  std::map<std::pair<std::string, std::string>, bool> edges;  // each with: drawn red
};

// Reads the lines of a DOT graph as --lf --dot writes them.
Drawn ReadDot(const std::string& dot) {
  Drawn drawn;
  const auto unquote = [](const std::string& text, std::size_t* at) {
    const std::size_t begin = text.find('"', *at) + 1;
    const std::size_t end = text.find('"', begin);
    *at = end + 1;
    return text.substr(begin, end - begin);
  };
  bool inBox = false;
  std::size_t begin = 0;
  while (begin < dot.size()) {
    const std::size_t end = dot.find('\n', begin);
    const std::string line = dot.substr(begin, end - begin);
    begin = end + 1;
    if (line.find("subgraph cluster_") != std::string::npos) inBox = true;
    if (line == "  }") inBox = false;
    if (line.find("  \"") != 0 && line.find("    \"") != 0) continue;
    std::size_t at = 0;
    const std::string from = unquote(line, &at);
    if (line.find(" -> ", at) == at) {
      const std::string to = unquote(line, &at);
      drawn.edges[{from, to}] = line.find("[color=red]") != std::string::npos;
      continue;
    }
    drawn.nodes.insert(from);
    if (line.find("style=dashed") != std::string::npos) drawn.dashed.insert(from);
    if (inBox) drawn.boxed.insert(from);
  }
  return drawn;
}

// For each node, the nodes reached from it by one edge or more.
std::map<std::string, std::set<std::string>> Reached(const Drawn& drawn) {
  std::map<std::string, std::set<std::string>> reached;
  for (const std::string& node : drawn.nodes) {
    std::vector<std::string> todo = {node};
    std::set<std::string>& seen = reached[node];
    while (!todo.empty()) {
      const std::string at = todo.back();
      todo.pop_back();
      for (const auto& [edge, red] : drawn.edges) {
        if (edge.first == at && seen.insert(edge.second).second) todo.push_back(edge.second);
      }
    }
  }
  return reached;
}

// A program of 60 modules, each importing SYSTEM, which has no source, the
// next module and up to five of the twelve after it; some import one of the
// three before them, which makes a cycle, and every third one of the other
// two modules without a source.
void WriteTangledProgram(const ScopedTempDir& dir) {
  std::mt19937 random(21);
  constexpr int kModules = 60;
  const std::vector<std::string> missing = {"InOut", "RealMath"};
  for (int i = 0; i < kModules; ++i) {
    std::vector<std::string> imports;
    const auto import = [&](int to) {
      if (to < kModules) imports.push_back("M" + std::to_string(to));
    };
    import(i + 1);
    for (int k = static_cast<int>(random() % 6); k > 0; --k) {
      import(i + 1 + static_cast<int>(random() % 12));
    }
    if (i > 3 && random() % 8 == 0) import(i - 1 - static_cast<int>(random() % 3));
    if (i % 3 == 0) imports.push_back(missing[random() % missing.size()]);
    std::string clauses = "IMPORT SYSTEM";
    for (const std::string& name : imports) clauses += ", " + name;
    WriteFile(dir.Path("M" + std::to_string(i) + ".MOD"),
              "MODULE M" + std::to_string(i) + ";\r\n" + clauses + ";\r\nEND.\r\n");
  }
}

TEST(DotTest, ReducedGraphKeepsEveryOrderConstraintAndMarksCycles) {
  ScopedTempDir dir;
  WriteTangledProgram(dir);
  const ToolRun full = RunTool({"--dot", "--lf", "M0"}, dir.path());
  const ToolRun reduced = RunTool({"--dot", "--reduce", "--lf", "M0"}, dir.path());
  const ToolRun found = RunTool({"--lf", "--dot", "--no-missing", "--reduce", "M0"}, dir.path());
  for (const ToolRun* run : {&full, &reduced, &found}) {
    ASSERT_EQ(run->status, 0);
    EXPECT_EQ(run->err, "");
  }
  const Drawn whole = ReadDot(full.out);
  const Drawn less = ReadDot(reduced.out);
  const Drawn foundOnly = ReadDot(found.out);
  ASSERT_EQ(whole.nodes.size(), 63u);
  ASSERT_EQ(whole.dashed, (std::set<std::string>{"SYSTEM", "InOut", "RealMath"}));

  // The reduction draws the same modules, fewer imports, each one drawn
  // before, and every module reaches what it reached: the order each
  // import asks for still follows from what is drawn.
  EXPECT_EQ(less.nodes, whole.nodes);
  EXPECT_LT(less.edges.size(), whole.edges.size() / 2);
  for (const auto& [edge, red] : less.edges) {
    ASSERT_EQ(whole.edges.count(edge), 1u) << edge.first << " -> " << edge.second;
    EXPECT_EQ(whole.edges.at(edge), red);
  }
  const auto reached = Reached(whole);
  EXPECT_EQ(Reached(less), reached);

  // An import is red, and a module boxed, exactly when it lies on a cycle.
  const auto onCycle = [&](const std::string& a, const std::string& b) {
    return reached.at(a).count(b) != 0 && reached.at(b).count(a) != 0;
  };
  std::set<std::string> cyclic;
  for (const auto& [edge, red] : whole.edges) {
    EXPECT_EQ(red, onCycle(edge.first, edge.second)) << edge.first << " -> " << edge.second;
  }
  for (const std::string& node : whole.nodes) {
    if (onCycle(node, node)) cyclic.insert(node);
  }
  EXPECT_FALSE(cyclic.empty());
  EXPECT_EQ(whole.boxed, cyclic);
  EXPECT_EQ(less.boxed, cyclic);

  // Without the modules that have no source, the others reach each other as before.
  std::set<std::string> withSource = whole.nodes;
  for (const std::string& node : whole.dashed) withSource.erase(node);
  EXPECT_EQ(foundOnly.nodes, withSource);
  EXPECT_TRUE(foundOnly.dashed.empty());
  auto reachedFound = reached;
  for (auto& [node, targets] : reachedFound) {
    for (const std::string& gone : whole.dashed) targets.erase(gone);
  }
  for (const std::string& gone : whole.dashed) reachedFound.erase(gone);
  EXPECT_EQ(Reached(foundOnly), reachedFound);
}

}  // namespace
}  // namespace m2order::test
