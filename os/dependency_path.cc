// SPDX-License-Identifier: Apache-2.0
#include "os/dependency_path.h"

#include <utility>
#include <vector>

namespace m2order {
namespace {

// A path taken apart: its root, as written, and the names after it.
struct Parts {
  std::string root;
  std::vector<std::string> names;
};

Parts Split(std::string_view path, const DependencyPaths::Platform& platform) {
  Parts parts;
  const std::size_t rootLength = platform.RootLength(path);
  parts.root = path.substr(0, rootLength);
  std::string name;
  for (std::size_t i = rootLength; i <= path.size(); ++i) {
    if (i < path.size() && !platform.IsSeparator(path[i])) {
      name.push_back(path[i]);
      continue;
    }
    if (!name.empty() && name != ".") parts.names.push_back(name);
    name.clear();
  }
  return parts;
}

std::string Join(const std::string& root, const std::vector<std::string>& names, char separator) {
  std::string path = root;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) path.push_back(separator);
    path.append(names[i]);
  }
  return path;
}

}  // namespace

PathKind DependencyPaths::KindOf(const std::string& path) {
  const auto kept = kinds_.find(path);
  if (kept != kinds_.end()) return kept->second;
  const PathKind kind = platform_.KindOf(path);
  kinds_.emplace(path, kind);
  return kind;
}

std::string DependencyPaths::Of(std::string_view path) {
  const Parts given = Split(path, platform_);
  // `at` names what has been reached: the root, then only names that are
  // there, so that the walk stops at the nearest one above what is missing.
  Parts at{given.root, {}};
  for (const std::string& name : given.names) {
    if (name != "..") {
      at.names.push_back(name);
      if (KindOf(Join(at.root, at.names, separator_)) != PathKind::kAbsent) continue;
      at.names.pop_back();
      break;
    }
    if (at.names.empty() || at.names.back() == "..") {
      // Above the start of a relative path: kept, as both tools keep it. A
      // root's parent is the root.
      if (at.root.empty() || !platform_.IsSeparator(at.root.back())) at.names.push_back(name);
      continue;
    }
    const std::string here = Join(at.root, at.names, separator_);
    const PathKind kind = KindOf(here);
    if (kind == PathKind::kLinkedDirectory) {
      // The link's parent directory is not where ".." leads.
      std::string real;
      if (!platform_.RealPath(here, &real)) break;
      at = Split(real, platform_);
    } else if (kind != PathKind::kDirectory) {
      break;  // the system finds nothing past a file
    }
    if (!at.names.empty()) at.names.pop_back();
  }
  std::string spelt = platform_.SpellRoot(at.root);
  spelt += Join("", at.names, '/');
  return spelt.empty() ? "." : spelt;
}

}  // namespace m2order
