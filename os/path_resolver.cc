// SPDX-License-Identifier: Apache-2.0
#include "os/path_resolver.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "os/separators.h"
#include "text/words.h"

namespace m2order {
namespace {

// True when a byte of `word` is `byte`: the subtraction borrows into a
// byte's high bit first where the byte is 0.
bool HasByte(std::uint64_t word, unsigned char byte) {
  const std::uint64_t zeroWhereEqual = word ^ (byte * kOnes);
  return ((zeroWhereEqual - kOnes) & ~zeroWhereEqual & kHighBits) != 0;
}

bool HasSeparator(std::uint64_t word) {
  for (const char separator : kSeparators) {
    if (HasByte(word, static_cast<unsigned char>(separator))) return true;
  }
  return false;
}

// Names equal with letters folded hash alike.
std::uint64_t FoldedHash(std::string_view name) { return HashWords(name, FoldWord); }

Resolution::Last LastOf(EntryKind kind) {
  switch (kind) {
    case EntryKind::kRegular:
      return Resolution::Last::kRegular;
    case EntryKind::kNotRegular:
      return Resolution::Last::kNotRegular;
    case EntryKind::kAskSystem:
      break;
  }
  return Resolution::Last::kAskSystem;
}

}  // namespace

// A directory's entries, found by name with one probe of a hash table.
struct PathResolver::Listing final : Entries {
  struct Entry {
    std::uint32_t nameOffset;  // in `names`
    std::uint32_t nameSize;
    EntryKind kind;
  };

  // A place in the table: the entry's folded hash is kept there so that a
  // probe looks at the names only of entries that hash alike.
  struct Slot {
    std::uint32_t hash;          // the low half of the folded hash
    std::uint32_t entryPlusOne;  // 0 for an empty place
  };

  void Add(std::string_view name, EntryKind kind) override {
    entries.push_back(
        {static_cast<std::uint32_t>(names.size()), static_cast<std::uint32_t>(name.size()), kind});
    names.append(name);
  }

  // Builds the table once every entry is in.
  void Index() {
    // At most half the places are taken, so that a probe meets an empty one
    // soon, and one always is.
    std::size_t places = 2;
    while (places <= 2 * entries.size()) places *= 2;
    shift = 64 - std::countr_zero(places);
    slots.assign(places, Slot{0, 0});
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      const std::uint64_t hash = FoldedHash(Name(entries[i]));
      std::size_t place = PlaceOf(hash);
      while (slots[place].entryPlusOne != 0) place = (place + 1) & (places - 1);
      slots[place] = {static_cast<std::uint32_t>(hash), i + 1};
    }
  }

  std::string_view Name(const Entry& entry) const {
    return std::string_view(names).substr(entry.nameOffset, entry.nameSize);
  }

  // The entry `name` picks: the one of exactly that name, else the first in
  // byte order of those equal with letters folded; null when there is none.
  const Entry* Find(std::string_view name) const { return Find(name, FoldedHash(name)); }

  // The same, `hash` being FoldedHash(name).
  const Entry* Find(std::string_view name, std::uint64_t hash) const {
    // Names equal with letters folded hash alike, so all the candidates,
    // the exact name among them, lie on this one run of taken places.
    const Entry* first = nullptr;
    for (std::size_t place = PlaceOf(hash); slots[place].entryPlusOne != 0;
         place = (place + 1) & (slots.size() - 1)) {
      if (slots[place].hash != static_cast<std::uint32_t>(hash)) continue;
      const Entry& entry = entries[slots[place].entryPlusOne - 1];
      const std::string_view entryName = Name(entry);
      if (entryName == name) return &entry;
      if (FoldedEqual(entryName, name) && (first == nullptr || entryName < Name(*first))) {
        first = &entry;
      }
    }
    return first;
  }

  // The top bits of the hash, which it mixes best.
  std::size_t PlaceOf(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> shift); }

  std::string names;  // every entry's name, back to back
  std::vector<Entry> entries;
  std::vector<Slot> slots;  // a power of two of them
  int shift = 63;           // 64 less the number of bits of a place
};

FileError ListingFailure(const Resolution& resolution) {
  const std::string directory = resolution.path.substr(0, resolution.unlistedSize);
  return {resolution.listError, std::string(PathResolver::DirectoryOf(directory))};
}

PathResolver::Component::Component(std::string_view name) : name_(name) {
  // FoldedHash, with the separators looked for in the same words.
  bool separator = false;
  hash_ = HashWords(name, [&separator](std::uint64_t word) {
    separator = separator || HasSeparator(word);
    return FoldWord(word);
  });
  one_ = !separator && !name.empty() && name != "." && name != "..";
}

PathResolver::PathResolver(Platform& platform, char separator)
    : platform_(platform), separator_(separator) {}

PathResolver::~PathResolver() = default;

std::string_view PathResolver::DirectoryOf(const std::string& resolvedPath) {
  return resolvedPath.empty() ? std::string_view(".") : std::string_view(resolvedPath);
}

