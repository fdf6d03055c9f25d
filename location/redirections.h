// The redirection table: where module sources lie.
//
// The redirection file VESK.RED in the base directory maps file-name
// patterns to directory lists, one "pattern = dir; dir; ..." per line. It is
// read once at start-up; the first pattern that a file name matches decides
// which directories are searched for it.
#ifndef M2ORDER_LOCATION_REDIRECTIONS_H_
#define M2ORDER_LOCATION_REDIRECTIONS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/console.h"
#include "os/file_system.h"
#include "text/text.h"

namespace m2order {

inline constexpr std::uint32_t kRedirections = 2048;
inline constexpr std::string_view kRedirectionFile = "VESK.RED";
inline constexpr std::string_view kTableFullMessage = "Redirection table is full";

// One directory of a redirection.
struct DirNode {
  std::unique_ptr<DirNode> next;
  // The directory, resolved against the base directory. A path that fills
  // all kName characters may have been cut, so it is never searched.
  CompactText<kName> path;
};

struct Redirection {
  CompactText<kPattern> pattern;
  std::unique_ptr<DirNode> directories;  // in the order of the line; null when none
};

// Which entries a file name can match, so that a search tries a few
// patterns instead of all. A pattern's literal prefix is what stands before
// its first "*" or "?", its literal suffix what stands after its last one (a
// pattern without either is all prefix). A name matches a pattern only when
// it begins with the prefix and ends with the suffix, letters compared as
// WildcardMatch compares them. Entries are filed under a hash of that prefix,
// or failing one of that suffix, and carry a hash of their suffix, with
// letters folded as WildcardMatch folds them; a hash shared by chance only
// adds a candidate that WildcardMatch then turns down.
struct PatternIndex {
  // Entries by the hash of their key.
  struct Filed {
    struct Keyed {
      std::uint64_t hash;        // of the key
      std::uint64_t suffixHash;  // of the literal suffix read backwards
      std::uint32_t suffixLength;
      std::uint32_t entry;
    };
    std::vector<Keyed> byHash;  // sorted by hash
    // byHash[starts[b]] to byHash[starts[b + 1] - 1] are the hashes whose
    // top `bits` bits are b.
    std::vector<std::uint32_t> starts;
    int bits = 1;
    std::size_t longestKey = 0;
  };

  Filed byPrefix;  // entries with a literal prefix, by that prefix
  Filed bySuffix;  // the other entries with a literal suffix, by that suffix read backwards
  std::vector<std::uint32_t> unkeyed;  // the entries with neither, such as "*"; in table order
  std::size_t longestSuffix = 0;
};

struct RedirectionTable {
  std::uint32_t count = 0;  // entries 0 to count-1 are in force
  std::array<Redirection, kRedirections> entries;
  PatternIndex index;  // over entries 0 to count-1; see IndexPatterns
};

// How loading the redirection file ended, when not quietly.
struct LoadResult {
  bool readFailed = false;  // a read error: the run cannot go on
  int readError = 0;        // its errno value
  std::string path;         // the redirection file's path as built
  // A line of kRedirectionLine characters or more stopped the reading; its number, else 0.
  std::uint32_t tooLongLine = 0;
};

// Fills `table` from baseDirectory + "\" + VESK.RED. When that file cannot
// be opened, the table holds the one default redirection "*" with the
// directory baseDirectory + "\" + ".". Reading ends at the end of the file, at
// an empty line or at a line of kRedirectionLine characters or more; lines
// without "=" are skipped. When the 2048th redirection is stored, writes
// "Redirection table is full" to `out` and reads no further. Indexes the
// patterns read.
LoadResult LoadRedirections(RedirectionTable& table, std::string_view baseDirectory,
                            FileSystem& fileSystem, LineSink& out);

// Rebuilds table.index over the patterns of entries 0 to count-1.
// LoadRedirections does this; a table whose patterns or count change
// otherwise needs it again before it is searched.
void IndexPatterns(RedirectionTable& table);

// The first entry, in table order, whose pattern `fileName` matches by
// WildcardMatch; table.count when none does. Tries only the entries the
// index leaves, in table order.
std::uint32_t FirstMatchingRedirection(const RedirectionTable& table, std::string_view fileName);

// Builds the directory list of entry `entry` from `list`: items separated by
// ";", blanks around items and around the list removed, each item resolved
// with ResolveDirectory. A ";" at the very end adds no item; an empty item
// before a ";" stands for the base directory.
void ParseDirectoryList(RedirectionTable& table, std::uint32_t entry,
                        std::string_view baseDirectory, std::string_view list);

// Makes `item` relative to the base directory: an item that starts with "/"
// or "\", or whose second character is ":", stays as it is; any other becomes
// baseDirectory + "\" + item, cut at the item's capacity.
void ResolveDirectory(std::string_view baseDirectory, TextRef item);

}  // namespace m2order

#endif  // M2ORDER_LOCATION_REDIRECTIONS_H_
