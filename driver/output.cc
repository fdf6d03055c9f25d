// SPDX-License-Identifier: Apache-2.0
#include "driver/output.h"

#include <cstdint>

#include "driver/graph.h"
#include "text/text.h"
#include "text/utf8.h"

namespace m2order {
namespace {

// `text` as a DOT string: quoted, with quotes and backslashes escaped.
// Graphviz reads DOT as UTF-8, so a byte that is no part of a UTF-8
// character (an encoded surrogate is none) is shown as \xHH, its value in
// two hexadecimal digits. No name holds a backslash, so an escaped name
// cannot be mistaken for another.
std::string DotString(std::string_view text) {
  std::string quoted = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    char32_t codePoint;
    if (!DecodeUtf8(text, &pos, &codePoint) || IsSurrogate(codePoint)) {
      const auto byte = static_cast<unsigned char>(text[start]);
      // DOT shows a doubled backslash as one.
      quoted.push_back('\\');
      AppendHexByte(byte, &quoted);
      pos = start + 1;
      continue;
    }
    if (codePoint == '"' || codePoint == '\\') quoted.push_back('\\');
    quoted.append(text.substr(start, pos - start));
  }
  return quoted + "\"";
}

// Sets *word to `path` as a word of a dependency file that GNU make and
// ninja both read as `path`. Returns "", or else why there is no such word.
std::string DepfileWord(std::string_view path, bool directory, std::string* word) {
  word->clear();
  // make reads a word that starts with "~" as a home directory's path.
  if (path.starts_with('~')) word->append("./");
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r') return "holds a line end";
    if (c == '\t') return "holds a tab";
    if (byte < 0x20 || byte == 0x7F) return "holds a control character";
    // ninja ends a path at any of these, backslash or not; make reads a
    // word with "=" as a variable's value.
    if (std::string_view("\"&'*;<>=?^`|").find(c) != std::string_view::npos) {
      return std::string("holds \"") + c + "\"";
    }
    switch (c) {
      case '\\': {
        // Before a blank, a run of backslashes is read alike (see below);
        // before these, make and ninja read it differently.
        const std::size_t next = path.find_first_not_of('\\', i);
        if (next != std::string_view::npos &&
            std::string_view("#:$%").find(path[next]) != std::string_view::npos) {
          return std::string("holds \"\\\" before \"") + path[next] + "\"";
        }
        word->push_back(c);
        break;
      }
      case ' ': {
        // 2N+1 backslashes and a blank are N backslashes and a blank.
        const std::size_t backslashes = word->size() - (word->find_last_not_of('\\') + 1);
        word->append(backslashes + 1, '\\').push_back(' ');
        break;
      }
      case '#':
      case ':':
        word->push_back('\\');
        word->push_back(c);
        break;
      case '$':
        word->append("$$");
        break;
      default:
        word->push_back(c);
    }
  }
  // make reads a word that ends in ")" as an archive member, and neither
  // reads one that ends in ":" or "\" as written; a directory's path can go
  // on with "/." instead.
  const char last = path.empty() ? '\0' : path.back();
  if (last == ':' || last == ')' || last == '\\') {
    if (!directory) return std::string("ends in \"") + last + "\"";
    word->append("/.");
  }
  return "";
}

}  // namespace

std::string FormatOrder(const Traversal& traversal, bool withPaths, std::string_view lineEnd) {
  // The lines are written twice: into `put` that counts their bytes, then
  // into the text, which then has the room for them from the start.
  const auto write = [&](auto put) {
    for (const ModuleIndex module : traversal.order()) {
      const ModuleEntry& entry = traversal.modules()[module];
      put(entry.name);
      for (const std::string_view path :
           {entry.sourcePath, traversal.modules().definitionPath(module)}) {
        if (withPaths && !path.empty()) {
          put("\t");
          put(path);
        }
      }
      put(lineEnd);
    }
  };
  std::size_t size = 0;
  write([&](std::string_view part) { size += part.size(); });
  std::string text;
  text.reserve(size);
  write([&](std::string_view part) { text.append(part); });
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

bool FormatDepfile(std::string_view target, const std::vector<Prerequisite>& prerequisites,
                   std::string* text, UnwritablePath* unwritable) {
  std::string word;
  std::string reason = DepfileWord(target, false, &word);
  // make would read a rule for a target with "%" as a pattern rule.
  if (reason.empty() && target.find('%') != std::string_view::npos) reason = "holds \"%\"";
  if (!reason.empty()) {
    *unwritable = {std::string(target), reason};
    return false;
  }
  *text = word + ":";
  std::string emptyRules;
  for (const Prerequisite& prerequisite : prerequisites) {
    reason = DepfileWord(prerequisite.path, prerequisite.directory, &word);
    if (!reason.empty()) {
      *unwritable = {prerequisite.path, reason};
      return false;
    }
    text->append(" \\\n  ").append(word);
    // An empty rule for a path with "%" would be a pattern rule that
    // makes nothing; one with an empty recipe (" ;", which ninja passes
    // over) makes the file when it is gone.
    const bool pattern = prerequisite.path.find('%') != std::string::npos;
    emptyRules.append("\n").append(word).append(pattern ? ": ;\n" : ":\n");
  }
  text->push_back('\n');
  text->append(emptyRules);
  return true;
}

}  // namespace m2order
