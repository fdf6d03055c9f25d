// SPDX-License-Identifier: Apache-2.0
// A table of wildcard patterns compiled for first-match look-ups.
#ifndef M2ORDER_WILDCARD_PATTERN_SET_H_
#define M2ORDER_WILDCARD_PATTERN_SET_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wildcard/literal_automaton.h"

namespace m2order {

// Patterns in the order they are added, and the first of them that a name
// matches by WildcardMatch. A look-up reads the name a few times and then
// verifies, in table order, only patterns whose chosen literal it found in
// the name; its cost does not depend on how many patterns the set holds,
// only on the name's length and on how many of those patterns come before
// the answer.
//
// Usage: Add every pattern, call Finish once, then call FirstMatch as often
// as needed. FirstMatch changes nothing and may run on several threads at
// once.
class PatternSet {
 public:
  // Appends a copy of `pattern` (any bytes; "*" and "?" are the wildcards).
  // REQUIRES: Finish has not been called.
  void Add(std::string_view pattern);

  // Sets room aside for `patterns` patterns in all, as vector::reserve does.
  void Reserve(std::size_t patterns);

  // Builds the look-up structures over the patterns added.
  // REQUIRES: called once, after the last Add.
  void Finish();

  std::size_t size() const { return ends_.size(); }

  // The index of the first pattern, in the order added, that `name` matches
  // by WildcardMatch; size() when none does. Any name length is accepted.
  // REQUIRES: Finish has been called.
  std::size_t FirstMatch(std::string_view name) const;

 private:
  // A pattern filed under its literal, with what turns most names away
  // before WildcardMatch is asked.
  struct Candidate {
    // Its first and last up to 8 bytes, packed as a name's are (see
    // NameSummary in the .cc): the name's, and-ed with the mask, must give
    // these bytes.
    std::uint64_t headBytes;
    std::uint64_t headMask;
    std::uint64_t tailBytes;
    std::uint64_t tailMask;
    // Bit b % 64 set for each byte b other than a wildcard that the head
    // and the tail leave out: a name must hold them all.
    std::uint64_t needs;
    std::size_t fixed;      // its bytes other than "*": the shortest name it matches
    std::uint32_t pattern;  // its index
    bool star;              // it holds a "*", so longer names match it too
  };

  // Where the pieces of a pattern that Add recorded are: pieceKeys_[first]
  // to pieceKeys_[first + pieces - 1], weighed (see the .cc); none when it
  // holds only "*" and "?".
  struct PieceSpan {
    std::size_t first = 0;
    std::uint8_t pieces = 0;
  };

  // A literal found in a name: the candidates filed under it from
  // candidates_[at] to candidates_[end - 1], the next of them `pattern`.
  struct Cursor {
    std::uint32_t pattern;
    std::uint32_t at;
    std::uint32_t end;
  };

  // What Finish learns of the pieces of the patterns, and what a look-up
  // learns of a name (see the .cc).
  struct Pieces;
  class NameSummary;

  std::string_view Pattern(std::size_t i) const {
    const std::size_t begin = i == 0 ? kPad : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }

  // For Add: keeps the pieces that are weighed of the pattern being added,
  // whose pieces start at pieceKeys_[first], returning their number.
  std::uint8_t ThinPieces(std::size_t first);

  // The steps of Finish, in order (see the .cc).
  std::vector<std::uint32_t> SortOut();
  Pieces WeighPieces(const std::vector<std::uint32_t>& keyed) const;
  std::vector<LiteralAutomaton::Literal> ChooseLiterals(
      const std::vector<std::uint32_t>& keyed, const Pieces& pieces,
      std::vector<std::uint32_t>* literalOf) const;
  void FilePatterns(const std::vector<std::uint32_t>& keyed, std::vector<std::uint32_t>* literalOf,
                    std::size_t literals);

  // The steps of FirstMatch. FindLiterals puts the cursors of the literals
  // in `name` whose first candidate comes before `best` into `cursors`, in
  // table order, and returns their number; when they do not fit, it returns
  // how many it found, more than fit. MergeCandidates gives the first of
  // their candidates that `name` matches if it comes before `best`, else
  // `best`.
  std::size_t FindLiterals(std::string_view name, std::size_t best,
                           std::span<Cursor> cursors) const;
  std::size_t MergeCandidates(std::string_view name, std::size_t best,
                              std::span<Cursor> cursors) const;
  // Whether the name that `summary` describes can match `candidate` at all.
  static bool Admits(const Candidate& candidate, NameSummary& summary);

  // Zero bytes before the first pattern in text_ and after the last, so
  // that eight bytes may be read from or up to any byte of any of them.
  static constexpr std::size_t kPad = 8;
  // The patterns back to back, each with letters folded and runs of "*"
  // made one "*", which WildcardMatch treats alike; pattern i ends at
  // ends_[i] and starts where the one before it ends (at kPad for the
  // first).
  std::string text_;
  std::vector<std::size_t> ends_;
  // Until Finish: where each pattern's pieces are, and the pieces to be
  // weighed, each its bytes from the top byte of the key down and its
  // length.
  std::vector<PieceSpan> pieceSpans_;
  std::vector<std::uint64_t> pieceKeys_;
  std::vector<std::uint8_t> pieceLengths_;

  // For the patterns without a literal byte: byLength_[n] is the first of
  // them that a name of length n matches, the last entry standing for every
  // longer name; size() when none does.
  std::vector<std::uint32_t> byLength_;

  // Finds the literals of the other patterns in a name.
  LiteralAutomaton automaton_;
  // candidates_[literalStarts_[k]] to candidates_[literalStarts_[k + 1] - 1]:
  // the patterns filed under literal k, in table order; until Finish, each
  // pattern's candidate as Add measured it, in table order.
  std::vector<Candidate> candidates_;
  std::vector<std::uint32_t> literalStarts_;
  // blockLengths_[b]: the shortest and the longest name that any of
  // candidates_[b * kBlock] to candidates_[b * kBlock + kBlock - 1] can
  // match (kBlock: see the .cc).
  struct LengthRange {
    std::size_t shortest;
    std::size_t longest;
  };
  std::vector<LengthRange> blockLengths_;
};

}  // namespace m2order

#endif  // M2ORDER_WILDCARD_PATTERN_SET_H_
