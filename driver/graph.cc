// SPDX-License-Identifier: Apache-2.0
#include "driver/graph.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>

namespace m2order {
namespace {

constexpr std::uint32_t kUnseen = UINT32_MAX;

// The edges by importer: those of module m are targets[first[m]] up to
// targets[first[m + 1]].
struct Adjacency {
  std::vector<std::uint32_t> first;
  std::vector<ModuleIndex> targets;
};

Adjacency ByImporter(const std::vector<ImportEdge>& edges) {
  Adjacency adjacency;
  adjacency.first.assign(kModuleSlots + 1, 0);
  for (const auto& [from, to] : edges) ++adjacency.first[from + 1];
  for (std::size_t m = 0; m < kModuleSlots; ++m) adjacency.first[m + 1] += adjacency.first[m];
  adjacency.targets.resize(edges.size());
  std::vector<std::uint32_t> next(adjacency.first.begin(), adjacency.first.end() - 1);
  for (const auto& [from, to] : edges) adjacency.targets[next[from]++] = to;
  return adjacency;
}

// Tarjan's algorithm, with an explicit stack of visits in place of
// recursion: a chain of imports may be as long as there are modules.
class ComponentFinder {
 public:
  explicit ComponentFinder(const std::vector<ImportEdge>& edges) : adjacency_(ByImporter(edges)) {
    components_.of.assign(kModuleSlots, kUnseen);
  }

  Components Find() {
    for (ModuleIndex root = 0; root < kModuleSlots; ++root) {
      if (index_[root] == kUnseen) Walk(root);
    }
    return std::move(components_);
  }

 private:
  struct Visit {
    ModuleIndex module;
    std::uint32_t nextEdge;
  };

  // Visits every module reached from `root`, closing each component as its
  // first module's visit ends.
  void Walk(ModuleIndex root) {
    Reach(root);
    while (!visits_.empty()) {
      Visit& visit = visits_.back();
      const ModuleIndex module = visit.module;
      if (visit.nextEdge < adjacency_.first[module + 1]) {
        const ModuleIndex next = adjacency_.targets[visit.nextEdge++];
        if (index_[next] == kUnseen) {
          Reach(next);
        } else if (onStack_[next]) {
          low_[module] = std::min(low_[module], index_[next]);
        }
        continue;
      }
      visits_.pop_back();
      if (!visits_.empty()) {
        const ModuleIndex parent = visits_.back().module;
        low_[parent] = std::min(low_[parent], low_[module]);
      }
      if (low_[module] == index_[module]) Close(module);
    }
  }

  void Reach(ModuleIndex module) {
    index_[module] = low_[module] = counter_++;
    stack_.push_back(module);
    onStack_[module] = true;
    visits_.push_back({module, adjacency_.first[module]});
  }

  // `module` is the first of its component to be reached: the component is
  // what the stack holds from it up.
  void Close(ModuleIndex module) {
    const std::uint32_t component = components_.count++;
    std::size_t size = 0;
    ModuleIndex member;
    do {
      member = stack_.back();
      stack_.pop_back();
      onStack_[member] = false;
      components_.of[member] = component;
      ++size;
    } while (member != module);
    components_.isCycle.push_back(size > 1);
  }

  const Adjacency adjacency_;
  Components components_;
  std::vector<std::uint32_t> index_ = std::vector<std::uint32_t>(kModuleSlots, kUnseen);
  std::vector<std::uint32_t> low_ = std::vector<std::uint32_t>(kModuleSlots, 0);
  std::vector<bool> onStack_ = std::vector<bool>(kModuleSlots, false);
  std::vector<ModuleIndex> stack_;
  std::vector<Visit> visits_;
  std::uint32_t counter_ = 0;
};

}  // namespace

Components FindComponents(const std::vector<ImportEdge>& edges) {
  Components components = ComponentFinder(edges).Find();
  for (const auto& [from, to] : edges) {
    if (from == to) components.isCycle[components.of[from]] = true;
  }
  return components;
}

std::vector<ImportEdge> ReduceEdges(const std::vector<ImportEdge>& edges,
                                    const Components& components) {
  const std::uint32_t count = components.count;
  // The graph of the components, each edge once.
  std::vector<std::vector<std::uint32_t>> successors(count);
  for (const auto& [from, to] : edges) {
    const std::uint32_t a = components.of[from];
    const std::uint32_t b = components.of[to];
    if (a != b) successors[a].push_back(b);
  }
  // Components from the last ones imported (number 0) up: those a component
  // reaches are known before its own. Its successors are taken nearest
  // first, highest number first: one that a nearer successor reaches needs
  // no edge of its own.
  const std::size_t words = (count + 63) / 64;
  std::vector<std::uint64_t> reaches(count * words, 0);
  const auto bit = [](std::uint32_t c) { return std::uint64_t{1} << (c % 64); };
  std::vector<std::vector<std::uint32_t>> kept(count);
  for (std::uint32_t a = 0; a < count; ++a) {
    std::vector<std::uint32_t>& next = successors[a];
    std::sort(next.begin(), next.end(), std::greater<>());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    std::uint64_t* reach = &reaches[a * words];
    for (const std::uint32_t b : next) {
      if ((reach[b / 64] & bit(b)) != 0) continue;
      kept[a].push_back(b);
      const std::uint64_t* further = &reaches[b * words];
      for (std::size_t w = 0; w < words; ++w) reach[w] |= further[w];
      reach[b / 64] |= bit(b);
    }
  }
  std::vector<ImportEdge> reduced;
  for (const auto& [from, to] : edges) {
    const std::uint32_t a = components.of[from];
    const std::uint32_t b = components.of[to];
    if (a != b) {
      // The first edge between the two components stands for them all.
      const auto at = std::find(kept[a].begin(), kept[a].end(), b);
      if (at == kept[a].end()) continue;
      kept[a].erase(at);
    }
    reduced.push_back({from, to});
  }
  return reduced;
}

}  // namespace m2order
