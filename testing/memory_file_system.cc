// SPDX-License-Identifier: Apache-2.0
#include "testing/memory_file_system.h"

#include <cerrno>
#include <functional>
#include <utility>

#include "os/separators.h"

namespace m2order::test {
namespace {

// `path` in its one spelling: "/" between components, without "." and
// empty components, and with a leading separator kept as "/".
std::string NormalPath(std::string_view path) {
  std::string normal = !path.empty() && IsSeparator(path[0]) ? "/" : "";
  std::size_t begin = 0;
  // Using <= gives an empty path or one ending in a separator a last, empty component, which is
  // skipped; begin then passes the size and ends the loop. ".\lib//A.MOD" becomes "lib/A.MOD",
  // while ".." is kept as a component.
  while (begin <= path.size()) {
    std::size_t end = path.find_first_of(kSeparators, begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(begin, end - begin);
    if (!component.empty() && component != ".") {
      if (!normal.empty() && normal.back() != '/') normal += '/';
      normal += component;
    }
    begin = end + 1;
  }
  return normal;
}

// The directory of `normalPath`, a path in its one spelling.
std::string DirectoryOf(const std::string& normalPath) {
  const std::size_t slash = normalPath.rfind('/');
  // "lib/A.MOD" gives "lib"; "A.MOD" gives "", which is also what NormalPath makes of ".".
  return slash == std::string::npos ? "" : normalPath.substr(0, slash);
}

}  // namespace

void MemoryFileSystem::AddFile(std::string_view path, std::string_view contents, std::size_t failAt,
                               int failWith) {
  files_[NormalPath(path)] = File{std::string(contents), failAt, failWith, true};
}

void MemoryFileSystem::AddUnopenableFile(std::string_view path) {
  // OpenFile turns the file down with EACCES before it makes a source, so the read limit and EIO
  // here are never used.
  files_[NormalPath(path)] = File{"", MemorySource::kUnlimited, EIO, false};
}

void MemoryFileSystem::AddUnlistableDirectory(std::string_view directory, int error) {
  unlistable_[NormalPath(directory)] = error;
}

std::unique_ptr<ByteSource> MemoryFileSystem::OpenFile(std::string_view path, FileError* error) {
  // Recorded before any check, so failed opens are listed too, in the caller's spelling.
  opened.push_back(std::string(path));
  error->code = 0;
  const std::string normal = NormalPath(path);
  if (Unlisted(DirectoryOf(normal), error)) return nullptr;
  const auto it = files_.find(normal);
  // A null result with code 0 means the file is not there; the other null results set a code.
  if (it == files_.end()) return nullptr;
  if (!it->second.openable) {
    *error = {EACCES, std::string(path)};
    return nullptr;
  }
  const File& file = it->second;
  // The source only views the string held in files_. Adding other files leaves map entries in
  // place, but replacing this one would change the bytes under an open source.
  return std::make_unique<MemorySource>(file.contents, readSize_, file.failAt, file.failWith);
}

bool MemoryFileSystem::SearchDirectory(std::string_view directory, std::string_view fileName,
                                       std::string* path, FileError* error) {
  std::string joined = std::string(directory) + "/" + std::string(fileName);
  searches.push_back(joined);
  error->code = 0;
  if (Unlisted(NormalPath(directory), error)) return false;
  // Only added files are looked up; what WriteOutputs kept in `written` is not found.
  if (files_.count(NormalPath(joined)) == 0) return false;
  *path = std::move(joined);
  return true;
}

bool MemoryFileSystem::IsDirectory(std::string_view path) {
  const std::string normal = NormalPath(path);
  if (normal.empty()) return true;
  const std::string prefix = normal + "/";
  // Keys are sorted, so the first one not below "lib/" starts with it if any does. The slash in
  // the prefix keeps "lib2/A.MOD" from making "lib" a directory.
  const auto it = files_.lower_bound(prefix);
  return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

std::string MemoryFileSystem::Resolve(std::string_view path) {
  const std::string normal = NormalPath(path);
  return normal.empty() ? "." : normal;
}

bool MemoryFileSystem::IdentifyFile(std::string_view path, FileId* id) {
  const std::string normal = NormalPath(path);
  // The first value differs between the two kinds of id, whatever the hash is. A path's id changes
  // once a file is added or written there.
  if (files_.count(normal) != 0 || written.count(normal) != 0) {
    *id = {1, std::hash<std::string>()(normal), ""};
  } else {
    *id = {0, 0, normal};
  }
  return true;
}

std::string MemoryFileSystem::DependencyPath(std::string_view path) {
  std::string normal = NormalPath(path);
  // With only "lib/A.MOD" added, "lib/no/X.MOD" is cut to "lib/no" and then to "lib", which is a
  // directory.
  while (!normal.empty() && files_.count(normal) == 0 && !IsDirectory(normal)) {
    const std::size_t slash = normal.rfind('/');
    normal.resize(slash == std::string::npos ? 0 : slash);
  }
  return normal.empty() ? "." : normal;
}

int MemoryFileSystem::WriteOutputs(std::span<const Output> outputs, std::size_t* failed) {
  // Every output is checked before the first is stored, so a failure on the last one still leaves
  // `written` as it was.
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (failWrites != 0 && (failPath.empty() || NormalPath(outputs[i].path) == failPath)) {
      *failed = i;
      return failWrites;
    }
  }
  for (const Output& output : outputs) written[NormalPath(output.path)] = output.contents;
  return 0;
}

bool MemoryFileSystem::Unlisted(const std::string& directory, FileError* error) const {
  const auto it = unlistable_.find(directory);
  if (it == unlistable_.end()) return false;
  *error = {it->second, directory.empty() ? "." : directory};
  return true;
}

}  // namespace m2order::test
