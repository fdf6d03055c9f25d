// SPDX-License-Identifier: Apache-2.0
#include "driver/graph.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace m2order {
namespace {

// Checks FindComponents and ReduceEdges on small graphs, first on fixed cases compared as text,
// then on random ones compared with an exhaustive path search. In both tests the components found
// for a graph are handed to the reduction of that same graph. Text results make one comparison
// cover both the edges and their order, and also label a failing case. The path search shares no
// code with the functions under test, so it can stand as the reference for them.
std::string Shown(const std::vector<ImportEdge>& edges) {
  std::string shown;
  for (const auto& [from, to] : edges)
    shown += std::to_string(from) + ">" + std::to_string(to) + " ";
  return shown;
}

// The modules below `count` grouped by component, cycles marked "*":
// "0 1* 2,3*" for {0}, {1} importing itself and the cycle {2, 3}.
std::string Grouped(const Components& components, ModuleIndex count) {
  std::string shown;
  std::vector<bool> done(count, false);
  for (ModuleIndex m = 0; m < count; ++m) {
    // Groups come out by their lowest module, so the text does not depend on how the components
    // are numbered.
    if (done[m]) continue;
    if (!shown.empty()) shown += " ";
    std::string members;
    for (ModuleIndex n = m; n < count; ++n) {
      if (components.of[n] != components.of[m]) continue;
      done[n] = true;
      members += (members.empty() ? "" : ",") + std::to_string(n);
    }
    shown += members + (components.isCycle[components.of[m]] ? "*" : "");
  }
  return shown;
}

// reach[a][b]: a path of one edge or more leads from a to b.
std::vector<std::vector<bool>> Reach(const std::vector<ImportEdge>& edges, ModuleIndex count) {
  // The diagonal starts false: a module reaches itself only through an import of itself or a
  // cycle.
  std::vector<std::vector<bool>> reach(count, std::vector<bool>(count, false));
  for (const auto& [from, to] : edges) reach[from][to] = true;
  // The module passed through must be the outermost loop: after round k, all paths whose inner
  // modules are at most k are known. With k innermost, some longer paths would be missed.
  for (ModuleIndex k = 0; k < count; ++k) {
    for (ModuleIndex a = 0; a < count; ++a) {
      if (!reach[a][k]) continue;
      for (ModuleIndex b = 0; b < count; ++b) {
        if (reach[k][b]) reach[a][b] = true;
      }
    }
  }
  return reach;
}

TEST(GraphTest, ComponentsAndReduction) {
  struct Case {
    std::vector<ImportEdge> edges;
    std::string components;
    std::string reduced;
  };
  // In the last case 3>0 and 3>2 both lead into the cycle 0,1,2, so only the first stays, while
  // 0>2 stays because it lies within the cycle.
  const Case cases[] = {
      {{}, "0 1 2 3", ""},
      {{{0, 1}, {1, 2}, {0, 2}}, "0 1 2 3", "0>1 1>2 "},
      {{{0, 2}, {0, 1}, {1, 2}}, "0 1 2 3", "0>1 1>2 "},
      {{{0, 0}, {0, 1}}, "0* 1 2 3", "0>0 0>1 "},
      {{{0, 1}, {1, 0}, {0, 2}, {1, 2}}, "0,1* 2 3", "0>1 1>0 0>2 "},
      {{{0, 1}, {1, 2}, {2, 1}, {2, 3}, {0, 3}, {1, 3}}, "0 1,2* 3", "0>1 1>2 2>1 2>3 "},
      {{{0, 1}, {1, 2}, {2, 0}, {0, 2}, {3, 0}, {3, 2}}, "0,1,2* 3", "0>1 1>2 2>0 0>2 3>0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.edges));
    const Components components = FindComponents(c.edges);
    EXPECT_EQ(Grouped(components, 4), c.components);
    EXPECT_EQ(Shown(ReduceEdges(c.edges, components)), c.reduced);
  }
}

// On random graphs the reduction reaches what the whole graph reaches, and
// no edge it keeps between components can go.
TEST(GraphTest, ReductionKeepsWhatEachModuleReachesAndNoMore) {
  // The fixed seed gives the same graphs on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const ModuleIndex count = 2 + random() % 14;
    std::vector<ImportEdge> edges;
    const std::size_t edgeCount = random() % (count * 3);
    for (std::size_t e = 0; e < edgeCount; ++e) {
      const ModuleIndex from = random() % count;
      // Mostly imports of later modules, some back, as programs have them.
      ModuleIndex to = random() % count;
      // The divisor is at least 1 as from is below count; with count 10 and from 7 the result is 7
      // to 9, so a module may import itself.
      if (random() % 5 != 0 && to < from) to = from + random() % (count - from);
      edges.push_back({from, to});
    }
    SCOPED_TRACE(Shown(edges));
    const Components components = FindComponents(edges);
    const std::vector<ImportEdge> reduced = ReduceEdges(edges, components);
    const auto whole = Reach(edges, count);
    EXPECT_EQ(Reach(reduced, count), whole);
    for (const auto& [from, to] : edges) {
      // Components agree with what reaches what.
      EXPECT_EQ(components.of[from] == components.of[to], from == to || whole[to][from]);
      if (components.of[from] != components.of[to]) {
        // ReduceEdges relies on this order: it handles components from 0 up and needs the reach of
        // each successor beforehand.
        EXPECT_LT(components.of[to], components.of[from]);
      }
    }
    for (std::size_t k = 0; k < reduced.size(); ++k) {
      // Edges within a component are all kept, needed or not.
      if (components.of[reduced[k].first] == components.of[reduced[k].second]) continue;
      // Removed by position, so a second copy of an edge between components would leave the reach
      // unchanged and fail here.
      std::vector<ImportEdge> without = reduced;
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(k));
      EXPECT_NE(Reach(without, count), whole) << "needless: " << Shown({reduced[k]});
    }
  }
}

}  // namespace
}  // namespace m2order
