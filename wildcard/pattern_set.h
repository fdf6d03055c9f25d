// A list of patterns, searched for the first one a name matches.
#ifndef M2ORDER_WILDCARD_PATTERN_SET_H_
#define M2ORDER_WILDCARD_PATTERN_SET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace m2order {

class PatternSet {
 public:
  // Appends `pattern`; patterns keep the order in which they are added.
  void Add(std::string_view pattern);
  // Prepares the search over the patterns added so far. REQUIRES: called
  // after the last Add and before FirstMatch.
  void Finish();

  std::size_t size() const { return patterns_.size(); }
  std::string_view pattern(std::size_t i) const { return patterns_[i]; }

  // The index of the first pattern, in the order added, that `name`
  // matches by WildcardMatch; size() when none does.
  std::size_t FirstMatch(std::string_view name) const;

 private:
  // Which patterns a name can match, so that a search tries a few instead
  // of all. A pattern's literal prefix is what stands before its first "*"
  // or "?", its literal suffix what stands after its last one (a pattern
  // without either is all prefix). A name matches a pattern only when it
  // begins with the prefix and ends with the suffix, letters compared as
  // WildcardMatch compares them. Patterns are filed under a hash of that
  // prefix, or failing one of that suffix, and carry a hash of their suffix,
  // with letters folded as WildcardMatch folds them; a hash shared by chance
  // only adds a candidate that WildcardMatch then turns down.
  struct KeyedPattern {
    std::uint64_t keyHash;
    std::uint64_t suffixHash;  // of the literal suffix read backwards
    std::uint32_t suffixLength;
    std::uint32_t pattern;
  };
  // Patterns by the hash of their key.
  struct HashFile {
    std::vector<KeyedPattern> byHash;  // sorted by keyHash
    // byHash[starts[b]] to byHash[starts[b + 1] - 1] are the hashes whose
    // top `bits` bits are b.
    std::vector<std::uint32_t> starts;
    int bits = 1;
    std::size_t longestKey = 0;

    void Add(std::uint64_t keyHash, std::size_t keyLength, std::string_view suffix,
             std::uint32_t pattern);
    void Finish();
    // Adds the patterns filed under `keyHash` whose suffix the name can end
    // with to `candidates`. ends[k] is the hash of the name's last k
    // characters read backwards.
    void AddCandidates(std::uint64_t keyHash, const std::vector<std::uint64_t>& ends,
                       std::vector<std::uint32_t>& candidates) const;
  };

  std::vector<std::string> patterns_;
  HashFile byPrefix_;  // patterns with a literal prefix, by that prefix
  HashFile bySuffix_;  // the others with a literal suffix, by that suffix read backwards
  std::vector<std::uint32_t> unkeyed_;  // the patterns with neither, such as "*"; in order
  std::size_t longestSuffix_ = 0;
};

}  // namespace m2order

#endif  // M2ORDER_WILDCARD_PATTERN_SET_H_
