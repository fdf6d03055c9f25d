// SPDX-License-Identifier: Apache-2.0
#include "wildcard/pattern_set.h"

#include <algorithm>
#include <bit>

#include "text/words.h"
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
// fewest other patterns hold (the longer one on a tie, the first weighed on
// a tie of both), so that a literal many patterns share, like ".MOD", files
// only the patterns that hold nothing rarer. Before WildcardMatch verifies
// a candidate, its length bounds and its first and last 8 bytes are
// compared with the name's, which turns most candidates down in a few
// instructions, runs of "?" included; and the patterns filed under a
// literal are passed over kBlock at a time where none of the kBlock can
// match the name's length, as when many patterns share ".MOD" and differ in
// how many "?" stand before it.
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
// The automaton keeps the root's edges in a 256-entry array, as dense rows
// of 256 for up to 8 states per pattern would take 16 MB. Every state other
// than the root sits in one open-addressing table, in the slot that the
// edge into it hashes to, beside its links, so that taking an edge reads
// one slot; and each state notes which bytes (modulo 32) its edges read,
// which turns most bytes away before the table is probed. The literals are
// sorted first: then the number of states is known (the distinct prefixes
// of the sorted texts) and the table is sized once, at most 70 % full, and
// the states are made one depth at a time, each with its fail link. Memory
// is the folded patterns, 56 bytes per pattern with a run, and 16 bytes per
// table slot, about 23 per state, at most 8 states per pattern: for 2047
// patterns of about 12 bytes, some 6600 states and 270 KB in all. Building
// counts the pieces in a hash table of their own rather than sorting every
// piece, and allocates nothing per pattern.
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

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// The first (head) or last (tail) up to 8 bytes of a name, folded, byte j
// of the window in bits 8j to 8j+7; the tail's window is aligned at the
// word's top.
std::uint64_t NameHead(std::string_view name) {
  std::uint64_t bytes = 0;
  for (std::size_t j = 0; j < std::min<std::size_t>(8, name.size()); ++j) {
    bytes |= std::uint64_t{FoldedForMatch(name[j])} << (8 * j);
  }
  return bytes;
}

std::uint64_t NameTail(std::string_view name) {
  std::uint64_t bytes = 0;
  const std::size_t taken = std::min<std::size_t>(8, name.size());
  for (std::size_t j = 8 - taken; j < 8; ++j) {
    bytes |= std::uint64_t{FoldedForMatch(name[name.size() + j - 8])} << (8 * j);
  }
  return bytes;
}

// A window of a pattern packed as NameHead and NameTail pack a name's, with
// a mask that is 0xFF for each byte of the window other than "?".
struct Packed {
  std::uint64_t bytes;
  std::uint64_t mask;
};

// The bytes of `text`, at most 8 of a folded pattern, packed from byte
// `first` of the word on.
Packed PackPattern(std::string_view text, std::size_t first) {
  std::uint64_t bytes = 0;
  std::uint64_t mask = 0;
  for (std::size_t j = 0; j < text.size(); ++j) {
    bytes |= std::uint64_t{static_cast<unsigned char>(text[j])} << (8 * (first + j));
    mask |= std::uint64_t{0xFF} << (8 * (first + j));
  }
  // The high bit of each byte of `differs` is set where the byte is not
  // "?": adding 0x7F to its low 7 bits carries into the high bit unless
  // they are all 0, and no byte carries into the next.
  const std::uint64_t other = bytes ^ ('?' * kOnes);
  const std::uint64_t differs = ((other & (0x7F * kOnes)) + 0x7F * kOnes) | other;
  mask &= ((differs >> 7) & kOnes) * 0xFF;
  return {bytes & mask, mask};
}

// The odd factor that Shape::Of multiplies its hash by after each byte.
constexpr std::uint64_t kHashFactor = 0x517CC1B727220A95;

