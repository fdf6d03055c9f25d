// SPDX-License-Identifier: Apache-2.0
#include "driver/output.h"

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
    if (withPaths && !entry.definitionPath.empty()) text.append("\t").append(entry.definitionPath);
    text.append(lineEnd);
  }
  return text;
}

std::string FormatDot(const Traversal& traversal, std::string_view lineEnd) {
  const ModuleTable& modules = traversal.modules();
  std::string text = "digraph m2order {";
  text.append(lineEnd);
  text.append("  node [shape=box];").append(lineEnd);
  for (ModuleIndex module = 0; module < modules.moduleCount(); ++module) {
    const ModuleEntry& entry = modules[module];
    text.append("  ").append(DotString(entry.name));
    if (entry.sourcePath.empty()) text.append(" [style=dashed, fontcolor=gray40, color=gray40]");
    text.append(";").append(lineEnd);
  }
  for (const auto& [importer, imported] : traversal.imports()) {
    text.append("  ").append(DotString(modules[importer].name));
    text.append(" -> ").append(DotString(modules[imported].name)).append(";").append(lineEnd);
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
