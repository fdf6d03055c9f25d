// Loads arbitrary bytes as the redirection file of the base directory "base",
// checks the table, then looks for module sources through it and compares
// each result with a plain first-match scan of the table.
//
// Files are taken to exist in about two directories out of three, decided by
// a hash of the path, so that the path found tells which redirection was
// used. The names looked for are a few fixed ones and the first words of the
// input, which are likely to share prefixes and suffixes with its patterns.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks.h"
#include "fuzz/memory_file_system.h"
#include "location/redirections.h"
#include "location/source_lookup.h"
#include "tests/sinks.h"
#include "text/text.h"
#include "wildcard/wildcard.h"

namespace {

using namespace m2order;
using fuzz::Check;

constexpr std::string_view kBase = "base";
constexpr std::size_t kInputWords = 8;

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

// Serves the redirection file; a search finds a file when a hash of the
// joined path says so.
class HashedFileSystem : public FileSystem {
 public:
  explicit HashedFileSystem(std::string_view redirections) : redirections_(redirections) {}

  std::unique_ptr<ByteSource> OpenFile(std::string_view path) override {
    if (path != "base\\VESK.RED") return nullptr;
    return std::make_unique<fuzz::MemorySource>(redirections_);
  }

  bool SearchDirectory(std::string_view directory, std::string_view fileName,
                       TextRef path) override {
    std::string joined(directory);
    joined += '/';
    joined += fileName;
    return std::hash<std::string>()(joined) % 3 != 0 && joined.size() < path.capacity() &&
           path.Assign(joined);
  }

 private:
  std::string_view redirections_;
};

// FindSource as a scan of the whole table in order.
bool ReferenceFind(const RedirectionTable& table, FileSystem& fileSystem, std::string_view name,
                   TextRef path) {
  path.Clear();
  Text<kName> fileName;
  if (!fileName.Assign(name) || !fileName.Append(kSourceExtension) || fileName.full()) {
    return false;
  }
  for (std::uint32_t i = 0; i < table.count; ++i) {
    if (!WildcardMatch(fileName.view(), table.entries[i].pattern.view())) continue;
    for (const DirNode* node = table.entries[i].directories.get(); node != nullptr;
         node = node->next.get()) {
      if (!node->path.full() &&
          fileSystem.SearchDirectory(node->path.view(), fileName.view(), path)) {
        return true;
      }
    }
    break;
  }
  path.Clear();
  return false;
}

std::vector<std::string> Names(std::string_view input) {
  std::vector<std::string> names = {
      "A", "B", "Missing", "", "a", std::string(kName - 5, 'L'), std::string(kName - 4, 'L')};
  for (std::size_t i = 0; i < input.size() && names.size() < 7 + kInputWords;) {
    if (!IsWordChar(input[i])) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < input.size() && IsWordChar(input[i])) ++i;
    names.emplace_back(input.substr(begin, i - begin));
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Allocated once: the table is large.
  static RedirectionTable* const table = new RedirectionTable;

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  HashedFileSystem fileSystem(input);
  test::StringSink out;
  const LoadResult loaded = LoadRedirections(*table, kBase, fileSystem, out);
  Check(!loaded.readFailed);
  Check(loaded.path == "base\\VESK.RED");
  Check(table->count <= kRedirections);
  Check(out.text == (table->count == kRedirections ? "Redirection table is full\r\n" : ""));
  for (std::uint32_t i = 0; i < table->count; ++i) {
    const std::string_view pattern = table->entries[i].pattern.view();
    Check(pattern.find('=') == std::string_view::npos);
    Check(TrimmedView(pattern).size() == pattern.size() || table->entries[i].pattern.full());
    for (const DirNode* node = table->entries[i].directories.get(); node != nullptr;
         node = node->next.get()) {
      const std::string_view path = node->path.view();
      const bool kept = (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
                        (path.size() >= 2 && path[1] == ':');
      Check(kept || path.substr(0, kBase.size() + 1) == "base\\");
    }
  }

  Text<kName> found;
  Text<kName> expected;
  for (const std::string& name : Names(input)) {
    const bool ok = FindSource(*table, fileSystem, name, found.ref());
    Check(ok == ReferenceFind(*table, fileSystem, name, expected.ref()));
    Check(found.view() == expected.view());
    Check(ok != found.empty());
  }
  return 0;
}
