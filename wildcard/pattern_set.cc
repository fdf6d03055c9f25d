#include "wildcard/pattern_set.h"

#include <algorithm>
#include <bit>

#include "wildcard/wildcard.h"

namespace m2order {
namespace {

// Hashing of keys: FNV-1a over the letters folded as WildcardMatch folds them
// (a-z onto A-Z, every other byte as it is), one byte at a time so that the
// hashes of all prefixes of a name come in one pass.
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

}  // namespace

void PatternSet::HashFile::Add(std::uint64_t keyHash, std::size_t keyLength,
                               std::string_view suffix, std::uint32_t pattern) {
  byHash.push_back(
      {keyHash, KeyHash(suffix, true), static_cast<std::uint32_t>(suffix.size()), pattern});
  longestKey = std::max(longestKey, keyLength);
}

void PatternSet::HashFile::Finish() {
  // About one hash per bucket, so that a look-up reads one or two.
  std::sort(byHash.begin(), byHash.end(),
            [](const KeyedPattern& a, const KeyedPattern& b) { return a.keyHash < b.keyHash; });
  bits = std::max(1, static_cast<int>(std::bit_width(byHash.size())));
  const std::uint64_t buckets = std::uint64_t{1} << bits;
  starts.resize(buckets + 1);
  std::uint32_t place = 0;
  for (std::uint64_t bucket = 0; bucket <= buckets; ++bucket) {
    while (place < byHash.size() && byHash[place].keyHash >> (64 - bits) < bucket) ++place;
    starts[bucket] = place;
  }
}

void PatternSet::HashFile::AddCandidates(std::uint64_t keyHash,
                                         const std::vector<std::uint64_t>& ends,
                                         std::vector<std::uint32_t>& candidates) const {
  const std::uint64_t bucket = keyHash >> (64 - bits);
  for (std::uint32_t i = starts[bucket]; i < starts[bucket + 1]; ++i) {
    const KeyedPattern& keyed = byHash[i];
    if (keyed.keyHash == keyHash && keyed.suffixLength < ends.size() &&
        ends[keyed.suffixLength] == keyed.suffixHash) {
      candidates.push_back(keyed.pattern);
    }
  }
}

void PatternSet::Add(std::string_view pattern) { patterns_.emplace_back(pattern); }

void PatternSet::Finish() {
  byPrefix_ = HashFile();
  bySuffix_ = HashFile();
  unkeyed_.clear();
  longestSuffix_ = 0;
  for (std::uint32_t i = 0; i < patterns_.size(); ++i) {
    const std::string_view pattern = patterns_[i];
    const std::size_t first = pattern.find_first_of("*?");
    const std::size_t last = pattern.find_last_of("*?");
    const std::string_view prefix = pattern.substr(0, first);
    const std::string_view suffix =
        last == std::string_view::npos ? std::string_view() : pattern.substr(last + 1);
    longestSuffix_ = std::max(longestSuffix_, suffix.size());
    if (!prefix.empty()) {
      byPrefix_.Add(KeyHash(prefix, false), prefix.size(), suffix, i);
    } else if (!suffix.empty()) {
      bySuffix_.Add(KeyHash(suffix, true), suffix.size(), suffix, i);
    } else {
      unkeyed_.push_back(i);
    }
  }
  byPrefix_.Finish();
  bySuffix_.Finish();
}

std::size_t PatternSet::FirstMatch(std::string_view name) const {
  // Every pattern is filed once, and the prefixes (suffixes) looked up
  // differ in length, so no pattern comes twice unless two of them share a
  // hash; the sort puts the candidates in table order.
  const std::size_t endLengths = std::min(name.size(), longestSuffix_);
  std::vector<std::uint64_t> ends(endLengths + 1, kHashStart);
  for (std::size_t n = 1; n <= endLengths; ++n) {
    ends[n] = HashStep(ends[n - 1], name[name.size() - n]);
  }
  std::vector<std::uint32_t> candidates;
  candidates.reserve(unkeyed_.size() + 16);
  candidates = unkeyed_;
  std::uint64_t hash = kHashStart;
  for (std::size_t n = 0; n < std::min(name.size(), byPrefix_.longestKey); ++n) {
    hash = HashStep(hash, name[n]);
    byPrefix_.AddCandidates(hash, ends, candidates);
  }
  for (std::size_t n = 1; n <= bySuffix_.longestKey && n < ends.size(); ++n) {
    bySuffix_.AddCandidates(ends[n], ends, candidates);
  }
  std::sort(candidates.begin(), candidates.end());
  for (const std::uint32_t i : candidates) {
    if (WildcardMatch(name, patterns_[i])) return i;
  }
  return patterns_.size();
}

}  // namespace m2order
