// SPDX-License-Identifier: Apache-2.0
// Loads arbitrary bytes as the redirection file of the base directory "base",
// checks the table, then looks file names up in it and module sources
// through it, and compares each result with a plain first-match walk of the
// table.
//
// Files are taken to exist in about two directories out of three, decided by
// a hash of the path, so that the path found tells which redirection was
// used. The names looked for are a few fixed ones, the first words of the
// input, which are likely to share prefixes and suffixes with its patterns,
// and names whose found path would be just inside or just over the limit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/checks.h"
#include "location/redirections.h"
#include "location/source_lookup.h"
#include "testing/memory_file_system.h"
#include "text/text.h"
#include "wildcard/wildcard.h"

namespace {

using namespace m2order;
using fuzz::Check;

constexpr std::string_view kBase = "base";
constexpr std::size_t kInputWords = 8;
constexpr std::size_t kBoundaryDirectories = 4;

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

// Serves the redirection file; a search finds a file when a hash of the
// joined path says so.
class HashedFileSystem : public test::MemoryFileSystem {
 public:
  explicit HashedFileSystem(std::string_view redirections)
      : MemoryFileSystem(test::MemorySource::kUnlimited) {
    AddFile(std::string(kBase) + "\\" + std::string(kRedirectionFile), redirections);
  }

  bool SearchDirectory(std::string_view directory, std::string_view fileName, std::string* path,
                       FileError* error) override {
    error->code = 0;
    std::string joined(directory);
    joined += '/';
    joined += fileName;
    if (std::hash<std::string>()(joined) % 3 == 0) return false;
    *path = std::move(joined);
    return true;
  }
};

// RedirectionTable::FirstMatch as a walk of the whole table in order.
std::size_t ReferenceFirstMatch(const RedirectionTable& table, std::string_view fileName) {
  std::size_t i = 0;
  while (i < table.size() && !WildcardMatch(fileName, table.pattern(i))) ++i;
  return i;
}

// FindSource by the walk: the directories of the first redirection the file
// name matches, none of them or the path found as long as a name may be.
bool ReferenceFind(const RedirectionTable& table, FileSystem& fileSystem, std::string_view name,
                   std::string* path) {
  path->clear();
  const std::string fileName = std::string(name) + std::string(kSourceExtension);
  if (fileName.size() >= kNameLimit) return false;
  const std::size_t first = ReferenceFirstMatch(table, fileName);
  if (first == table.size()) return false;
  for (const std::string& directory : table.directories(first)) {
    FileError error;
    if (directory.size() < kNameLimit &&
        fileSystem.SearchDirectory(directory, fileName, path, &error) &&
        path->size() < kNameLimit) {
      return true;
    }
  }
  path->clear();
  return false;
}

// The names looked up: a few fixed ones, the first words of the input, and
// names whose source, found in one of the first directories of the
// redirection that long names of "L" match first, would have a path of
// kNameLimit - 1 characters (the longest kept) or kNameLimit (the shortest
// dropped).
std::vector<std::string> Names(std::string_view input, const RedirectionTable& table) {
  std::vector<std::string> names = {"A",
                                    "B",
                                    "Missing",
                                    "",
                                    "a",
                                    std::string(kNameLimit - 5, 'L'),
                                    std::string(kNameLimit - 4, 'L')};
  for (std::size_t i = 0; i < input.size() && names.size() < 7 + kInputWords;) {
    if (!IsWordChar(input[i])) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < input.size() && IsWordChar(input[i])) ++i;
    names.emplace_back(input.substr(begin, i - begin));
  }
  const std::size_t first = table.FirstMatch(std::string(kNameLimit / 2, 'L') + ".MOD");
  if (first == table.size()) return names;
  const std::vector<std::string>& directories = table.directories(first);
  for (std::size_t i = 0; i < directories.size() && i < kBoundaryDirectories; ++i) {
    // The path adds "/" and the extension to the name.
    const std::size_t fixed = directories[i].size() + 1 + kSourceExtension.size();
    if (fixed + 1 >= kNameLimit) continue;
    names.emplace_back(kNameLimit - 1 - fixed, 'L');
    names.emplace_back(kNameLimit - fixed, 'L');
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  HashedFileSystem fileSystem(input);
  RedirectionTable table;
  const LoadResult loaded = LoadRedirections(kBase, fileSystem, &table);
  Check(loaded.readError == 0);
  Check(loaded.path == "base\\VESK.RED");
  Check(table.size() <= kRedirections);
  Check(loaded.tableFull == (table.size() == kRedirections));
  Check(loaded.tooLongLine == 0 || !loaded.tableFull);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view pattern = table.pattern(i);
    Check(pattern.find('=') == std::string_view::npos);
    Check(pattern.size() <= kPatternLimit);
    Check(Trim(pattern).size() == pattern.size() || pattern.size() == kPatternLimit);
    for (const std::string& path : table.directories(i)) {
      const bool kept = (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
                        (path.size() >= 2 && path[1] == ':');
      Check(kept || path.substr(0, kBase.size() + 1) == "base\\");
    }
  }

  std::string found;
  std::string expected;
  for (const std::string& name : Names(input, table)) {
    const std::string fileName = name + std::string(kSourceExtension);
    Check(table.FirstMatch(fileName) == ReferenceFirstMatch(table, fileName));
    Check(table.FirstMatch(name) == ReferenceFirstMatch(table, name));
    FileError error;
    const bool ok = FindSource(table, fileSystem, name, &found, &error);
    Check(error.code == 0);
    Check(ok == ReferenceFind(table, fileSystem, name, &expected));
    Check(found == expected);
    Check(ok != found.empty());
  }
  return 0;
}
