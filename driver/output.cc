// SPDX-License-Identifier: Apache-2.0
#include "driver/output.h"

#include <cstdint>

#include "driver/graph.h"

namespace m2order {
namespace {

// `text` as a DOT string: quoted, with quotes and backslashes escaped.
std::string DotString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

// `path` as make reads a file name: blanks and "#" behind a backslash, "$"
// doubled. Ninja reads its depfiles the same way.
std::string MakePath(std::string_view path) {
  std::string escaped;
  for (const char c : path) {
    if (c == ' ' || c == '\t' || c == '#') escaped.push_back('\\');
    if (c == '$') escaped.push_back('$');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace

std::string FormatOrder(const Traversal& traversal, bool withPaths, std::string_view lineEnd) {
  std::string text;
  for (const ModuleIndex module : traversal.order()) {
    const ModuleEntry& entry = traversal.modules()[module];
    text.append(entry.name);
    if (withPaths) text.append("\t").append(entry.sourcePath);
    text.append(lineEnd);
  }
  return text;
}

std::string FormatDot(const Traversal& traversal, DotOptions options, std::string_view lineEnd) {
  const ModuleTable& modules = traversal.modules();
  const auto drawn = [&](ModuleIndex module) {
    return !options.noMissing || !modules[module].sourcePath.empty();
  };
  std::vector<ImportEdge> edges;
  for (const ImportEdge& edge : traversal.imports()) {
    if (drawn(edge.second)) edges.push_back(edge);
  }
  const Components components = FindComponents(edges);
  if (options.reduce) edges = ReduceEdges(edges, components);

  std::string text = "digraph m2order {";
  text.append(lineEnd);
  text.append("  node [shape=box];").append(lineEnd);
  const auto node = [&](ModuleIndex module, std::string_view indent) {
    const ModuleEntry& entry = modules[module];
    text.append(indent).append(DotString(entry.name));
    if (entry.sourcePath.empty()) text.append(" [style=dashed, fontcolor=gray40, color=gray40]");
    text.append(";").append(lineEnd);
  };
  // Each cycle's box goes where its first module would stand.
  std::vector<bool> boxed(components.count, false);
  std::uint32_t cycles = 0;
  for (ModuleIndex module = 0; module < modules.moduleCount(); ++module) {
    if (!drawn(module)) continue;
    const std::uint32_t component = components.of[module];
    if (!components.isCycle[component]) {
      node(module, "  ");
      continue;
    }
    if (boxed[component]) continue;
    boxed[component] = true;
    text.append("  subgraph cluster_cycle").append(std::to_string(++cycles)).append(" {");
    text.append(lineEnd);
    text.append("    label=\"import cycle\"; color=red; fontcolor=red;").append(lineEnd);
    for (ModuleIndex member = module; member < modules.moduleCount(); ++member) {
      if (components.of[member] == component) node(member, "    ");
    }
    text.append("  }").append(lineEnd);
  }
  for (const auto& [importer, imported] : edges) {
    text.append("  ").append(DotString(modules[importer].name));
    text.append(" -> ").append(DotString(modules[imported].name));
    if (components.of[importer] == components.of[imported]) text.append(" [color=red]");
    text.append(";").append(lineEnd);
  }
  text.append("}").append(lineEnd);
  return text;
}

bool FormatDepfile(std::string_view target, const std::vector<std::string>& prerequisites,
                   std::string* text, std::string* bad) {
  *text = MakePath(target) + ":";
  for (const std::string& path : prerequisites) {
    if (path.find_first_of("\r\n") != std::string::npos) {
      *bad = path;
      return false;
    }
    text->append(" \\\n  ").append(MakePath(path));
  }
  text->push_back('\n');
  return true;
}

}  // namespace m2order
