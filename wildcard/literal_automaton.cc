// SPDX-License-Identifier: Apache-2.0
#include "wildcard/literal_automaton.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

// The root's edges are a 256-entry array, as dense rows of 256 for every
// state would take 1 KB a state. Every other state sits in one
// open-addressing table, in the slot that the edge into it hashes to,
// beside its links, so that taking an edge reads one slot. The literals are
// sorted first: then the number of states is known (the distinct prefixes
// of the sorted texts), the table is sized once, and a state is made once,
// for the first literal that reaches it, the literals after it that share
// its text taking it from the one before them. The states are made one
// depth after the other, each with its fail link, which leads to a
// shallower state and so is made before it.
namespace m2order {

namespace {

// A literal in the order of the texts, with its number.
struct Sorted {
  std::uint64_t bytes;
  std::uint32_t length;
  std::uint32_t number;
};

// Sorts `sorted` by the texts: by the bytes, and, where texts differ only
// in trailing NULs and so have equal bytes, shorter first. Such runs are
// short and few, and a sort on the bytes alone costs less.
void SortByText(std::vector<Sorted>& sorted) {
  std::sort(sorted.begin(), sorted.end(),
            [](const Sorted& a, const Sorted& b) { return a.bytes < b.bytes; });
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    for (std::size_t j = k;
         j > 0 && sorted[j].bytes == sorted[j - 1].bytes && sorted[j].length < sorted[j - 1].length;
         --j) {
      std::swap(sorted[j], sorted[j - 1]);
    }
  }
}

}  // namespace

void LiteralAutomaton::Build(const std::vector<Literal>& literals) {
  std::vector<Sorted> sorted(literals.size());
  for (std::size_t k = 0; k < literals.size(); ++k) {
    sorted[k] = {literals[k].bytes, static_cast<std::uint32_t>(literals[k].length),
                 static_cast<std::uint32_t>(k)};
  }
  SortByText(sorted);
  // shared[k]: how many leading bytes sorted literal k shares with the one
  // before it, each of them a state both reach.
  std::vector<unsigned char> shared(sorted.size(), 0);
  std::size_t states = 0;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    if (k > 0) {
      const auto common =
          static_cast<std::uint32_t>(std::countl_zero(sorted[k].bytes ^ sorted[k - 1].bytes) / 8);
      shared[k] =
          static_cast<unsigned char>(std::min({common, sorted[k].length, sorted[k - 1].length}));
    }
    states += sorted[k].length - shared[k];
  }

  // Every state's number, its slot + 1, must leave Edge() clear of kFree.
  const std::size_t slots = states * 10 / 7 + 1;
  if (slots >= (kFree >> 8)) throw std::bad_alloc();
  states_.assign(slots, State{kFree, 0, 0, 0});
  rootChild_.fill(0);
  nextOutput_.assign(literals.size(), 0);
  std::vector<std::uint32_t> reached(sorted.size(), 0);  // sorted literal k's state so far
  // Makes the state that `parent` reaches by byte `c`, with its fail link
  // and the output of that link, every shallower state being made. A
  // lambda, so that it is compiled into the loop: a call for each state
  // cost a tenth of the build.
  const auto addState = [&](std::uint32_t parent, unsigned char c) {
    std::size_t slot = HomeSlot(Edge(parent, c));
    while (states_[slot].edge != kFree) slot = slot + 1 == states_.size() ? 0 : slot + 1;
    const auto state = static_cast<std::uint32_t>(slot + 1);
    std::uint32_t fail = 0;
    if (parent == 0) {
      rootChild_[c] = state;
    } else {
      states_[parent - 1].childBytes |= ChildBit(c);
      std::uint32_t shorter = states_[parent - 1].fail;
      while ((fail = Child(shorter, c)) == 0 && shorter != 0) shorter = states_[shorter - 1].fail;
    }
    const std::uint32_t output = fail == 0 ? 0 : states_[fail - 1].output;
    states_[slot] = State{Edge(parent, c), fail, output, 0};
    return state;
  };
  for (std::uint32_t depth = 1; depth <= kMaxLength; ++depth) {
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      const Sorted& literal = sorted[k];
      if (literal.length < depth) continue;
      if (shared[k] >= depth) {
        reached[k] = reached[k - 1];
        continue;
      }
      const std::uint32_t state =
          addState(reached[k], static_cast<unsigned char>(literal.bytes >> (64 - 8 * depth)));
      reached[k] = state;
      if (literal.length == depth) {
        nextOutput_[literal.number] = states_[state - 1].output;
        states_[state - 1].output = literal.number + 1;
      }
    }
  }
}

}  // namespace m2order
