// SPDX-License-Identifier: Apache-2.0
// An Aho-Corasick automaton that finds short literals in a text.
#ifndef M2ORDER_WILDCARD_LITERAL_AUTOMATON_H_
#define M2ORDER_WILDCARD_LITERAL_AUTOMATON_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "wildcard/wildcard.h"

namespace m2order {

// Literals of up to kMaxLength bytes, with their letters folded as
// FoldedForMatch folds them, and every place where they end in a text read
// with its letters folded the same way. Reading a text costs a step per
// byte, most of them a table probe, and a step per literal found.
class LiteralAutomaton {
 public:
  static constexpr std::size_t kMaxLength = 8;

  // A literal: its bytes from the top byte of `bytes` down, zeros after
  // them, and how many there are.
  struct Literal {
    std::uint64_t bytes;
    std::size_t length;
  };

  // Builds the automaton over `literals`, replacing what it held; literal k
  // is reported as k. REQUIRES: the literals are distinct, each 1 to
  // kMaxLength bytes long and folded. Throws std::bad_alloc when they need
  // more states than can be numbered (2^24 slots; a million literals fit).
  void Build(const std::vector<Literal>& literals);

  // Calls found(k) for each literal k that ends at a byte of `text`, as
  // often as it ends there; the literals that end at one byte longest first.
  template <typename Found>
  void ForEachMatch(std::string_view text, Found found) const;

 private:
  // A state other than the root, numbered by its slot in states_ plus one,
  // the root being 0; the slot is found from the trie edge that leads to it.
  struct State {
    // The edge that leads here, Edge(parent, byte); kFree marks a free
    // slot.
    std::uint32_t edge;
    // The state of the longest proper suffix of this state's text that is a
    // state.
    std::uint32_t fail;
    // The longest literal that ends this state's text, as its number + 1; 0
    // when none does.
    std::uint32_t output;
    // Bit c % 32 set for each byte c of an edge out of this state, so that
    // most bytes without an edge are turned down before the table is probed.
    std::uint32_t childBytes;
  };
  // No edge is kFree: a state's number stays below 2^24 - 1.
  static constexpr std::uint32_t kFree = UINT32_MAX;
  static std::uint32_t Edge(std::uint32_t parent, unsigned char c) { return parent << 8 | c; }

  static std::uint32_t ChildBit(unsigned char c) { return std::uint32_t{1} << (c % 32); }
  // Where the search for `edge` starts in states_.
  std::size_t HomeSlot(std::uint32_t edge) const;

  // The state after `state` reads byte `c` along a trie edge; 0 when there
  // is no such edge (no edge leads back to the root).
  std::uint32_t Child(std::uint32_t state, unsigned char c) const;

  // An open-addressing table of the states by their edges, at most 70 %
  // full.
  std::vector<State> states_;
  // rootChild_[c]: the state that the root reaches by byte c, 0 when none.
  std::array<std::uint32_t, 256> rootChild_{};
  // nextOutput_[k]: the longest literal shorter than literal k that ends
  // it, as its number + 1; 0 when none does.
  std::vector<std::uint32_t> nextOutput_;
};

inline std::size_t LiteralAutomaton::HomeSlot(std::uint32_t edge) const {
  // The high bits of the edge's hash, scaled to the table.
  const std::uint64_t hash = (std::uint64_t{edge} * 0x9E3779B97F4A7C15ull) >> 32;
  return static_cast<std::size_t>((hash * states_.size()) >> 32);
}

inline std::uint32_t LiteralAutomaton::Child(std::uint32_t state, unsigned char c) const {
  if (state == 0) return rootChild_[c];
  if ((states_[state - 1].childBytes & ChildBit(c)) == 0) return 0;
  const std::uint32_t edge = Edge(state, c);
  for (std::size_t slot = HomeSlot(edge);; slot = slot + 1 == states_.size() ? 0 : slot + 1) {
    const State& entry = states_[slot];
    if (entry.edge == edge) return static_cast<std::uint32_t>(slot + 1);
    if (entry.edge == kFree) return 0;
  }
}

template <typename Found>
void LiteralAutomaton::ForEachMatch(std::string_view text, Found found) const {
  std::uint32_t state = 0;
  for (const char c : text) {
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
      found(output - 1);
    }
  }
}

}  // namespace m2order

#endif  // M2ORDER_WILDCARD_LITERAL_AUTOMATON_H_
