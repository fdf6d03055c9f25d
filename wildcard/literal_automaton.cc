// SPDX-License-Identifier: Apache-2.0
#include "wildcard/literal_automaton.h"

#include <algorithm>
#include <array>
#include <bit>

// The root's edges are a 256-entry array, as dense rows of 256 for every
// state would take 1 KB a state. Every other state sits in one
// open-addressing table, in the slot that the edge into it hashes to,
// beside its links, so that taking an edge reads one slot. The literals are
// sorted first: then the number of states is known (the distinct prefixes
// of the sorted texts), the table is sized once, and a state is made once,
// for the first literal that reaches it, the literals after it that share
// its text taking it from the one before them. The fail links are set one
// depth after the other, as each leads to a shallower state, whose own is
// set before.
namespace m2order {

namespace {

// A literal in the order of the texts, with its number.
struct Sorted {
  std::uint64_t bytes;
  std::uint32_t length;
  std::uint32_t number;
  bool operator<(const Sorted& other) const {
    return bytes != other.bytes ? bytes < other.bytes : length < other.length;
  }
};

}  // namespace

void LiteralAutomaton::Build(const std::vector<Literal>& literals) {
  std::vector<Sorted> sorted(literals.size());
  for (std::size_t k = 0; k < literals.size(); ++k) {
    sorted[k] = {literals[k].bytes, static_cast<std::uint32_t>(literals[k].length),
                 static_cast<std::uint32_t>(k)};
  }
  std::sort(sorted.begin(), sorted.end());
  // How many leading bytes sorted literal k shares with the one before it,
  // each of them a state both reach.
  const auto shared = [&](std::size_t k) -> std::uint32_t {
    if (k == 0) return 0;
    const auto common =
        static_cast<std::uint32_t>(std::countl_zero(sorted[k].bytes ^ sorted[k - 1].bytes) / 8);
    return std::min({common, sorted[k].length, sorted[k - 1].length});
  };
  // depthStarts[d - 1]: where the states of depth d start in `byDepth`.
  std::array<std::size_t, kMaxLength + 1> depthStarts{};
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    for (std::uint32_t depth = shared(k) + 1; depth <= sorted[k].length; ++depth) {
      ++depthStarts[depth];
    }
  }
  for (std::size_t d = 1; d <= kMaxLength; ++d) depthStarts[d] += depthStarts[d - 1];
  const std::size_t states = depthStarts[kMaxLength];

  // The trie, each state with the literal that its text is, if any, in
  // `output` for now.
  states_.assign(states * 10 / 7 + 1, State{kFree, 0, 0, 0, 0});
  rootChild_.fill(0);
  nextOutput_.assign(literals.size(), 0);
  std::vector<std::uint32_t> byDepth(states);
  // path[d]: the state of the first d bytes of the literal made last.
  std::array<std::uint32_t, kMaxLength + 1> path{};
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const Sorted& literal = sorted[k];
    for (std::uint32_t depth = shared(k) + 1; depth <= literal.length; ++depth) {
      const auto c = static_cast<unsigned char>(literal.bytes >> (64 - 8 * depth));
      path[depth] = AddState(path[depth - 1], c);
      byDepth[depthStarts[depth - 1]++] = path[depth];
    }
    states_[path[literal.length] - 1].output = literal.number + 1;
  }

  // The fail links, and the outputs along them, one depth after the other.
  for (const std::uint32_t state : byDepth) {
    State& entry = states_[state - 1];
    std::uint32_t fail = 0;
    if (entry.parent != 0) {
      std::uint32_t shorter = states_[entry.parent - 1].fail;
      while ((fail = Child(shorter, entry.byte)) == 0 && shorter != 0) {
        shorter = states_[shorter - 1].fail;
      }
    }
    entry.fail = fail;
    const std::uint32_t shorterOutput = fail == 0 ? 0 : states_[fail - 1].output;
    if (entry.output != 0) {
      nextOutput_[entry.output - 1] = shorterOutput;
    } else {
      entry.output = shorterOutput;
    }
  }
}

std::uint32_t LiteralAutomaton::AddState(std::uint32_t parent, unsigned char c) {
  std::size_t slot = HomeSlot(parent, c);
  while (states_[slot].parent != kFree) slot = slot + 1 == states_.size() ? 0 : slot + 1;
  const auto state = static_cast<std::uint32_t>(slot + 1);
  if (parent == 0) {
    rootChild_[c] = state;
  } else {
    states_[parent - 1].childBytes |= ChildBit(c);
  }
  states_[slot] = State{parent, 0, 0, 0, c};
  return state;
}

}  // namespace m2order
