#include "location/redirections.h"

#include <algorithm>
#include <bit>

#include "os/line_reader.h"
#include "wildcard/wildcard.h"

namespace m2order {
namespace {

// Hashing of index keys: FNV-1a over the letters folded as WildcardMatch
// folds them (a-z onto A-Z, every other byte as it is), one byte at a time so
// that the hashes of all prefixes of a name come in one pass.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;

std::uint64_t HashStep(std::uint64_t hash, char c) {
  const auto byte = static_cast<unsigned char>(c);
  const unsigned char folded = byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
  return (hash ^ folded) * 1099511628211ull;
}

// Hash of `key` read forwards (prefixes) or backwards (suffixes).
std::uint64_t KeyHash(std::string_view key, bool backwards) {
  std::uint64_t hash = kHashStart;
  for (std::size_t i = 0; i < key.size(); ++i) {
    hash = HashStep(hash, key[backwards ? key.size() - 1 - i : i]);
  }
  return hash;
}

void File(PatternIndex::Filed& filed, std::uint64_t hash, std::size_t keyLength,
          std::string_view suffix, std::uint32_t entry) {
  filed.byHash.push_back(
      {hash, KeyHash(suffix, true), static_cast<std::uint32_t>(suffix.size()), entry});
  filed.longestKey = std::max(filed.longestKey, keyLength);
}

// Sorts the hashes and finds where each bucket starts: about one hash per
// bucket, so that a look-up reads one or two.
void FinishFiling(PatternIndex::Filed& filed) {
  std::vector<PatternIndex::Filed::Keyed>& byHash = filed.byHash;
  std::sort(byHash.begin(), byHash.end(),
            [](const auto& a, const auto& b) { return a.hash < b.hash; });
  filed.bits = std::max(1, static_cast<int>(std::bit_width(byHash.size())));
  const std::uint64_t buckets = std::uint64_t{1} << filed.bits;
  filed.starts.resize(buckets + 1);
  std::uint32_t place = 0;
  for (std::uint64_t bucket = 0; bucket <= buckets; ++bucket) {
    while (place < byHash.size() && byHash[place].hash >> (64 - filed.bits) < bucket) ++place;
    filed.starts[bucket] = place;
  }
}

// Adds the entries filed under `hash` whose suffix the name can end with to
// `candidates`. ends[k] is the hash of the name's last k characters read
// backwards, for k up to the name's length or the longest suffix.
void AddFiled(const PatternIndex::Filed& filed, std::uint64_t hash,
              const std::vector<std::uint64_t>& ends, std::vector<std::uint32_t>& candidates) {
  const std::uint64_t bucket = hash >> (64 - filed.bits);
  for (std::uint32_t i = filed.starts[bucket]; i < filed.starts[bucket + 1]; ++i) {
    const PatternIndex::Filed::Keyed& keyed = filed.byHash[i];
    if (keyed.hash == hash && keyed.suffixLength < ends.size() &&
        ends[keyed.suffixLength] == keyed.suffixHash) {
      candidates.push_back(keyed.entry);
    }
  }
}

}  // namespace

LoadResult LoadRedirections(RedirectionTable& table, std::string_view baseDirectory,
                            FileSystem& fileSystem, LineSink& out) {
  LoadResult result;
  table.count = 0;
  Text<kRedirectionLine> path;
  path.Assign(baseDirectory);
  path.Append("\\");
  path.Append(kRedirectionFile);
  result.path = path.view();

  std::unique_ptr<ByteSource> file = fileSystem.OpenFile(path.view());
  if (file == nullptr) {
    table.entries[0].pattern.Assign("*");
    ParseDirectoryList(table, 0, baseDirectory, ".");
    table.count = 1;
    IndexPatterns(table);
    return result;
  }

  LineReader reader(*file);
  Text<kRedirectionLine> line;
  while (table.count < kRedirections) {
    std::size_t length = 0;
    const LineStatus status = reader.ReadLine(line.ref(), &length);
    if (status == LineStatus::kTooLong) {
      result.tooLongLine = reader.lineNumber();
      break;
    }
    if (status == LineStatus::kError) {
      result.readFailed = true;
      result.readError = reader.error();
      break;
    }
    if (status == LineStatus::kEnd || length == 0) break;

    const std::string_view text = line.view();
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    // The directory list is what follows the "=" within the line's first
    // kPattern characters.
    const std::string_view head = text.substr(0, kPattern);
    const std::string_view list =
        equals < head.size() ? head.substr(equals + 1) : std::string_view();
    Redirection& entry = table.entries[table.count];
    entry.pattern.Assign(TrimmedView(text.substr(0, equals)));
    ParseDirectoryList(table, table.count, baseDirectory, list);
    ++table.count;
  }
  if (table.count == kRedirections) out.WriteLine(kTableFullMessage);
  IndexPatterns(table);
  return result;
}

void IndexPatterns(RedirectionTable& table) {
  PatternIndex& index = table.index;
  index = PatternIndex();
  for (std::uint32_t i = 0; i < table.count; ++i) {
    const std::string_view pattern = table.entries[i].pattern.view();
    const std::size_t first = pattern.find_first_of("*?");
    const std::size_t last = pattern.find_last_of("*?");
    const std::string_view prefix = pattern.substr(0, first);
    const std::string_view suffix =
        last == std::string_view::npos ? std::string_view() : pattern.substr(last + 1);
    index.longestSuffix = std::max(index.longestSuffix, suffix.size());
    if (!prefix.empty()) {
      File(index.byPrefix, KeyHash(prefix, false), prefix.size(), suffix, i);
    } else if (!suffix.empty()) {
      File(index.bySuffix, KeyHash(suffix, true), suffix.size(), suffix, i);
    } else {
      index.unkeyed.push_back(i);
    }
  }
  FinishFiling(index.byPrefix);
  FinishFiling(index.bySuffix);
}

std::uint32_t FirstMatchingRedirection(const RedirectionTable& table, std::string_view fileName) {
  // Every entry is filed once, and the prefixes (suffixes) looked up differ
  // in length, so no entry comes twice unless two of them share a hash; the
  // sort puts the candidates in table order.
  const PatternIndex& index = table.index;
  const std::size_t endLengths = std::min(fileName.size(), index.longestSuffix);
  std::vector<std::uint64_t> ends(endLengths + 1, kHashStart);
  for (std::size_t n = 1; n <= endLengths; ++n) {
    ends[n] = HashStep(ends[n - 1], fileName[fileName.size() - n]);
  }
  std::vector<std::uint32_t> candidates;
  candidates.reserve(index.unkeyed.size() + 16);
  candidates = index.unkeyed;
  std::uint64_t hash = kHashStart;
  for (std::size_t n = 0; n < std::min(fileName.size(), index.byPrefix.longestKey); ++n) {
    hash = HashStep(hash, fileName[n]);
    AddFiled(index.byPrefix, hash, ends, candidates);
  }
  for (std::size_t n = 1; n <= index.bySuffix.longestKey && n < ends.size(); ++n) {
    AddFiled(index.bySuffix, ends[n], ends, candidates);
  }
  std::sort(candidates.begin(), candidates.end());
  for (const std::uint32_t i : candidates) {
    if (WildcardMatch(fileName, table.entries[i].pattern.view())) return i;
  }
  return table.count;
}

void ParseDirectoryList(RedirectionTable& table, std::uint32_t entry,
                        std::string_view baseDirectory, std::string_view list) {
  std::unique_ptr<DirNode>& head = table.entries[entry].directories;
  head.reset();
  DirNode* tail = nullptr;
  std::string_view rest = TrimmedView(list.substr(0, kPattern));
  while (!rest.empty()) {
    Text<kName> item;
    const std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) {
      item.Assign(rest);
      rest = {};
    } else {
      // Trimmed before it is stored, so that an item too long for the text is
      // cut (and so marked unusable) rather than shortened to a different path.
      item.Assign(TrimmedView(rest.substr(0, semicolon)));
      rest = TrimmedView(rest.substr(semicolon + 1));
    }
    ResolveDirectory(baseDirectory, item.ref());
    auto node = std::make_unique<DirNode>();
    node->path.Assign(item.view());
    DirNode* added = node.get();
    (tail == nullptr ? head : tail->next) = std::move(node);
    tail = added;
  }
}

void ResolveDirectory(std::string_view baseDirectory, TextRef item) {
  const std::string_view text = item.view();
  if (!text.empty() && (text[0] == '/' || text[0] == '\\')) return;
  if (text.size() >= 2 && text[1] == ':') return;
  std::string joined(baseDirectory);
  joined.push_back('\\');
  joined.append(text);
  item.Assign(joined);
}

}  // namespace m2order
