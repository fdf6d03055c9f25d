// SPDX-License-Identifier: Apache-2.0
// First-match look-ups through the redirection patterns of generated trees:
// PatternSet::FirstMatch beside the plain walk that tries every pattern in
// turn with WildcardMatch, and the cost of building the set.
//
// Usage: m2order_pattern_set_bench [benchmark flags] TREE...
// Each TREE is a directory written by gen_tree.py with --dirs: the patterns
// are those of its VESK.RED, the names its modules' file names (NAME.MOD,
// from modules.txt). One iteration looks up one name, the names taken in
// turn, so the time per iteration is the mean time per name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "wildcard/pattern_set.h"
#include "wildcard/wildcard.h"

namespace m2order {
namespace {

struct Tree {
  std::string label;
  std::vector<std::string> patterns;
  std::vector<std::string> names;
};

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The patterns as the tool reads them: the text before "=" of each line,
// blanks around it removed; lines without "=" skipped; an empty line ends
// the table. False, with a message, when a file cannot be read.
bool LoadTree(const std::string& directory, Tree& tree) {
  std::ifstream red(directory + "/VESK.RED", std::ios::binary);
  std::ifstream modules(directory + "/modules.txt");
  if (!red || !modules) {
    std::fprintf(stderr, "%s: cannot read VESK.RED or modules.txt\n", directory.c_str());
    return false;
  }
  tree.label = directory.substr(directory.find_last_of('/') + 1);
  std::string line;
  while (std::getline(red, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) {
      tree.patterns.emplace_back(Trimmed(std::string_view(line).substr(0, equals)));
    }
  }
  while (std::getline(modules, line)) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    tree.names.push_back(name + ".MOD");
  }
  return true;
}

std::size_t PlainWalk(const std::vector<std::string>& patterns, std::string_view name) {
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (WildcardMatch(name, patterns[i])) return i;
  }
  return patterns.size();
}

PatternSet Compiled(const std::vector<std::string>& patterns) {
  PatternSet set;
  set.Reserve(patterns.size());
  for (const std::string& pattern : patterns) set.Add(pattern);
  set.Finish();
  return set;
}

void BM_PlainWalk(benchmark::State& state, const Tree& tree) {
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainWalk(tree.patterns, tree.names[next]));
    next = next + 1 == tree.names.size() ? 0 : next + 1;
  }
}

void BM_PatternSet(benchmark::State& state, const Tree& tree) {
  const PatternSet set = Compiled(tree.patterns);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(set.FirstMatch(tree.names[next]));
    next = next + 1 == tree.names.size() ? 0 : next + 1;
  }
}

void BM_Build(benchmark::State& state, const Tree& tree) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(Compiled(tree.patterns).size());
  }
}

}  // namespace
}  // namespace m2order

int main(int argc, char** argv) {
  using m2order::Tree;
  benchmark::Initialize(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [benchmark flags] TREE...\n", argv[0]);
    return 2;
  }
  // Registered benchmarks keep a reference to their tree.
  static std::vector<Tree> trees(static_cast<std::size_t>(argc - 1));
  for (int i = 1; i < argc; ++i) {
    Tree& tree = trees[static_cast<std::size_t>(i - 1)];
    if (!m2order::LoadTree(argv[i], tree)) return 1;
    // Timing a wrong answer would be pointless: check every name first.
    const m2order::PatternSet set = m2order::Compiled(tree.patterns);
    for (const std::string& name : tree.names) {
      if (set.FirstMatch(name) != m2order::PlainWalk(tree.patterns, name)) {
        std::fprintf(stderr, "%s: PatternSet and the plain walk differ on %s\n", argv[i],
                     name.c_str());
        return 1;
      }
    }
    benchmark::RegisterBenchmark(("PlainWalk/" + tree.label).c_str(), m2order::BM_PlainWalk, tree);
    benchmark::RegisterBenchmark(("PatternSet/" + tree.label).c_str(), m2order::BM_PatternSet,
                                 tree);
    benchmark::RegisterBenchmark(("Build/" + tree.label).c_str(), m2order::BM_Build, tree);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
