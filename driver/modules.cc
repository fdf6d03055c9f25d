#include "driver/modules.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "driver/imports.h"
#include "location/source_lookup.h"
#include "os/error.h"
#include "text/text.h"

namespace m2order {

ModuleIndex ModuleTable::FindOrAdd(std::string_view name) {
  constexpr std::size_t kPlaces = std::tuple_size_v<decltype(byName_)>;
  static_assert((kPlaces & (kPlaces - 1)) == 0, "the places must be a power of two");
  // Names are compared only where the top 16 bits of the hash, which the
  // place (its low bits) doesn't tell, agree: that keeps the look-up out of
  // the entries of other names.
  const std::size_t hash = std::hash<std::string_view>()(name);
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
  entries_.push_back({std::string(name), {}, false});
  byName_[place] = {static_cast<std::uint16_t>(slot + 1), hashBits};
  return slot;
}

bool Traversal::Run(std::string_view startName) {
  if (startName.empty()) return true;
  return Visit(modules_.FindOrAdd(startName));
}

bool Traversal::Visit(ModuleIndex module) {
  ModuleEntry& entry = modules_[module];
  if (entry.visited) return true;
  // Marked before anything else, so that an import cycle back to this module
  // stops here.
  entry.visited = true;
  if (!FindSource(redirections_, fileSystem_, entry.name, &entry.sourcePath)) return true;
  std::vector<ModuleIndex> imports;
  if (!ReadImportsOf(module, &imports)) return false;
  for (auto it = imports.rbegin(); it != imports.rend(); ++it) {
    if (!Visit(*it)) return false;
  }
  // The table's entries may have moved while the imports were entered.
  out_.WriteLine(modules_[module].name);
  return true;
}

bool Traversal::ReadImportsOf(ModuleIndex module, std::vector<ModuleIndex>* imports) {
  int openError = 0;
  std::unique_ptr<ByteSource> file = fileSystem_.OpenFile(modules_[module].sourcePath, &openError);
  if (file == nullptr) return true;
  ReadImports(scanner_, *file, &names_);
  imports->reserve(names_.size());
  for (const std::string& name : names_) {
    imports->push_back(modules_.FindOrAdd(name));
    if (imports->back() == kOverflowSlot && !overflowReported_) {
      overflowReported_ = true;
      errors_.Report("warning: more than " + std::to_string(kOverflowSlot) + " modules: " + name +
                     ", imported by " + modules_[module].sourcePath +
                     ", and every module met after it are left out");
    }
  }
  const std::string& path = modules_[module].sourcePath;
  switch (scanner_.stop()) {
    case ScanStop::kReadError:
      errors_.Report(path + ": " + ErrorText(scanner_.readError()));
      return false;
    case ScanStop::kLineTooLong:
      errors_.Report("warning: " + path + ": line " + std::to_string(scanner_.stopLine()) +
                     " has " + std::to_string(kSourceLineLimit) +
                     " characters or more; the imports after it are not read");
      break;
    case ScanStop::kNone:
    case ScanStop::kEndOfInput:
      break;
  }
  return true;
}

}  // namespace m2order
