// SPDX-License-Identifier: Apache-2.0
// What a run writes: the order, the import graph, the dependency file.
#ifndef M2ORDER_DRIVER_OUTPUT_H_
#define M2ORDER_DRIVER_OUTPUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "driver/modules.h"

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

// A Makefile rule saying that `target` depends on `prerequisites`, with
// paths escaped as make and ninja read them. Returns false, setting *bad to
// the path, when a path holds a line end, which neither can read.
bool FormatDepfile(std::string_view target, const std::vector<std::string>& prerequisites,
                   std::string* text, std::string* bad);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_OUTPUT_H_