const Resolution& PathResolver::Resolve(std::string_view path) {
  // A path just given out, in its resolved spelling, is mostly opened next.
  // Resolving it again would give it back as it is, with the same `last`:
  // each component is an entry's exact name or was taken as written, and the
  // same listings are asked. Only a root must be read alike; on Windows a
  // first component "x:y" taken as written reads as a drive's.
  if (path == answer_.path && platform_.RootLength(path) == answer_.rootSize) return answer_;

  // Everything up to the last separator names a directory, mostly one met
  // before, so its resolution is looked up; only the last component is new.
  // A root without a separator at its end ("C:" on Windows) counts as one.
  const auto last = std::find_if(path.rbegin(), path.rend(), IsSeparator).base();
  const std::size_t split =
      std::max(static_cast<std::size_t>(last - path.begin()), platform_.RootLength(path));
  Prefix* prefix = nullptr;
  if (split > 0) {
    prefix = &PrefixOf(path.substr(0, split));
    answer_ = prefix->resolution;
  } else {
    answer_ = Resolution();
  }
  AddComponent(answer_, path.substr(split), prefix);
  return answer_;
}

const Resolution* PathResolver::ResolveIn(std::string_view directory, std::string_view fileName) {
  const Component component(fileName);
  if (!component.one()) {
    std::string joined(directory);
    joined.push_back(separator_);
    joined.append(fileName);
    return &Resolve(joined);
  }
  return ResolveIn(PrefixOfDirectory(directory), component);
}

const Resolution* PathResolver::ResolveIn(Prefix& directory, const Component& fileName) {
  // What Resolve would do with directory + separator + fileName, in steps.
  if (directory.resolution.last == Resolution::Last::kAbsent) return nullptr;
  const Listing* listing = ListingOf(directory);
  if (listing == nullptr) {
    answer_ = directory.resolution;
    AddComponent(answer_, fileName.name_, &directory);
    return &answer_;
  }
  const Listing::Entry* entry = listing->Find(fileName.name_, fileName.hash_);
  if (entry == nullptr) return nullptr;
  answer_ = directory.resolution;
  AddName(answer_, listing->Name(*entry), LastOf(entry->kind));
  return &answer_;
}

PathResolver::Prefix& PathResolver::PrefixOfDirectory(std::string_view directory) {
  // Searches name the same few directories over and over, spelt the same
  // way: keyed by that spelling, they are found without building the
  // prefix's string.
  const auto kept = directories_.find(directory);
  if (kept != directories_.end()) return *kept->second;
  std::string prefix(directory);
  prefix.push_back(separator_);
  Prefix& result = PrefixOf(prefix);
  directories_.emplace(directory, &result);
  return result;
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
    const Listed& listed = ListDirectory(DirectoryOf(prefix.resolution.path));
    prefix.listing = listed.listing.get();
    prefix.listError = listed.error;
    prefix.listed = true;
  }
  return prefix.listing;
}

void PathResolver::AddComponent(Resolution& result, std::string_view component, Prefix* within) {
  if (component.empty() || component == ".") return;
  if (component == "..") {
    // Taken as written: following it here could give a different directory
    // than the system does, as when the path went through a link.
    AddName(result, component, Resolution::Last::kAskSystem);
    return;
  }
  if (result.last == Resolution::Last::kAbsent) {
    // Nothing is in a directory that is not there; Windows would list one
    // of another letter case.
    AddName(result, component, Resolution::Last::kAbsent);
    return;
  }
  if (result.listError != 0) {
    // A directory on the way is not known for sure: nor is anything in it.
    AddName(result, component, Resolution::Last::kAskSystem);
    return;
  }
  const Listing* listing = nullptr;
  int listError = 0;
  if (within != nullptr) {
    listing = ListingOf(*within);
    listError = within->listError;
  } else {
    const Listed& listed = ListDirectory(DirectoryOf(result.path));
    listing = listed.listing.get();
    listError = listed.error;
  }
  if (listing == nullptr) {
    AddUnlisted(result, component, listError);
    return;
  }
  const Listing::Entry* entry = listing->Find(component);
  if (entry == nullptr) {
    AddName(result, component, Resolution::Last::kAbsent);
  } else {
    AddName(result, listing->Name(*entry), LastOf(entry->kind));
  }
}

void PathResolver::AddUnlisted(Resolution& result, std::string_view component, int error) {
  const std::size_t directorySize = result.path.size();
  AddName(result, component, Resolution::Last::kAskSystem);
  // With no directory there, the system finds nothing in it either. A
  // directory that is there but cannot be listed is passed through by names
  // written exactly, which come first anyway; any other name might be
  // there in other letter case, and only the listing could tell.
  if (error == 0 || platform_.HasEntry(result.path)) return;
  result.listError = error;
  result.unlistedSize = directorySize;
}

void PathResolver::AddName(Resolution& result, std::string_view name, Resolution::Last last) const {
  if (result.path.size() > result.rootSize) result.path.push_back(separator_);
  result.path.append(name);
  result.last = last;
}

const PathResolver::Listed& PathResolver::ListDirectory(std::string_view directory) {
  const auto cached = listings_.find(directory);
  if (cached != listings_.end()) return cached->second;

  // Read into one listing kept for every directory, whose room grows as
  // entries come, then copied at its size: a run lists many directories.
  if (!reading_) reading_ = std::make_unique<Listing>();
  reading_->names.clear();
  reading_->entries.clear();
  Listed listed;
  // A listing cut short would make names look absent that are there, so a
  // failed listing counts as no listing.
  if (platform_.ListDirectory(std::string(directory), *reading_, &listed.error)) {
    listed.listing = std::make_unique<Listing>();
    listed.listing->names = reading_->names;
    listed.listing->entries = reading_->entries;
    listed.listing->Index();
  }
  return listings_.emplace(directory, std::move(listed)).first->second;
}

}  // namespace m2order
