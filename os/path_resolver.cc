// SPDX-License-Identifier: Apache-2.0
#include "os/path_resolver.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace m2order {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Only the 52 ASCII letters fold; bytes from 0x80 up are parts of other
// characters and compare exactly.
char FoldLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a over the name with letters folded: names equal with letters folded
// hash alike.
std::uint64_t FoldedHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(FoldLetter(c))) * 1099511628211ull;
  }
  return hash;
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return FoldLetter(x) == FoldLetter(y); });
}

}  // namespace

struct PathResolver::Listing {
  // Where an entry's name stands among the names with letters folded.
  struct Folded {
    std::uint64_t hash;   // FoldedHash of the name
    std::uint32_t index;  // in `entries`
  };

  // The entry `name` picks: the one of exactly that name, else the first in
  // byte order of those equal with letters folded; null when there is none.
  const DirectoryEntry* Find(std::string_view name) const {
    // A name equal to an entry's is equal with letters folded too, so a
    // folded hash that no entry has settles most searches at once.
    const auto [from, to] =
        std::equal_range(byFolded.begin(), byFolded.end(), Folded{FoldedHash(name), 0},
                         [](const Folded& a, const Folded& b) { return a.hash < b.hash; });
    if (from == to) return nullptr;
    const auto exact = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const DirectoryEntry& entry, std::string_view wanted) { return entry.name < wanted; });
    if (exact != entries.end() && exact->name == name) return &*exact;
    for (auto it = from; it != to; ++it) {
      if (FoldedEqual(entries[it->index].name, name)) return &entries[it->index];
    }
    return nullptr;
  }

  std::vector<DirectoryEntry> entries;  // sorted by name in byte order; no "." or ".."
  // One for each entry, sorted by hash and among equal hashes by index, so
  // that of the names equal with letters folded the first in byte order
  // comes first.
  std::vector<Folded> byFolded;
};

PathResolver::PathResolver(Platform& platform, char separator)
    : platform_(platform), separator_(separator) {}

PathResolver::~PathResolver() = default;

std::string_view PathResolver::DirectoryOf(const std::string& resolvedPath) {
  return resolvedPath.empty() ? std::string_view(".") : std::string_view(resolvedPath);
}

Resolution PathResolver::Resolve(std::string_view path) {
  // Everything up to the last separator names a directory, mostly one met
  // before, so its resolution is looked up; only the last component is new.
  // A root without a separator at its end ("C:" on Windows) counts as one.
  const auto last = std::find_if(path.rbegin(), path.rend(), IsSeparator).base();
  const std::size_t split =
      std::max(static_cast<std::size_t>(last - path.begin()), platform_.RootLength(path));
  Resolution result;
  Prefix* prefix = nullptr;
  if (split > 0) {
    prefix = &PrefixOf(path.substr(0, split));
    result = prefix->resolution;
  }
  AddComponent(result, path.substr(split), prefix);
  return result;
}

bool PathResolver::ResolveIn(std::string_view directory, std::string_view fileName,
                             Resolution* result) {
  std::string joined(directory);
  joined.push_back(separator_);
  const bool singleComponent = !fileName.empty() && fileName != "." && fileName != ".." &&
                               std::none_of(fileName.begin(), fileName.end(), IsSeparator);
  if (!singleComponent) {
    joined.append(fileName);
    *result = Resolve(joined);
    return true;
  }
  // What Resolve would do with joined + fileName, in steps.
  Prefix& prefix = PrefixOf(joined);
  if (prefix.resolution.last == Resolution::Last::kAbsent) return false;
  const Listing* listing = ListingOf(prefix);
  if (listing != nullptr && listing->Find(fileName) == nullptr) return false;
  *result = prefix.resolution;
  AddComponent(*result, fileName, &prefix);
  return true;
}

PathResolver::Prefix& PathResolver::PrefixOf(std::string_view prefix) {
  const auto kept = prefixes_.find(prefix);
  if (kept != prefixes_.end()) return kept->second;
  Prefix result;
  std::size_t begin = platform_.RootLength(prefix);
  result.resolution.path = platform_.SpellRoot(prefix.substr(0, begin));
  result.resolution.rootSize = result.resolution.path.size();
  while (begin < prefix.size()) {
    const auto end = std::find_if(prefix.begin() + begin, prefix.end(), IsSeparator);
    const auto length = static_cast<std::size_t>(end - prefix.begin()) - begin;
    AddComponent(result.resolution, prefix.substr(begin, length));
    begin += length + 1;
  }
  return prefixes_.emplace(prefix, std::move(result)).first->second;
}

const PathResolver::Listing* PathResolver::ListingOf(Prefix& prefix) {
  if (!prefix.listed) {
    prefix.listing = ListDirectory(DirectoryOf(prefix.resolution.path));
    prefix.listed = true;
  }
  return prefix.listing;
}

void PathResolver::AddComponent(Resolution& result, std::string_view component, Prefix* within) {
  if (component.empty() || component == ".") return;
  const bool inAbsent = result.last == Resolution::Last::kAbsent;
  result.last = Resolution::Last::kAskSystem;
  std::string_view name = component;
  if (component == "..") {
    // Taken as written: following it here could give a different directory
    // than the system does, as when the path went through a link.
  } else if (inAbsent) {
    // Nothing is in a directory that is not there; Windows would list one
    // of another letter case.
    result.last = Resolution::Last::kAbsent;
  } else {
    const Listing* listing =
        within != nullptr ? ListingOf(*within) : ListDirectory(DirectoryOf(result.path));
    if (listing != nullptr) {
      const DirectoryEntry* entry = listing->Find(component);
      if (entry == nullptr) {
        result.last = Resolution::Last::kAbsent;
      } else {
        name = entry->name;
        switch (entry->kind) {
          case EntryKind::kRegular:
            result.last = Resolution::Last::kRegular;
            break;
          case EntryKind::kNotRegular:
            result.last = Resolution::Last::kNotRegular;
            break;
          case EntryKind::kAskSystem:
            break;
        }
      }
    }
  }
  if (result.path.size() > result.rootSize) result.path.push_back(separator_);
  result.path.append(name);
}

const PathResolver::Listing* PathResolver::ListDirectory(std::string_view directory) {
  const auto cached = listings_.find(directory);
  if (cached != listings_.end()) return cached->second.get();

  auto listing = std::make_unique<Listing>();
  std::vector<DirectoryEntry>& entries = listing->entries;
  if (platform_.ListDirectory(std::string(directory), &entries)) {
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    listing->byFolded.reserve(entries.size());
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      listing->byFolded.push_back({FoldedHash(entries[i].name), i});
    }
    std::sort(listing->byFolded.begin(), listing->byFolded.end(),
              [](const Listing::Folded& a, const Listing::Folded& b) {
                return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
              });
  } else {
    // A listing cut short would make names look absent that are there, so a
    // failed listing counts as no listing.
    listing.reset();
  }
  const Listing* result = listing.get();
  listings_.emplace(directory, std::move(listing));
  return result;
}

}  // namespace m2order
