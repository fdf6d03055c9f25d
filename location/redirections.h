// SPDX-License-Identifier: Apache-2.0
// The redirection table: where module sources lie.
//
// The redirection file VESK.RED in the base directory maps file-name
// patterns to directory lists, one "pattern = dir; dir; ..." per line. It is
// read once at start-up; the first pattern that a file name matches decides
// which directories are searched for it.
#ifndef M2ORDER_LOCATION_REDIRECTIONS_H_
#define M2ORDER_LOCATION_REDIRECTIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/file_system.h"
#include "text/arena.h"
#include "text/text.h"
#include "wildcard/pattern_set.h"

namespace m2order {

inline constexpr std::string_view kRedirectionFile = "VESK.RED";

class RedirectionTable {
 public:
  // Sets room aside for `redirections` redirections in all, untouched until
  // used, so that a large table is not copied as it grows.
  void Reserve(std::size_t redirections);

  // Appends a directory list, for redirections to share; returns its number.
  std::uint32_t AddDirectories(std::vector<std::string> directories);
  // Appends a redirection: `pattern`, and the directories of list
  // `directories` to search in their order, read from line `line` of the
  // redirection file (0 for none). REQUIRES: size() < kRedirections.
  void Add(std::string_view pattern, std::uint32_t directories, std::uint32_t line);
  // The same with a directory list of its own.
  void Add(std::string_view pattern, std::vector<std::string> directories, std::uint32_t line) {
    Add(pattern, AddDirectories(std::move(directories)), line);
  }
  // Prepares the search; REQUIRES: called after the last Add and before
  // FirstMatch.
  void Finish() { patternSet_.Finish(); }

  std::size_t size() const { return patterns_.size(); }
  std::string_view pattern(std::size_t i) const { return patterns_[i]; }
  // The directories of redirection i, resolved against the base directory.
  const std::vector<std::string>& directories(std::size_t i) const {
    return directoryLists_[listOf_[i]].directories();
  }
  // The same as a list to search.
  const DirectoryList& directoryList(std::size_t i) const { return directoryLists_[listOf_[i]]; }
  // The number of the directory list of redirection i, below listCount():
  // redirections that share a list share its number.
  std::uint32_t listOf(std::size_t i) const { return listOf_[i]; }
  std::size_t listCount() const { return directoryLists_.size(); }
  // The line of the redirection file redirection i was read from; 0 for the default.
  std::uint32_t line(std::size_t i) const { return lines_[i]; }

  // The index of the first redirection, in table order, whose pattern
  // `fileName` matches by WildcardMatch; size() when none does.
  std::size_t FirstMatch(std::string_view fileName) const {
    return patternSet_.FirstMatch(fileName);
  }

 private:
  TextArena texts_;  // the patterns' bytes
  std::vector<std::string_view> patterns_;
  PatternSet patternSet_;  // over patterns_
  // The distinct directory lists, and the one of each redirection: a file
  // of thousands of lines has a few dozen lists.
  std::vector<DirectoryList> directoryLists_;
  std::vector<std::uint32_t> listOf_;
  std::vector<std::uint32_t> lines_;
};

// How loading the redirection file went.
struct LoadResult {
  std::string path;  // the redirection file's path as built
  // There is no regular file at `path`; the table holds the default redirection.
  bool absent = false;
  // The file is there, or may be, but could not be opened (openError.code
  // not 0), or failed to read (the errno value, else 0). The table is then
  // unusable.
  FileError openError;
  int readError = 0;
  // The file held kRedirections redirections: they were read and nothing after them.
  bool tableFull = false;
  // A line of kRedirectionLineLimit characters or more stopped the reading; its number, else 0.
  std::uint32_t tooLongLine = 0;
  // An empty line stopped the reading: its number, else 0.
  std::uint32_t emptyLine = 0;
  // The lines after that empty line that hold "=", which are not used;
  // counted as far as the file can be read.
  std::uint32_t rulesAfterEmptyLine = 0;
  // The lines skipped for want of "=", lines of blanks only not counted,
  // and the number of the first of them (0 for none).
  std::uint32_t linesWithoutEquals = 0;
  std::uint32_t firstLineWithoutEquals = 0;
  // The file starts with a UTF-8 byte-order mark, which is read as part of
  // the first line.
  bool byteOrderMark = false;
};

// Fills `table` (which must be empty) from baseDirectory + "\" + VESK.RED
// and finishes it. When there is no regular file there, the table holds the
// one default redirection "*" with the directory baseDirectory + "\" + ".".
// Reading ends at the end of the file, at an empty line or at a line of
// kRedirectionLineLimit characters or more, and once kRedirections
// redirections are stored; lines without "=" are skipped. The lines after
// an empty line that stopped the reading are read to count the rules
// among them.
LoadResult LoadRedirections(std::string_view baseDirectory, FileSystem& fileSystem,
                            RedirectionTable* table);

// The directories of the list `list`: items separated by ";", blanks around
// items and around the list removed, each item resolved with
// ResolveDirectory. A ";" at the very end adds no item; an empty item before
// a ";" stands for the base directory.
std::vector<std::string> ParseDirectoryList(std::string_view baseDirectory, std::string_view list);

// `item` relative to the base directory: an item that starts with "/" or
// "\", or whose second character is ":", stays as it is; any other becomes
// baseDirectory + "\" + item.
std::string ResolveDirectory(std::string_view baseDirectory, std::string_view item);

}  // namespace m2order

#endif  // M2ORDER_LOCATION_REDIRECTIONS_H_
