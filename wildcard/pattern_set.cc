// SPDX-License-Identifier: Apache-2.0
#include "wildcard/pattern_set.h"

#include <algorithm>
#include <bit>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "wildcard/wildcard.h"

// How a look-up avoids walking the table.
//
// Every byte of a pattern other than "*" and "?" must appear in a matching
// name, letters folded, and a maximal run of them must appear whole. So each
// pattern with such a run is filed under one piece of it, its literal: up to
// kLiteralLength bytes of one run. The literals of all patterns make one
// Aho-Corasick automaton, which reads the name once and reports every
// literal in it; only the patterns filed under those literals can match.
// Among the pieces of its runs, a pattern is filed under the one that the
// fewest other patterns hold (the longer one on a tie), so that a literal
// many patterns share, like ".MOD", files only the patterns that hold
// nothing rarer. Before WildcardMatch verifies a candidate, its length
// bounds and its first and last 8 bytes are compared with the name's, which
// turns most candidates down in a few instructions, runs of "?" included;
// and the patterns filed under a literal are passed over kBlock at a time
// where none of the kBlock can match the name's length, as when many
// patterns share ".MOD" and differ in how many "?" stand before it.
// The lists of the literals found are merged in table order, one cursor per
// list on a heap, so the first candidate that WildcardMatch accepts is the
// answer, and no pattern after it is looked at.
//
// Patterns with no such byte at all (only "*" and "?") constrain nothing but
// the name's length: a table by length gives the first of them in one step,
// and that answer bounds the candidates of the others.
//
// A copy of an earlier pattern (letters folded, runs of stars made one) can
// never be the first match, so it is filed nowhere.
//
// So a look-up costs one pass over the name, a few instructions for each
// pattern before the answer that is filed under a literal found in the name,
// and WildcardMatch for the few of them that pass the byte comparisons,
// whatever the size of the table. What is left to a table built against
// this is many patterns whose literals all appear in the name, in another
// order or with other bytes between them than the name has: those are
// verified one by one as the plain walk would, but only those.
//
// The automaton keeps the root's edges in a 256-entry array and every other
// edge in one hash table, as dense rows of 256 for up to 8 states per
// pattern would take 16 MB; memory is the folded patterns, 56 bytes per
// pattern and at most 8 states and 8 edges per pattern.
//
// Other designs weighed: a class per pattern shape (exact, prefix, suffix,
// extension, a required literal, else a plain walk) leaves the mixed shapes
// in the plain walk; one bit-parallel automaton over all patterns costs, per
// name byte, a step over every pattern byte of the table, up to 4 M bits
// here; a DFA over all patterns can grow exponentially.
namespace m2order {
namespace {

// Longest literal a pattern is filed under. Longer pieces are rarer, but the
// automaton grows with the literals' length: at most 8 states per pattern.
constexpr std::size_t kLiteralLength = 8;
// How many patterns, in filing order, share one length range.
constexpr std::size_t kBlock = 16;
// Most pieces weighed per pattern when choosing its literal, so that choosing
// stays cheap for patterns of thousands of bytes.
constexpr std::size_t kPiecesWeighed = 32;

unsigned char Folded(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// Bytes of `text` packed into a word, folded, byte j of the window in bits
// 8j to 8j+7, with a mask that is 0xFF for each byte taken: the first up to
// 8 bytes (head), or the last up to 8 aligned at the word's top (tail).
// With `wild`, "?" bytes are left out of the mask.
struct Packed {
  std::uint64_t bytes = 0;
  std::uint64_t mask = 0;
};

Packed PackHead(std::string_view text, bool wild) {
  Packed packed;
  for (std::size_t j = 0; j < std::min<std::size_t>(8, text.size()); ++j) {
    if (wild && text[j] == '?') continue;
    packed.bytes |= std::uint64_t{Folded(static_cast<unsigned char>(text[j]))} << (8 * j);
    packed.mask |= std::uint64_t{0xFF} << (8 * j);
  }
  return packed;
}

Packed PackTail(std::string_view text, bool wild) {
  Packed packed;
  const std::size_t taken = std::min<std::size_t>(8, text.size());
  for (std::size_t j = 8 - taken; j < 8; ++j) {
    const char c = text[text.size() + j - 8];
    if (wild && c == '?') continue;
    packed.bytes |= std::uint64_t{Folded(static_cast<unsigned char>(c))} << (8 * j);
    packed.mask |= std::uint64_t{0xFF} << (8 * j);
  }
  return packed;
}

// A piece of a run: up to kLiteralLength folded bytes, packed as PackHead
// packs them, and the pattern (its place among the patterns with a run)
// that holds it.
struct Piece {
  std::uint64_t bytes;
  std::uint32_t length;
  std::uint32_t holder;
  bool SameText(const Piece& other) const { return bytes == other.bytes && length == other.length; }
  bool operator<(const Piece& other) const {
    return std::tie(bytes, length, holder) < std::tie(other.bytes, other.length, other.holder);
  }
};

// Adds the pieces of the runs of `pattern` that are weighed: every run of up
// to kLiteralLength bytes whole, every window of kLiteralLength bytes of a
// longer one; spread evenly when there are more than kPiecesWeighed.
void AddPieces(std::string_view pattern, std::uint32_t holder, std::vector<Piece>& pieces) {
  std::vector<std::pair<std::size_t, std::size_t>> all;  // start, length
  std::size_t at = 0;
  while (at < pattern.size()) {
    if (IsWildcard(pattern[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < pattern.size() && !IsWildcard(pattern[end])) ++end;
    if (end - at <= kLiteralLength) {
      all.emplace_back(at, end - at);
    } else {
      for (std::size_t start = at; start + kLiteralLength <= end; ++start) {
        all.emplace_back(start, kLiteralLength);
      }
    }
    at = end;
  }
  const std::size_t taken = std::min(all.size(), kPiecesWeighed);
  const std::size_t first = pieces.size();
  for (std::size_t j = 0; j < taken; ++j) {
    const auto [start, length] = all[j * all.size() / taken];
    const Packed packed = PackHead(pattern.substr(start, length), false);
    pieces.push_back({packed.bytes, static_cast<std::uint32_t>(length), holder});
  }
  std::sort(pieces.begin() + static_cast<std::ptrdiff_t>(first), pieces.end());
  pieces.erase(std::unique(pieces.begin() + static_cast<std::ptrdiff_t>(first), pieces.end(),
                           [](const Piece& a, const Piece& b) { return a.SameText(b); }),
               pieces.end());
}

// For each pattern, the piece of its runs that the fewest of `patterns`
// hold, the longer one on a tie. Its holder is its place in `patterns`.
std::vector<Piece> ChosenLiterals(const std::vector<std::string_view>& patterns) {
  std::vector<Piece> pieces;
  for (std::uint32_t holder = 0; holder < patterns.size(); ++holder) {
    AddPieces(patterns[holder], holder, pieces);
  }
  std::sort(pieces.begin(), pieces.end());
  std::vector<Piece> chosen(patterns.size());
  std::vector<std::size_t> chosenHolders(patterns.size(), SIZE_MAX);
  for (std::size_t group = 0; group < pieces.size();) {
    std::size_t end = group;
    while (end < pieces.size() && pieces[end].SameText(pieces[group])) ++end;
    const std::size_t holders = end - group;
    for (std::size_t j = group; j < end; ++j) {
      const std::uint32_t holder = pieces[j].holder;
      if (holders < chosenHolders[holder] ||
          (holders == chosenHolders[holder] && pieces[j].length > chosen[holder].length)) {
        chosen[holder] = pieces[j];
        chosenHolders[holder] = holders;
      }
    }
    group = end;
  }
  return chosen;
}

std::string Unpacked(const Piece& piece) {
  std::string text(piece.length, '\0');
  for (std::size_t j = 0; j < piece.length; ++j) {
    text[j] = static_cast<char>(piece.bytes >> (8 * j));
  }
  return text;
}

std::uint64_t EdgeKey(std::uint32_t state, unsigned char c) {
  return (std::uint64_t{state} << 8 | c) + 1;
}

std::size_t EdgeSlot(std::uint64_t key, int bits) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace

void PatternSet::Add(std::string_view pattern) {
  // Each pattern in a string of its own: one string for all would, while
  // it grows, hold twice the patterns for a moment.
  std::string& stored = patterns_.emplace_back();
  stored.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*' && i > 0 && pattern[i - 1] == '*') continue;
    stored.push_back(static_cast<char>(Folded(static_cast<unsigned char>(pattern[i]))));
  }
}

std::string_view PatternSet::Pattern(std::size_t i) const { return patterns_[i]; }

void PatternSet::Finish() {
  const auto count = static_cast<std::uint32_t>(size());
  indexed_ = count;
  keyed_.clear();
  literalStarts_.clear();

  // Sort the patterns out: copies of earlier ones, those without a run
  // (noted by length), and the others.
  std::unordered_set<std::string_view> seen;
  std::vector<std::uint32_t> exactLength;    // [n]: first "?"-only pattern of length n
  std::vector<std::uint32_t> atLeastLength;  // [n]: first of n "?" and some "*"
  std::vector<std::uint32_t> withRun;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view pattern = Pattern(i);
    if (!seen.insert(pattern).second) continue;
    if (std::all_of(pattern.begin(), pattern.end(), IsWildcard)) {
      const auto fixed = static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '?'));
      std::vector<std::uint32_t>& byFixed = fixed == pattern.size() ? exactLength : atLeastLength;
      if (byFixed.size() <= fixed) byFixed.resize(fixed + 1, count);
      byFixed[fixed] = std::min(byFixed[fixed], i);
    } else {
      withRun.push_back(i);
    }
  }
  seen = {};

