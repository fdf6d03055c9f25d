// SPDX-License-Identifier: Apache-2.0
// A table of wildcard patterns compiled for first-match look-ups.
#ifndef M2ORDER_WILDCARD_PATTERN_SET_H_
#define M2ORDER_WILDCARD_PATTERN_SET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace m2order {

// Patterns in the order they are added, and the first of them that a name
// matches by WildcardMatch. A look-up reads the name a few times and then
// verifies, in table order, only patterns whose chosen literal it found in
// the name; its cost does not depend on how many patterns the set holds,
// only on the name's length and on how many of those patterns come before
// the answer.
//
// Usage: Add every pattern, call Finish, then call FirstMatch as often as
// needed. FirstMatch changes nothing and may run on several threads at once.
class PatternSet {
 public:
  // Most patterns a set holds: the automaton numbers its states in 32 bits,
  // each with room for a byte beside it.
  static constexpr std::size_t kMaxPatterns = std::size_t{1} << 20;

  // Appends a copy of `pattern` (any bytes; "*" and "?" are the wildcards).
  // REQUIRES: size() < kMaxPatterns.
  void Add(std::string_view pattern);

  // Sets room aside for `patterns` patterns in all, as vector::reserve does.
  void Reserve(std::size_t patterns) { patterns_.reserve(patterns); }

  // Builds the look-up structures over every pattern added so far; called
  // again after further Adds, builds them anew.
  void Finish();

  std::size_t size() const { return patterns_.size(); }

  // The index of the first pattern, in the order added, that `name` matches
  // by WildcardMatch; size() when none does. Any name length is accepted.
  // Patterns added since the last Finish are still found, but tried one by
  // one after the others.
  std::size_t FirstMatch(std::string_view name) const;

 private:
  // Name lengths from minLength to maxLength.
  struct LengthRange {
    std::size_t minLength;
    std::size_t maxLength;
    bool Holds(std::size_t length) const { return length >= minLength && length <= maxLength; }
  };

  // A pattern that holds a literal byte, filed under one literal of it.
  struct Keyed {
    std::uint32_t pattern;  // its index
    LengthRange lengths;    // the name lengths it can match
    // Its first and last up to 8 bytes, packed as a name's are (see
    // NameHead and NameTail): the name's, and-ed with the mask, must give
    // these bytes.
    std::uint64_t headBytes;
    std::uint64_t headMask;
    std::uint64_t tailBytes;
    std::uint64_t tailMask;
  };

  // A state of the automaton that finds the literals in a name, other than
  // the root. A state is numbered by its slot in states_ plus one, the root
  // being 0; the slot is that of the trie edge that leads to it.
  struct State {
    // (parent state << 8 | byte) + 1 of the edge that leads here; 0 marks a
    // free slot.
    std::uint32_t edge;
    std::uint32_t fail;  // the longest proper suffix of this state's text that is a state
    // The longest literal that ends this state's text, as its number + 1; 0
    // when none does.
    std::uint32_t output;
    // Bit c % 32 set for each byte c of an edge out of this state, so that
    // most bytes without an edge are turned down before the table is probed.
    std::uint32_t childBytes;
  };

  std::string_view Pattern(std::size_t i) const;
  // The state after `state` reads byte `c` along a trie edge; 0 when there
  // is no such edge (no edge leads back to the root).
  std::uint32_t Child(std::uint32_t state, unsigned char c) const;
  // What Finish measures of a pattern (see the .cc).
  struct Shape;
  // Sorts the patterns with a run into keyed_, each under its chosen literal
  // (see the .cc), and builds the automaton over those literals.
  void BuildKeyed(const std::vector<Shape>& withRun);

  // The patterns, each with letters folded and runs of "*" made one "*",
  // which WildcardMatch treats alike.
  std::vector<std::string> patterns_;

  // For the patterns without a literal byte: byLength_[n] is the first of
  // them that a name of length n matches, the last entry standing for every
  // longer name; size() when none does.
  std::vector<std::uint32_t> byLength_;

  // keyed_[literalStarts_[k]] to keyed_[literalStarts_[k + 1] - 1]: the
  // patterns filed under literal k, in table order.
  std::vector<Keyed> keyed_;
  std::vector<std::uint32_t> literalStarts_;
  // blockLengths_[b] holds every name length that keyed_[b * kBlock] to
  // keyed_[b * kBlock + kBlock - 1] can match (kBlock: see the .cc).
  std::vector<LengthRange> blockLengths_;

  // The automaton over the literals (Aho-Corasick): an open-addressing
  // table of its states keyed by their edges; rootChild_[c] is the state
  // that the root reaches by byte c, 0 when none; nextOutput_[k] is the
  // longest literal shorter than literal k that ends it, as its number + 1,
  // 0 when none does.
  std::vector<State> states_;
  std::array<std::uint32_t, 256> rootChild_{};
  std::vector<std::uint32_t> nextOutput_;

  // How many patterns the structures above cover.
  std::size_t indexed_ = 0;
};

}  // namespace m2order

#endif  // M2ORDER_WILDCARD_PATTERN_SET_H_
