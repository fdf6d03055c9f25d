// SPDX-License-Identifier: Apache-2.0
#include "driver/output.h"

#include <cstdint>

#include "driver/graph.h"
#include "text/utf8.h"

namespace m2order {
namespace {

// `text` as a DOT string: quoted, with quotes and backslashes escaped.
// Graphviz reads DOT as UTF-8, so a byte that is no part of a UTF-8
// character (an encoded surrogate is none) is shown as \xHH, its value in
// two hexadecimal digits. No name holds a backslash, so an escaped name
// cannot be mistaken for another.
std::string DotString(std::string_view text) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    char32_t codePoint;
    if (!DecodeUtf8(text, &pos, &codePoint) || IsSurrogate(codePoint)) {
      const auto byte = static_cast<unsigned char>(text[start]);
      // DOT shows a doubled backslash as one.
      quoted.append("\\\\x").push_back(kHexDigits[byte >> 4]);
      quoted.push_back(kHexDigits[byte & 0xF]);
      pos = start + 1;
      continue;
    }
    if (codePoint == '"' || codePoint == '\\') quoted.push_back('\\');
    quoted.append(text.substr(start, pos - start));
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
    if (withPaths && !entry.definitionPath.empty()) text.append("\t").append(entry.definitionPath);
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