  byLength_.assign(std::max(exactLength.size(), atLeastLength.size()) + 1, count);
  std::uint32_t shortEnough = count;  // first star pattern that the current length satisfies
  for (std::size_t n = 0; n < byLength_.size(); ++n) {
    if (n < atLeastLength.size()) shortEnough = std::min(shortEnough, atLeastLength[n]);
    byLength_[n] = std::min(shortEnough, n < exactLength.size() ? exactLength[n] : count);
  }

  std::vector<std::string_view> runPatterns;
  for (const std::uint32_t i : withRun) runPatterns.push_back(Pattern(i));
  const std::vector<Piece> chosen = ChosenLiterals(runPatterns);

  // Number the chosen literals and file each pattern under its own.
  std::vector<Piece> literals;
  for (const Piece& piece : chosen) literals.push_back({piece.bytes, piece.length, 0});
  std::sort(literals.begin(), literals.end());
  literals.erase(std::unique(literals.begin(), literals.end(),
                             [](const Piece& a, const Piece& b) { return a.SameText(b); }),
                 literals.end());
  std::vector<std::uint32_t> literalOf(withRun.size());
  literalStarts_.assign(literals.size() + 1, 0);
  for (std::size_t holder = 0; holder < withRun.size(); ++holder) {
    const Piece wanted{chosen[holder].bytes, chosen[holder].length, 0};
    literalOf[holder] = static_cast<std::uint32_t>(
        std::lower_bound(literals.begin(), literals.end(), wanted) - literals.begin());
    ++literalStarts_[literalOf[holder] + 1];
  }
  for (std::size_t k = 1; k < literalStarts_.size(); ++k) {
    literalStarts_[k] += literalStarts_[k - 1];
  }
  keyed_.resize(withRun.size());
  std::vector<std::uint32_t> next(literalStarts_.begin(), literalStarts_.end() - 1);
  for (std::size_t holder = 0; holder < withRun.size(); ++holder) {
    const std::string_view pattern = runPatterns[holder];
    const std::size_t firstStar = pattern.find('*');
    const bool hasStar = firstStar != std::string_view::npos;
    const std::size_t fixed =
        pattern.size() - static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '*'));
    const Packed head = PackHead(pattern.substr(0, firstStar), true);
    const Packed tail = PackTail(hasStar ? pattern.substr(pattern.rfind('*') + 1) : pattern, true);
    Keyed& keyed = keyed_[next[literalOf[holder]]++];
    keyed.pattern = withRun[holder];
    keyed.lengths = {fixed, hasStar ? SIZE_MAX : fixed};
    keyed.headBytes = head.bytes;
    keyed.headMask = head.mask;
    keyed.tailBytes = tail.bytes;
    keyed.tailMask = tail.mask;
  }
  blockLengths_.assign(keyed_.size() / kBlock, {SIZE_MAX, 0});
  for (std::size_t j = 0; j < blockLengths_.size() * kBlock; ++j) {
    LengthRange& block = blockLengths_[j / kBlock];
    block.minLength = std::min(block.minLength, keyed_[j].lengths.minLength);
    block.maxLength = std::max(block.maxLength, keyed_[j].lengths.maxLength);
  }

  std::vector<std::string> texts;
  texts.reserve(literals.size());
  for (const Piece& literal : literals) texts.push_back(Unpacked(literal));
  BuildAutomaton(texts);
}

