// SPDX-License-Identifier: Apache-2.0
#include "wildcard/pattern_set.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "text/words.h"
#include "wildcard/wildcard.h"

// How a look-up avoids walking the table.
//
// Every byte of a pattern other than "*" and "?" must appear in a matching
// name, letters folded, and a maximal run of them must appear whole. So each
// pattern with such a run is filed under one piece of it, its literal: a
// whole run of up to kLiteralLength bytes, or a window of kLiteralLength
// bytes of a longer one. The literals of all patterns make one
// Aho-Corasick automaton (LiteralAutomaton), which reads the name once and
// reports every literal in it; only the patterns filed under those literals
// can match. Among the pieces of its runs, a pattern is filed under the one
// that the fewest other patterns hold (the longer one on a tie, the first
// weighed on a tie of both), so that a literal many patterns share, like
// ".MOD", files only the patterns that hold nothing rarer. Before
// WildcardMatch verifies a candidate, its length bounds, its first and last
// 8 bytes and the set of the other bytes it needs are compared with the
// name's, which turns most candidates down in a few instructions, runs of
// "?" included; and the patterns filed under a literal are passed over
// kBlock at a time where none of the kBlock can match the name's length, as
// when many patterns share ".MOD" and differ in how many "?" stand before
// it.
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
// and WildcardMatch for the few of them that pass the comparisons, whatever
// the size of the table. What is left to a table built against this is many
// patterns whose literals and bytes all appear in the name, in another order
// or with other bytes between them than the name has: those are verified
// one by one as the plain walk would, but only those, and each in one pass
// over the name.
//
// Building: Add folds each pattern, eight bytes at a time, and takes its
// pieces and its candidate (what the comparisons above need) from the runs
// between its wildcards; Finish drops the copies, files the patterns
// without a run by length, weighs the pieces (how many patterns hold each),
// chooses each pattern's literal, builds the automaton over the literals
// and moves the candidates in place under them. The copies and the pieces
// are counted in open-addressing tables sized once; the patterns share one
// buffer, and nothing is allocated per pattern.
//
// Other designs weighed: a class per pattern shape (exact, prefix, suffix,
// extension, a required literal, else a plain walk) leaves the mixed shapes
// in the plain walk; one bit-parallel automaton over all patterns costs, per
// name byte, a step over every pattern byte of the table, up to 4 M bits
// here; a DFA over all patterns can grow exponentially.
namespace m2order {
namespace {

// Longest literal a pattern is filed under. Longer pieces are rarer, but the
// automaton grows with the literals' length.
constexpr std::size_t kLiteralLength = LiteralAutomaton::kMaxLength;
// How many patterns, in filing order, share one length range.
constexpr std::size_t kBlock = 16;
// Most pieces weighed per pattern when choosing its literal, so that choosing
// stays cheap for patterns of thousands of bytes.
constexpr std::size_t kPiecesWeighed = 32;
// Literals found in a name that a look-up keeps track of on its stack; a
// name that holds more takes room from the heap.
constexpr std::size_t kCursorsOnStack = 64;

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// A byte's bit in a set of bytes kept modulo 64.
std::uint64_t ByteBit(unsigned char byte) { return std::uint64_t{1} << (byte % 64); }

// The eight bytes from `at` on, byte j in bits 8j to 8j+7 (little) or in
// bits 56-8j to 63-8j (big).
std::uint64_t LoadLittle(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

std::uint64_t LoadBig(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

void StoreLittle(char* at, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(at, &word, sizeof word);
}

// The low `bytes` bytes of a word set, for `bytes` up to 8.
std::uint64_t LowBytes(std::size_t bytes) {
  return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
}

// An open-addressing table of entry numbers, sized once, at most 70 % full,
// for entries that the caller keeps and compares.
class EntryIndex {
 public:
  explicit EntryIndex(std::size_t entries) : slots_(entries * 10 / 7 + 1, 0) {}

  // The entry with hash `hash` that same(entry) accepts; when there is
  // none, records `next` as that entry and returns it.
  template <typename Same>
  std::uint32_t FindOrAdd(std::uint64_t hash, std::uint32_t next, Same same) {
    // The high bits of the hash, mixed, scaled to the table.
    const std::uint64_t mixed = (hash * 0x9E3779B97F4A7C15ull) >> 32;
    auto slot = static_cast<std::size_t>((mixed * slots_.size()) >> 32);
    for (; slots_[slot] != 0; slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
      if (same(slots_[slot] - 1)) return slots_[slot] - 1;
    }
    slots_[slot] = next + 1;
    return next;
  }

 private:
  std::vector<std::uint32_t> slots_;  // entry number + 1; 0 for a free slot
};

}  // namespace

// How many patterns hold each piece weighed.
struct PatternSet::Pieces {
  // distinct[ids[j]]: the piece recorded as pieceKeys_[j] and
  // pieceLengths_[j], for the pieces of the patterns filed under literals.
  std::vector<std::uint32_t> ids;
  struct Distinct {
    std::uint32_t recorded;  // where it was first recorded, as j above
    std::uint32_t holders;   // how many patterns hold it
  };
  std::vector<Distinct> distinct;
};

// What a look-up compares candidates with, found once per name.
class PatternSet::NameSummary {
 public:
  explicit NameSummary(std::string_view name) : name_(name) {
    const std::size_t taken = std::min<std::size_t>(8, name.size());
    for (std::size_t j = 0; j < taken; ++j) {
      head_ |= std::uint64_t{FoldedForMatch(name[j])} << (8 * j);
      tail_ |= std::uint64_t{FoldedForMatch(name[name.size() - taken + j])}
               << (8 * (8 - taken + j));
    }
  }

  std::size_t length() const { return name_.size(); }
  // Its first (head) and last (tail) up to 8 bytes, folded, byte j of the
  // window in bits 8j to 8j+7; the tail's window is aligned at the word's
  // top.
  std::uint64_t head() const { return head_; }
  std::uint64_t tail() const { return tail_; }
  // ByteBit of each of its bytes, folded; worked out when first asked for,
  // as most candidates are turned down before.
  std::uint64_t bytes() {
    if (!bytesKnown_) {
      for (const char c : name_) bytes_ |= ByteBit(FoldedForMatch(c));
      bytesKnown_ = true;
    }
    return bytes_;
  }

 private:
  std::string_view name_;
  std::uint64_t head_ = 0;
  std::uint64_t tail_ = 0;
  std::uint64_t bytes_ = 0;
  bool bytesKnown_ = false;
};

void PatternSet::Reserve(std::size_t patterns) {
  ends_.reserve(patterns);
  candidates_.reserve(patterns);
  pieceSpans_.reserve(patterns);
}

void PatternSet::Add(std::string_view pattern) {
  // The pattern is copied to the end of text_ and folded there eight bytes
  // at a time, and then its wildcards are found eight bytes at a time: its
  // pieces, its shape and its candidate are read from the runs between them.
  const std::size_t begin = text_.empty() ? kPad : text_.size() - kPad;
  text_.resize(begin);
  text_.append(pattern);
  text_.append(kPad, '\0');
  char* const text = text_.data() + begin;
  std::size_t kept = pattern.size();
  std::uint64_t starPairs = 0;  // the top bit of each "*" after a "*"
  for (std::size_t at = 0, starBefore = 0; at < kept; at += 8) {
    const std::uint64_t word = FoldWord(LoadLittle(text + at));
    StoreLittle(text + at, word);
    const std::uint64_t stars = BytesEqual(word, '*');
    starPairs |= stars & (stars << 8 | starBefore);
    starBefore = stars >> 56;
  }
  if (starPairs != 0) {
    kept = 0;
    for (const char c : std::string_view(text, pattern.size())) {
      if (c != '*' || kept == 0 || text[kept - 1] != '*') text[kept++] = c;
    }
  }
  // Eight bytes may be read from any byte of the pattern on, or up to any;
  // the pad after the last pattern is zeros again where the stars were.
  text_.resize(begin + kept);
  text_.append(kPad, '\0');
  ends_.push_back(begin + kept);

  PieceSpan& span = pieceSpans_.emplace_back();
  span.first = pieceKeys_.size();
  std::size_t stars = 0;
  std::size_t headEnd = kept;  // where the first "*" is
  std::size_t tailBegin = 0;   // one past the last "*"
  std::size_t runBegin = 0;    // where the run of bytes other than wildcards starts
  // The piece recorded last, of no bytes before the first.
  std::uint64_t lastKey = 0;
  std::size_t lastLength = 0;
  // Records the piece `key` of `length` bytes, from the top byte of the key
  // down, unless it is the one recorded last: a run of one byte repeated,
  // or of one piece between "?", gives the same piece over and over.
  const auto record = [&](std::uint64_t key, std::size_t length) {
    if (key == lastKey && length == lastLength) return;
    lastKey = key;
    lastLength = length;
    pieceKeys_.push_back(key);
    pieceLengths_.push_back(static_cast<std::uint8_t>(length));
  };
  // Records the `length` bytes from `first` on, the bytes after them
  // cleared in the key.
  const auto recordPiece = [&](std::size_t first, std::size_t length) {
    record(LoadBig(text + first) & ~LowBytes(8 - length), length);
  };
  const auto endRun = [&](std::size_t end) {
    const std::size_t length = end - runBegin;
    if (length == 0) return;
    if (length < kLiteralLength) {
      recordPiece(runBegin, length);
      return;
    }
    for (std::size_t last = runBegin + kLiteralLength; last <= end; ++last) {
      recordPiece(last - kLiteralLength, kLiteralLength);
    }
  };
  for (std::size_t at = 0; at < kept; at += 8) {
    const std::uint64_t word = LoadLittle(text + at);
    std::uint64_t wildcards = (BytesEqual(word, '*') | BytesEqual(word, '?')) &
                              LowBytes(std::min<std::size_t>(8, kept - at));
    for (; wildcards != 0; wildcards &= wildcards - 1) {
      const std::size_t wildcard = at + static_cast<std::size_t>(std::countr_zero(wildcards)) / 8;
      endRun(wildcard);
      runBegin = wildcard + 1;
      if (text[wildcard] == '*') {
        if (stars++ == 0) headEnd = wildcard;
        tailBegin = wildcard + 1;
      }
    }
  }
  endRun(kept);
  span.pieces = ThinPieces(span.first);

  // Its head and tail: its bytes up to the first "*" and from the last "*"
  // on, 8 at most, and the bytes of it that they leave out.
  const std::size_t headLength = std::min<std::size_t>(8, headEnd);
  const std::size_t tailLength = std::min<std::size_t>(8, kept - tailBegin);
  const std::uint64_t head = LoadLittle(text);
  const std::uint64_t tail = LoadLittle(text + kept - 8);
  const std::uint64_t headMask = LowBytes(headLength) & NonWildcardBytes(head);
  const std::uint64_t tailMask = ~LowBytes(8 - tailLength) & NonWildcardBytes(tail);
  std::uint64_t needs = 0;
  for (std::size_t j = headLength; j + tailLength < kept; ++j) {
    if (!IsWildcard(text[j])) needs |= ByteBit(static_cast<unsigned char>(text[j]));
  }
  candidates_.push_back({head & headMask, headMask, tail & tailMask, tailMask, needs, kept - stars,
                         static_cast<std::uint32_t>(ends_.size() - 1), stars > 0});
}

std::uint8_t PatternSet::ThinPieces(std::size_t first) {
  const std::size_t pieces = pieceKeys_.size() - first;
  if (pieces <= kPiecesWeighed) return static_cast<std::uint8_t>(pieces);
  // Piece v * (pieces - 1) / (kPiecesWeighed - 1) of them becomes piece v:
  // the first, the last and those evenly between.
  for (std::size_t v = 1; v < kPiecesWeighed; ++v) {
    const std::size_t from = first + v * (pieces - 1) / (kPiecesWeighed - 1);
    pieceKeys_[first + v] = pieceKeys_[from];
    pieceLengths_[first + v] = pieceLengths_[from];
  }
  pieceKeys_.resize(first + kPiecesWeighed);
  pieceLengths_.resize(first + kPiecesWeighed);
  return kPiecesWeighed;
}

void PatternSet::Finish() {
  const std::vector<std::uint32_t> keyed = SortOut();
  std::vector<std::uint32_t> literalOf;
  const std::vector<LiteralAutomaton::Literal> literals =
      ChooseLiterals(keyed, WeighPieces(keyed), &literalOf);
  automaton_.Build(literals);
  FilePatterns(keyed, &literalOf, literals.size());
  // Fresh vectors, so that their memory goes back for the run to reuse:
  // assigning {} would empty them and keep it.
  pieceSpans_ = std::vector<PieceSpan>();
  pieceKeys_ = std::vector<std::uint64_t>();
  pieceLengths_ = std::vector<std::uint8_t>();
}

// Drops the copies of earlier patterns; files those without a run in
// byLength_; returns the others, which are filed under literals.
std::vector<std::uint32_t> PatternSet::SortOut() {
  const auto count = static_cast<std::uint32_t>(size());
  EntryIndex texts(count);
  std::vector<std::uint32_t> exactLength;    // [n]: first "?"-only pattern of length n
  std::vector<std::uint32_t> atLeastLength;  // [n]: first of n "?" and some "*"
  std::vector<std::uint32_t> keyed;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string_view pattern = Pattern(i);
    const auto same = [&](std::uint32_t earlier) { return Pattern(earlier) == pattern; };
    if (texts.FindOrAdd(HashWords(pattern), i, same) != i) continue;
    if (pieceSpans_[i].pieces > 0) {
      keyed.push_back(i);
      continue;
    }
    // Its bytes other than "*" are all "?".
    const Candidate& shape = candidates_[i];
    std::vector<std::uint32_t>& byMarks = shape.star ? atLeastLength : exactLength;
    if (byMarks.size() <= shape.fixed) byMarks.resize(shape.fixed + 1, count);
    byMarks[shape.fixed] = std::min(byMarks[shape.fixed], i);
  }

  byLength_.assign(std::max(exactLength.size(), atLeastLength.size()) + 1, count);
  std::uint32_t shortEnough = count;  // first star pattern that the current length satisfies
  for (std::size_t n = 0; n < byLength_.size(); ++n) {
    if (n < atLeastLength.size()) shortEnough = std::min(shortEnough, atLeastLength[n]);
    byLength_[n] = std::min(shortEnough, n < exactLength.size() ? exactLength[n] : count);
  }
  return keyed;
}

// Counts, for each piece weighed, how many of the `keyed` patterns hold it.
PatternSet::Pieces PatternSet::WeighPieces(const std::vector<std::uint32_t>& keyed) const {
  Pieces pieces;
  pieces.ids.resize(pieceKeys_.size());
  pieces.distinct.reserve(pieceKeys_.size());
  EntryIndex index(pieceKeys_.size());
  for (const std::uint32_t pattern : keyed) {
    const std::size_t first = pieceSpans_[pattern].first;
    const std::size_t end = first + pieceSpans_[pattern].pieces;
    for (std::size_t j = first; j < end; ++j) {
      const std::uint64_t key = pieceKeys_[j];
      const std::uint8_t length = pieceLengths_[j];
      const auto next = static_cast<std::uint32_t>(pieces.distinct.size());
      const auto same = [&](std::uint32_t d) {
        const std::uint32_t recorded = pieces.distinct[d].recorded;
        return pieceKeys_[recorded] == key && pieceLengths_[recorded] == length;
      };
      const std::uint32_t id = index.FindOrAdd(key ^ length, next, same);
      if (id == next) pieces.distinct.push_back({static_cast<std::uint32_t>(j), 0});
      pieces.ids[j] = id;
      // A pattern that holds a piece twice counts once.
      const auto begin = pieces.ids.begin();
      if (std::find(begin + static_cast<std::ptrdiff_t>(first),
                    begin + static_cast<std::ptrdiff_t>(j),
                    id) == begin + static_cast<std::ptrdiff_t>(j)) {
        ++pieces.distinct[id].holders;
      }
    }
  }
  return pieces;
}

// Chooses each keyed pattern's literal: the piece of it that the fewest
// patterns hold, the longer one on a tie, the first weighed on a tie of
// both. Returns the distinct literals and sets (*literalOf)[h] to the
// number of the h-th keyed pattern's.
std::vector<LiteralAutomaton::Literal> PatternSet::ChooseLiterals(
    const std::vector<std::uint32_t>& keyed, const Pieces& pieces,
    std::vector<std::uint32_t>* literalOf) const {
  constexpr std::uint32_t kUnnumbered = UINT32_MAX;
  std::vector<std::uint32_t> literalOfPiece(pieces.distinct.size(), kUnnumbered);
  std::vector<LiteralAutomaton::Literal> literals;
  literalOf->resize(keyed.size());
  for (std::size_t holder = 0; holder < keyed.size(); ++holder) {
    const std::size_t first = pieceSpans_[keyed[holder]].first;
    const std::size_t end = first + pieceSpans_[keyed[holder]].pieces;
    std::size_t best = first;
    for (std::size_t j = first + 1; j < end; ++j) {
      const std::uint32_t holders = pieces.distinct[pieces.ids[j]].holders;
      const std::uint32_t bestHolders = pieces.distinct[pieces.ids[best]].holders;
      if (holders < bestHolders ||
          (holders == bestHolders && pieceLengths_[j] > pieceLengths_[best])) {
        best = j;
      }
    }
    std::uint32_t& literal = literalOfPiece[pieces.ids[best]];
    if (literal == kUnnumbered) {
      literal = static_cast<std::uint32_t>(literals.size());
      literals.push_back({pieceKeys_[best], pieceLengths_[best]});
    }
    (*literalOf)[holder] = literal;
  }
  return literals;
}

// Files each keyed pattern under its literal, in table order, moving the
// candidates that Add made in place.
void PatternSet::FilePatterns(const std::vector<std::uint32_t>& keyed,
                              std::vector<std::uint32_t>* literalOf, std::size_t literals) {
  literalStarts_.assign(literals + 1, 0);
  for (const std::uint32_t literal : *literalOf) ++literalStarts_[literal + 1];
  for (std::size_t k = 1; k < literalStarts_.size(); ++k) {
    literalStarts_[k] += literalStarts_[k - 1];
  }
  // The keyed candidates first, in table order (keyed[h] >= h), each
  // then swapped to its place, (*literalOf)[h] becoming that place.
  std::vector<std::uint32_t>& place = *literalOf;
  std::vector<std::uint32_t> next(literalStarts_.begin(), literalStarts_.end() - 1);
  for (std::size_t holder = 0; holder < keyed.size(); ++holder) {
    candidates_[holder] = candidates_[keyed[holder]];
    place[holder] = next[place[holder]]++;
  }
  candidates_.resize(keyed.size());
  for (std::size_t holder = 0; holder < keyed.size(); ++holder) {
    while (place[holder] != holder) {
      const std::uint32_t to = place[holder];
      std::swap(candidates_[holder], candidates_[to]);
      std::swap(place[holder], place[to]);
    }
  }
  blockLengths_.assign(candidates_.size() / kBlock, {SIZE_MAX, 0});
  for (std::size_t j = 0; j < blockLengths_.size() * kBlock; ++j) {
    LengthRange& block = blockLengths_[j / kBlock];
    block.shortest = std::min(block.shortest, candidates_[j].fixed);
    block.longest = std::max(block.longest, candidates_[j].star ? SIZE_MAX : candidates_[j].fixed);
  }
}

std::size_t PatternSet::FirstMatch(std::string_view name) const {
  const std::size_t best = byLength_[std::min(name.size(), byLength_.size() - 1)];
  std::array<Cursor, kCursorsOnStack> room;
  const std::size_t found = FindLiterals(name, best, room);
  if (found <= room.size()) return MergeCandidates(name, best, std::span(room.data(), found));
  // A name that holds very many literals: they are found again into room
  // for all of them.
  std::vector<Cursor> more(found);
  return MergeCandidates(name, best, std::span(more.data(), FindLiterals(name, best, more)));
}

std::size_t PatternSet::FindLiterals(std::string_view name, std::size_t best,
                                     std::span<Cursor> cursors) const {
  std::size_t found = 0;
  automaton_.ForEachMatch(name, [&](std::uint32_t literal) {
    const std::uint32_t first = literalStarts_[literal];
    if (candidates_[first].pattern >= best) return;
    if (found < cursors.size()) {
      cursors[found] = {candidates_[first].pattern, first, literalStarts_[literal + 1]};
    }
    ++found;
  });
  if (found > cursors.size()) return found;
  // A literal found twice gives two cursors alike. As each pattern is filed
  // under one literal, the cursors' first patterns tell the literals apart.
  const auto end = cursors.begin() + static_cast<std::ptrdiff_t>(found);
  std::sort(cursors.begin(), end,
            [](const Cursor& a, const Cursor& b) { return a.pattern < b.pattern; });
  const auto alike = [](const Cursor& a, const Cursor& b) { return a.pattern == b.pattern; };
  return static_cast<std::size_t>(std::unique(cursors.begin(), end, alike) - cursors.begin());
}

std::size_t PatternSet::MergeCandidates(std::string_view name, std::size_t best,
                                        std::span<Cursor> cursors) const {
  // In the order of their patterns, the cursors make a heap already, the
  // earliest on top; the lists not yet walked to their ends are
  // cursors[0] to cursors[live - 1].
  const auto later = [](const Cursor& a, const Cursor& b) { return a.pattern > b.pattern; };
  std::size_t live = cursors.size();
  NameSummary summary(name);
  while (live > 0 && cursors[0].pattern < best) {
    const auto heapEnd = cursors.begin() + static_cast<std::ptrdiff_t>(live);
    std::pop_heap(cursors.begin(), heapEnd, later);
    Cursor& cursor = cursors[live - 1];
    // The run of this list that comes before every other list's next
    // pattern is walked without the heap.
    const std::size_t limit = live > 1 ? std::min<std::size_t>(best, cursors[0].pattern) : best;
    do {
      if (cursor.at % kBlock == 0 && cursor.at + kBlock <= cursor.end) {
        const LengthRange& block = blockLengths_[cursor.at / kBlock];
        if (name.size() < block.shortest || name.size() > block.longest) {
          cursor.at += kBlock;
          continue;
        }
      }
      const Candidate& candidate = candidates_[cursor.at];
      if (Admits(candidate, summary) && WildcardMatch(name, Pattern(candidate.pattern))) {
        return candidate.pattern;
      }
      ++cursor.at;
    } while (cursor.at < cursor.end && candidates_[cursor.at].pattern < limit);
    if (cursor.at < cursor.end) {
      cursor.pattern = candidates_[cursor.at].pattern;
      std::push_heap(cursors.begin(), heapEnd, later);
    } else {
      --live;
    }
  }
  return best;
}

bool PatternSet::Admits(const Candidate& candidate, NameSummary& summary) {
  const std::size_t length = summary.length();
  return (candidate.star ? length >= candidate.fixed : length == candidate.fixed) &&
         (summary.head() & candidate.headMask) == candidate.headBytes &&
         (summary.tail() & candidate.tailMask) == candidate.tailBytes &&
         (candidate.needs == 0 || (candidate.needs & ~summary.bytes()) == 0);
}

}  // namespace m2order
