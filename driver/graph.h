// SPDX-License-Identifier: Apache-2.0
// The import graph: its import cycles and its transitive reduction.
#ifndef M2ORDER_DRIVER_GRAPH_H_
#define M2ORDER_DRIVER_GRAPH_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "driver/traversal.h"

namespace m2order {

// An import: importer, imported.
using ImportEdge = std::pair<ModuleIndex, ModuleIndex>;

// The strongly connected components of an import graph: the groups of
// modules that import each other, directly or through each other. Every
// module is in one; a module in no cycle is a component of its own.
struct Components {
  // By module: its component. Components are numbered from 0 so that an
  // import from one component into another goes to a lower number.
  std::vector<std::uint32_t> of;
  std::uint32_t count = 0;
  // By component: true when it is an import cycle: it holds two modules or
  // more, or one that imports itself.
  std::vector<bool> isCycle;
};

// The components of the graph of `edges` over the modules below
// kModuleSlots.
Components FindComponents(const std::vector<ImportEdge>& edges);

// The edges of `edges`, in their order, without those that the others
// imply: every edge within a component is kept; of the edges between two
// components, the first is kept when no path through other components
// leads from the one to the other, and none otherwise. A module reaches
// the same modules through the edges kept as through all of them, and no
// edge between components can be left out without changing that.
std::vector<ImportEdge> ReduceEdges(const std::vector<ImportEdge>& edges,
                                    const Components& components);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_GRAPH_H_
