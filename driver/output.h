// SPDX-License-Identifier: Apache-2.0
// What a run writes: the order, the import graph, the dependency file.
#ifndef M2ORDER_DRIVER_OUTPUT_H_
#define M2ORDER_DRIVER_OUTPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "driver/traversal.h"

namespace m2order {

// The modules of traversal.order(), one a line, each line ended by
// `lineEnd`; with `withPaths`, each name followed by a tab and the path of
// its source, and by another tab and the path of its definition module when
// one was read.
std::string FormatOrder(const Traversal& traversal, bool withPaths, std::string_view lineEnd);

// How the import graph is drawn.
struct DotOptions {
  bool reduce = false;     // without the imports that others imply (ReduceEdges)
  bool noMissing = false;  // without the modules whose sources were not found
};

// The import graph in Graphviz DOT: a node for every module met, drawn
// dashed when its source was not found, and an edge for every import. The
// modules of each import cycle are drawn in a red box labelled "import
// cycle", and the imports among them in red.
std::string FormatDot(const Traversal& traversal, DotOptions options, std::string_view lineEnd);

// A file that a dependency file names.
struct Prerequisite {
  std::string path;
  bool directory = false;
};

// A path that a dependency file cannot hold, and why, as "holds ';'".
struct UnwritablePath {
  std::string path;
  std::string reason;
};

// A dependency file as `gcc -MD -MP` writes one: a rule saying that `target`
// depends on each of `prerequisites`, then an empty rule for each of them,
// so that make goes on when one is deleted. Each path is written so that
// GNU make and ninja both read it as that path. Returns false, with
// *unwritable set, when a path is one that they cannot both read.
bool FormatDepfile(std::string_view target, const std::vector<Prerequisite>& prerequisites,
                   std::string* text, UnwritablePath* unwritable);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_OUTPUT_H_