// Most entries per 100 slots of an open-addressing table.
constexpr std::size_t kMaxLoadPercent = 70;

std::size_t SlotsFor(std::size_t entries) { return entries * 100 / kMaxLoadPercent + 1; }

// The slot where an open-addressing table of `slots` slots starts looking
// for `hash`: the high bits of the hash, mixed, scaled to the table.
// REQUIRES: slots < 2^32.
std::size_t HomeSlot(std::uint64_t hash, std::size_t slots) {
  const std::uint64_t mixed = (hash * 0x9E3779B97F4A7C15ull) >> 32;
  return static_cast<std::size_t>((mixed * slots) >> 32);
}

}  // namespace

// What Finish needs to know of a folded pattern, found in one pass over it.
struct PatternSet::Shape {
  std::uint32_t pattern;  // its index
  std::uint64_t hash;     // of its bytes
  std::size_t stars;
  std::size_t marks;  // its "?" bytes
  // How many pieces its runs have: every run of up to kLiteralLength bytes
  // whole, and every window of kLiteralLength bytes of a longer one.
  std::size_t pieces;
  std::size_t headEnd;    // where its first "*" is; its size when it has none
  std::size_t tailBegin;  // one past its last "*"; 0 when it has none

  static Shape Of(std::uint32_t index, std::string_view pattern) {
    Shape shape{index, 0, 0, 0, 0, pattern.size(), 0};
    std::size_t run = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const char c = pattern[i];
      shape.hash = (std::rotl(shape.hash, 5) ^ static_cast<unsigned char>(c)) * kHashFactor;
      if (c == '*') {
        if (shape.stars++ == 0) shape.headEnd = i;
        shape.tailBegin = i + 1;
        run = 0;
      } else if (c == '?') {
        ++shape.marks;
        run = 0;
      } else if (++run == 1 || run > kLiteralLength) {
        ++shape.pieces;
      }
    }
    return shape;
  }
};

namespace {

// Calls visit(key, length) for the pieces of the runs of `pattern`, which
// has `pieces` of them and is folded already, that are weighed: all of them,
// or kPiecesWeighed spread evenly when there are more. The key holds the
// piece's bytes from the top byte down, zeros after them, so that ordering
// by key and length orders the texts.
template <typename Visit>
void ForEachWeighedPiece(std::string_view pattern, std::size_t pieces, Visit visit) {
  const std::size_t taken = std::min(pieces, kPiecesWeighed);
  std::size_t index = 0;    // of the next piece, among all pieces
  std::size_t visited = 0;  // the next piece weighed is number visited * pieces / taken
  std::size_t weighed = 0;  // that number
  const auto found = [&](std::uint64_t key, std::size_t length) {
    if (index++ != weighed) return false;
    visit(key, length);
    if (++visited == taken) return true;
    weighed = visited * pieces / taken;
    return false;
  };
  std::uint64_t key = 0;
  std::size_t run = 0;
  for (const char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsWildcard(c)) {
      if (run > 0 && run < kLiteralLength && found(key, run)) return;
      key = 0;
      run = 0;
      continue;
    }
    // A run's first kLiteralLength bytes fill the key from the top; each
    // further byte moves its window on by one.
    if (run < kLiteralLength) {
      key |= std::uint64_t{byte} << (56 - 8 * run);
    } else {
      key = key << 8 | byte;
    }
    if (++run >= kLiteralLength && found(key, kLiteralLength)) return;
  }
  if (run > 0 && run < kLiteralLength) found(key, run);
}

// A piece, as weighed for every pattern that holds it.
struct Piece {
  std::uint64_t key;      // as ForEachWeighedPiece gives it
  std::uint32_t holders;  // how many patterns hold it
  // The last pattern, by its place among the patterns with a run, found to
  // hold it, so that a pattern that holds it twice counts once.
  std::uint32_t lastHolder : 24;
  std::uint32_t length : 8;
};
static_assert(PatternSet::kMaxPatterns <= std::uint32_t{1} << 24, "lastHolder is too narrow");