void PatternSet::BuildAutomaton(const std::vector<std::string>& literals) {
  nodes_.assign(1, {0, 0, kNoLiteral});
  rootChild_.fill(0);
  std::size_t bytes = 0;
  for (const std::string& literal : literals) bytes += literal.size();
  edgeBits_ = std::max(1, static_cast<int>(std::bit_width(2 * bytes)));
  edges_.assign(std::size_t{1} << edgeBits_, {0, 0});

  // The trie, with each state's parent and the byte that leads to it.
  std::vector<std::uint32_t> parent(1, 0);
  std::vector<unsigned char> via(1, 0);
  std::vector<std::vector<std::uint32_t>> byDepth(kLiteralLength + 1);
  for (std::uint32_t k = 0; k < literals.size(); ++k) {
    std::uint32_t state = 0;
    for (std::size_t depth = 0; depth < literals[k].size(); ++depth) {
      const auto c = static_cast<unsigned char>(literals[k][depth]);
      std::uint32_t child = Child(state, c);
      if (child == 0) {
        child = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back({0, 0, kNoLiteral});
        parent.push_back(state);
        via.push_back(c);
        byDepth[depth + 1].push_back(child);
        AddEdge(state, c, child);
      }
      state = child;
    }
    nodes_[state].literal = k;
  }

  // Fail and output links, shallower states first, as each state's links
  // lead to shallower ones.
  for (const std::vector<std::uint32_t>& states : byDepth) {
    for (const std::uint32_t state : states) {
      std::uint32_t fail = 0;
      if (parent[state] != 0) {
        std::uint32_t shorter = nodes_[parent[state]].fail;
        while (shorter != 0 && Child(shorter, via[state]) == 0) shorter = nodes_[shorter].fail;
        fail = Child(shorter, via[state]);
      }
      nodes_[state].fail = fail;
      nodes_[state].nextOutput =
          nodes_[fail].literal != kNoLiteral ? fail : nodes_[fail].nextOutput;
    }
  }
}

