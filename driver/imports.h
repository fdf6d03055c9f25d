// SPDX-License-Identifier: Apache-2.0
// Reading a module's import clauses.
#ifndef M2ORDER_DRIVER_IMPORTS_H_
#define M2ORDER_DRIVER_IMPORTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/byte_source.h"
#include "scanner/scanner.h"

namespace m2order {

// A module name as an import clause names it, and the line it stands on.
struct ImportedName {
  std::string_view name;
  std::uint32_t line = 0;
};

// The names read from one source, in source order, their texts back to back
// in one buffer. Kept from source to source, so that reading names costs no
// allocation once the buffers have grown to the longest list.
class ImportedNames {
 public:
  // Empties the list; keeps the room.
  void Clear() {
    text_.clear();
    entries_.clear();
  }
  // Appends a copy of `name`.
  void Add(std::string_view name, std::uint32_t line) {
    entries_.push_back({text_.size(), name.size(), line});
    text_.append(name);
  }
  // Drops the name added last. REQUIRES: one was added since Clear.
  void DropLast() {
    text_.resize(entries_.back().offset);
    entries_.pop_back();
  }

  std::size_t size() const { return entries_.size(); }
  // Name i, its text valid until the list changes.
  ImportedName operator[](std::size_t i) const {
    const Entry& entry = entries_[i];
    return {std::string_view(text_).substr(entry.offset, entry.size), entry.line};
  }

  // The names in order, for range-for.
  class Iterator {
   public:
    Iterator(const ImportedNames& names, std::size_t at) : names_(&names), at_(at) {}
    ImportedName operator*() const { return (*names_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const ImportedNames* names_;
    std::size_t at_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size()}; }

 private:
  struct Entry {
    std::size_t offset;  // in text_
    std::size_t size;
    std::uint32_t line;
  };
  std::string text_;
  std::vector<Entry> entries_;
};

// The import forms of other compilers that are read as such.
struct ImportForms {
  bool aliases = false;  // "IMPORT a := M" imports M, in every place a name can take
};

// Where an import section ended without the word that ends one in a
// Modula-2 module (a declaration, BEGIN, END, ...) or the end of the text.
struct StrayEnd {
  std::string found;  // the token where the reading went astray, ":=" for the two; empty: none
  std::uint32_t line = 0;
  bool aliasForm = false;  // the form "IMPORT a := M", not read as such
};

// Reads the import section of the source `source` with `scanner`: after the
// module heading (up to its first ";"), the clauses "IMPORT a, b;" and
// "FROM m IMPORT ...;" until any other identifier or the end of the text.
// Sets *names to the imported module names in source order, one per name
// read, repeats included, each with its line, and *stray to where the
// section ended astray, if it did: at a word no module puts there, or after
// a token that breaks the clause the reading was in. Afterwards
// scanner.stop() tells whether the reading was cut short.
void ReadImports(Scanner& scanner, ByteSource& source, const ImportForms& forms,
                 ImportedNames* names, StrayEnd* stray);

}  // namespace m2order

#endif  // M2ORDER_DRIVER_IMPORTS_H_