// A chosen literal, ordered as its text.
struct Literal {
  std::uint64_t key;
  std::uint32_t length;
  std::uint32_t piece;  // its place among the distinct pieces
  bool operator<(const Literal& other) const {
    return key != other.key ? key < other.key : length < other.length;
  }
};

// The trie edge into a state, as State::edge holds it.
std::uint32_t EdgeKey(std::uint32_t parent, unsigned char c) { return (parent << 8 | c) + 1; }

// Byte c's bit in State::childBytes.
std::uint32_t ChildBit(unsigned char c) { return std::uint32_t{1} << (c % 32); }

}  // namespace

void PatternSet::Add(std::string_view pattern) {
  // Each pattern in a string of its own: one string for all would, while
  // it grows, hold twice the patterns for a moment.
  // It is copied whole and then folded in place, as that writes each byte
  // without checking the string's room.
  std::string& stored = patterns_.emplace_back(pattern);
  char* const text = stored.data();
  std::size_t kept = 0;
  char previous = '\0';
  for (const char c : pattern) {
    if (c == '*' && previous == '*') continue;
    text[kept++] = static_cast<char>(FoldedForMatch(c));
    previous = c;
  }
  stored.resize(kept);
}

std::string_view PatternSet::Pattern(std::size_t i) const { return patterns_[i]; }

void PatternSet::Finish() {
  const auto count = static_cast<std::uint32_t>(size());
  indexed_ = count;

  // Sort the patterns out: copies of earlier ones, those without a run
  // (noted by length), and the others. firstOfText is an open-addressing
  // table of the first pattern of each text, by index + 1, 0 marking a free
  // slot.
  std::vector<std::uint32_t> firstOfText(SlotsFor(count), 0);
  std::vector<std::uint32_t> exactLength;    // [n]: first "?"-only pattern of length n
  std::vector<std::uint32_t> atLeastLength;  // [n]: first of n "?" and some "*"
  std::vector<Shape> withRun;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view pattern = Pattern(i);
    const Shape shape = Shape::Of(i, pattern);
    std::size_t slot = HomeSlot(shape.hash, firstOfText.size());
    while (firstOfText[slot] != 0 && Pattern(firstOfText[slot] - 1) != pattern) {
      if (++slot == firstOfText.size()) slot = 0;
    }
    if (firstOfText[slot] != 0) continue;
    firstOfText[slot] = i + 1;
    if (shape.pieces == 0) {
      std::vector<std::uint32_t>& byFixed = shape.stars == 0 ? exactLength : atLeastLength;
      if (byFixed.size() <= shape.marks) byFixed.resize(shape.marks + 1, count);
      byFixed[shape.marks] = std::min(byFixed[shape.marks], i);
    } else {
      withRun.push_back(shape);
    }
  }
  firstOfText = {};

  byLength_.assign(std::max(exactLength.size(), atLeastLength.size()) + 1, count);
  std::uint32_t shortEnough = count;  // first star pattern that the current length satisfies
  for (std::size_t n = 0; n < byLength_.size(); ++n) {
    if (n < atLeastLength.size()) shortEnough = std::min(shortEnough, atLeastLength[n]);
    byLength_[n] = std::min(shortEnough, n < exactLength.size() ? exactLength[n] : count);
  }

  BuildKeyed(withRun);
}

