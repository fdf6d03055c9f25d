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
  std::string text;
  for (const ModuleIndex module : traversal.order()) {
    const ModuleEntry& entry = traversal.modules()[module];
    text.append(entry.name);
    if (withPaths) text.append("\t").append(entry.sourcePath);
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