void PatternSet::AddEdge(std::uint32_t state, unsigned char c, std::uint32_t child) {
  if (state == 0) {
    rootChild_[c] = child;
    return;
  }
  const std::uint64_t key = EdgeKey(state, c);
  const std::size_t mask = edges_.size() - 1;
  std::size_t slot = EdgeSlot(key, edgeBits_);
  while (edges_[slot].key != 0) slot = (slot + 1) & mask;
  edges_[slot] = {key, child};
}

std::uint32_t PatternSet::Child(std::uint32_t state, unsigned char c) const {
  if (state == 0) return rootChild_[c];
  const std::uint64_t key = EdgeKey(state, c);
  const std::size_t mask = edges_.size() - 1;
  for (std::size_t slot = EdgeSlot(key, edgeBits_);; slot = (slot + 1) & mask) {
    if (edges_[slot].key == key) return edges_[slot].child;
    if (edges_[slot].key == 0) return 0;
  }
}

std::size_t PatternSet::FirstMatch(std::string_view name) const {
  std::size_t best = indexed_;
  if (!byLength_.empty()) best = byLength_[std::min(name.size(), byLength_.size() - 1)];

  if (!keyed_.empty()) {
    // The literals in the name, then a cursor into the patterns filed under
    // each, as a heap on the cursors' patterns; kept from call to call so
    // that a look-up allocates nothing once they have grown.
    struct Cursor {
      std::uint32_t pattern;  // keyed_[at].pattern
      std::uint32_t at;
      std::uint32_t end;
    };
    thread_local std::vector<std::uint32_t> found;
    thread_local std::vector<Cursor> cursors;
    found.clear();
    cursors.clear();
    std::uint32_t state = 0;
    for (const char c : name) {
      const unsigned char byte = Folded(static_cast<unsigned char>(c));
      for (;;) {
        const std::uint32_t child = Child(state, byte);
        if (child != 0 || state == 0) {
          state = child;
          break;
        }
        state = nodes_[state].fail;
      }
      for (std::uint32_t at = nodes_[state].literal != kNoLiteral ? state
                                                                  : nodes_[state].nextOutput;
           at != 0; at = nodes_[at].nextOutput) {
        found.push_back(nodes_[at].literal);
      }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const std::uint32_t literal : found) {
      const std::uint32_t first = literalStarts_[literal];
      if (keyed_[first].pattern < best) {
        cursors.push_back({keyed_[first].pattern, first, literalStarts_[literal + 1]});
      }
    }

    // The candidates in table order, merged from the literals' lists, up to
    // the first that matches or the answer found by length.
    const auto later = [](const Cursor& a, const Cursor& b) { return a.pattern > b.pattern; };
    std::make_heap(cursors.begin(), cursors.end(), later);
    const std::uint64_t head = PackHead(name, false).bytes;
    const std::uint64_t tail = PackTail(name, false).bytes;
    while (!cursors.empty() && cursors.front().pattern < best) {
      std::pop_heap(cursors.begin(), cursors.end(), later);
      Cursor& cursor = cursors.back();
      // The run of this list that comes before every other list's next
      // pattern is walked without the heap.
      const std::size_t limit =
          cursors.size() > 1 ? std::min<std::size_t>(best, cursors.front().pattern) : best;
      do {
        const Keyed& keyed = keyed_[cursor.at];
        if (cursor.at % kBlock == 0 && cursor.at + kBlock <= cursor.end &&
            !blockLengths_[cursor.at / kBlock].Holds(name.size())) {
          cursor.at += kBlock;
          continue;
        }
        if (keyed.lengths.Holds(name.size()) && (head & keyed.headMask) == keyed.headBytes &&
            (tail & keyed.tailMask) == keyed.tailBytes &&
            WildcardMatch(name, Pattern(keyed.pattern))) {
          return keyed.pattern;
        }
        ++cursor.at;
      } while (cursor.at < cursor.end && keyed_[cursor.at].pattern < limit);
      if (cursor.at < cursor.end) {
        cursor.pattern = keyed_[cursor.at].pattern;
        std::push_heap(cursors.begin(), cursors.end(), later);
      } else {
        cursors.pop_back();
      }
    }
  }
  if (best < indexed_) return best;
  for (std::size_t i = indexed_; i < size(); ++i) {
    if (WildcardMatch(name, Pattern(i))) return i;
  }
  return size();
}

}  // namespace m2order