void PatternSet::BuildKeyed(const std::vector<Shape>& withRun) {
  // The distinct pieces weighed, counted in an open-addressing table of
  // their places + 1 (0 marking a free slot) sized for every piece weighed;
  // held[heldEnds[h - 1]] to held[heldEnds[h] - 1] are the pieces of the
  // h-th pattern with a run, by place.
  std::size_t weighed = 0;
  for (const Shape& shape : withRun) weighed += std::min(shape.pieces, kPiecesWeighed);
  std::vector<std::uint32_t> slots(SlotsFor(weighed), 0);
  std::vector<Piece> pieces;
  std::vector<std::uint32_t> held;
  std::vector<std::uint32_t> heldEnds;
  pieces.reserve(weighed);
  held.reserve(weighed);
  heldEnds.reserve(withRun.size());
  for (std::uint32_t holder = 0; holder < withRun.size(); ++holder) {
    ForEachWeighedPiece(Pattern(withRun[holder].pattern), withRun[holder].pieces,
                        [&](std::uint64_t key, std::size_t length) {
                          std::size_t slot = HomeSlot(key ^ length, slots.size());
                          for (; slots[slot] != 0; slot = slot + 1 == slots.size() ? 0 : slot + 1) {
                            Piece& piece = pieces[slots[slot] - 1];
                            if (piece.key != key || piece.length != length) continue;
                            if (piece.lastHolder != holder) {
                              ++piece.holders;
                              piece.lastHolder = holder;
                              held.push_back(slots[slot] - 1);
                            }
                            return;
                          }
                          pieces.push_back({key, 1, holder, static_cast<std::uint32_t>(length)});
                          slots[slot] = static_cast<std::uint32_t>(pieces.size());
                          held.push_back(static_cast<std::uint32_t>(pieces.size() - 1));
                        });
    heldEnds.push_back(static_cast<std::uint32_t>(held.size()));
  }
  slots = {};

  // Each pattern's literal: the piece of it that the fewest patterns hold,
  // the longer one on a tie, the first weighed on a tie of both.
  std::vector<std::uint32_t> chosen(withRun.size());
  for (std::size_t holder = 0, begin = 0; holder < withRun.size(); begin = heldEnds[holder++]) {
    std::uint32_t best = held[begin];
    for (std::size_t j = begin + 1; j < heldEnds[holder]; ++j) {
      const Piece& piece = pieces[held[j]];
      if (piece.holders < pieces[best].holders ||
          (piece.holders == pieces[best].holders && piece.length > pieces[best].length)) {
        best = held[j];
      }
    }
    chosen[holder] = best;
  }
  held = {};
  heldEnds = {};

  // The distinct literals in the order of their texts, each with how many
  // leading bytes it shares with the one before it.
  constexpr std::uint32_t kUnnumbered = UINT32_MAX;
  std::vector<std::uint32_t> literalOfPiece(pieces.size(), kUnnumbered);
  std::vector<Literal> literals;
  for (const std::uint32_t piece : chosen) {
    if (literalOfPiece[piece] == kUnnumbered) {
      literalOfPiece[piece] = 0;
      literals.push_back({pieces[piece].key, pieces[piece].length, piece});
    }
  }
  std::sort(literals.begin(), literals.end());
  std::vector<unsigned char> shared(literals.size(), 0);
  std::size_t edges = 0;
  for (std::size_t k = 0; k < literals.size(); ++k) {
    if (k > 0) {
      const auto common =
          static_cast<std::size_t>(std::countl_zero(literals[k].key ^ literals[k - 1].key) / 8);
      shared[k] = static_cast<unsigned char>(
          std::min({common, std::size_t{literals[k].length}, std::size_t{literals[k - 1].length}}));
    }
    edges += literals[k].length - shared[k];
  }

  // The automaton, one depth after the other, as each state's links lead to
  // shallower ones; a trie state is made once, for the first literal that
  // reaches it, and literals are numbered in the order their states are made.
  states_.assign(SlotsFor(edges), {0, 0, 0, 0});
  rootChild_.fill(0);
  nextOutput_.assign(literals.size(), 0);
  std::vector<std::uint32_t> reached(literals.size(), 0);  // literal k's state at this depth
  std::uint32_t numbered = 0;
  for (std::uint32_t depth = 1; depth <= kLiteralLength; ++depth) {
    for (std::size_t k = 0; k < literals.size(); ++k) {
      const Literal& literal = literals[k];
      if (literal.length < depth) continue;
      if (shared[k] >= depth) {
        reached[k] = reached[k - 1];
        continue;
      }
      const auto c = static_cast<unsigned char>(literal.key >> (64 - 8 * depth));
      const std::uint32_t parent = reached[k];
      const std::uint32_t edge = EdgeKey(parent, c);
      std::size_t slot = HomeSlot(edge, states_.size());
      while (states_[slot].edge != 0) slot = slot + 1 == states_.size() ? 0 : slot + 1;
      const auto state = static_cast<std::uint32_t>(slot + 1);
      std::uint32_t fail = 0;
      if (parent == 0) {
        rootChild_[c] = state;
      } else {
        states_[parent - 1].childBytes |= ChildBit(c);
        std::uint32_t shorter = states_[parent - 1].fail;
        while (shorter != 0 && Child(shorter, c) == 0) shorter = states_[shorter - 1].fail;
        fail = Child(shorter, c);
      }
      const std::uint32_t failOutput = fail == 0 ? 0 : states_[fail - 1].output;
      std::uint32_t output = failOutput;
      if (literal.length == depth) {
        literalOfPiece[literal.piece] = numbered;
        nextOutput_[numbered] = failOutput;
        output = ++numbered;
      }
      states_[slot] = {edge, fail, output, 0};
      reached[k] = state;
    }
  }

  // File each pattern under its literal, in table order.
  literalStarts_.assign(literals.size() + 1, 0);
  for (const std::uint32_t piece : chosen) ++literalStarts_[literalOfPiece[piece] + 1];
  for (std::size_t k = 1; k < literalStarts_.size(); ++k) {
    literalStarts_[k] += literalStarts_[k - 1];
  }
  keyed_.resize(withRun.size());
  std::vector<std::uint32_t> next(literalStarts_.begin(), literalStarts_.end() - 1);
  for (std::size_t holder = 0; holder < withRun.size(); ++holder) {
    const Shape& shape = withRun[holder];
    const std::string_view pattern = Pattern(shape.pattern);
    const std::size_t fixed = pattern.size() - shape.stars;
    const std::size_t headLength = std::min<std::size_t>(8, shape.headEnd);
    const std::size_t tailLength = std::min<std::size_t>(8, pattern.size() - shape.tailBegin);
    const Packed head = PackPattern(pattern.substr(0, headLength), 0);
    const Packed tail = PackPattern(pattern.substr(pattern.size() - tailLength), 8 - tailLength);
    Keyed& keyed = keyed_[next[literalOfPiece[chosen[holder]]]++];
    keyed.pattern = shape.pattern;
    keyed.lengths = {fixed, shape.stars > 0 ? SIZE_MAX : fixed};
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
}

std::uint32_t PatternSet::Child(std::uint32_t state, unsigned char c) const {
  if (state == 0) return rootChild_[c];
  if ((states_[state - 1].childBytes & ChildBit(c)) == 0) return 0;
  const std::uint32_t edge = EdgeKey(state, c);
  for (std::size_t slot = HomeSlot(edge, states_.size());;) {
    if (states_[slot].edge == edge) return static_cast<std::uint32_t>(slot + 1);
    if (states_[slot].edge == 0) return 0;
    slot = slot + 1 == states_.size() ? 0 : slot + 1;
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
      const unsigned char byte = FoldedForMatch(c);
      for (;;) {
        const std::uint32_t child = Child(state, byte);
        if (child != 0 || state == 0) {
          state = child;
          break;
        }
        state = states_[state - 1].fail;
      }
      if (state == 0) continue;
      for (std::uint32_t output = states_[state - 1].output; output != 0;
           output = nextOutput_[output - 1]) {
        found.push_back(output - 1);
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
    const std::uint64_t head = NameHead(name);
    const std::uint64_t tail = NameTail(name);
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
