// SPDX-License-Identifier: Apache-2.0
#include "driver/module_table.h"

#include <cstddef>
#include <tuple>

#include "text/words.h"

namespace m2order {

ModuleIndex ModuleTable::FindOrAdd(std::string_view name) {
  constexpr std::size_t kPlaces = std::tuple_size_v<decltype(byName_)>;
  static_assert((kPlaces & (kPlaces - 1)) == 0, "the places must be a power of two");
  // Names are compared only where the top 16 bits of the hash, which the
  // place (its low bits) doesn't tell, agree: that keeps the look-up out of
  // the entries of other names.
  const std::uint64_t hash = HashWords(name);
  const auto hashBits = static_cast<std::uint16_t>(hash >> (8 * sizeof hash - 16));
  std::size_t place = hash % kPlaces;
  for (; byName_[place].slotPlusOne != 0; place = (place + 1) % kPlaces) {
    const Place& at = byName_[place];
    if (at.hashBits != hashBits) continue;
    const ModuleIndex slot = at.slotPlusOne - 1u;
    if (entries_[slot].name == name) return slot;
  }
  if (entries_.size() == kOverflowSlot) return kOverflowSlot;
  const auto slot = static_cast<ModuleIndex>(entries_.size());
  entries_.emplace_back().name = texts_.Store(name);
  byName_[place] = {static_cast<std::uint16_t>(slot + 1), hashBits};
  return slot;
}

void ModuleTable::SetDefinitionPath(ModuleIndex module, std::string_view path) {
  if (path.empty()) return;
  if (definitionPaths_.empty()) definitionPaths_.resize(kModuleSlots);
  definitionPaths_[module] = Keep(path);
}

}  // namespace m2order
