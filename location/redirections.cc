// SPDX-License-Identifier: Apache-2.0
#include "location/redirections.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

#include "os/heap.h"
#include "os/line_reader.h"
#include "os/separators.h"
#include "text/text.h"
#include "text/words.h"

namespace m2order {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text of a line: a NUL byte ends it.
std::string_view TextOf(std::string_view line) { return line.substr(0, line.find('\0')); }

// Counts the lines left in `reader` that hold "=", as far as it can be read.
std::uint32_t CountRules(LineReader& reader) {
  std::uint32_t count = 0;
  for (;;) {
    std::string_view line;
    if (reader.ReadLine(&line) != LineStatus::kLine) return count;
    if (TextOf(line).find('=') != std::string_view::npos) ++count;
  }
}

// A redirection file that fills the reader's first read makes a large run:
// the tables built from it take more small pages than one huge page costs.
constexpr std::size_t kLargeRedirectionFile = LineReader::kBufferSize;

// Sets aside room for a full table once the file's first line is read: a
// run without the file, or with an empty one, should not pay for 2048
// redirections at start-up. The file's first read tells whether the run is
// large, and then the table and all that follows go to the heap of large
// runs (os/heap.h).
void SetAsideRoom(const LineReader& reader, RedirectionTable* table) {
  if (reader.bytesRead() >= kLargeRedirectionFile) ExpectLargeHeap();
  table->Reserve(kRedirections);
}

}  // namespace

void RedirectionTable::Reserve(std::size_t redirections) {
  patterns_.reserve(redirections);
  patternSet_.Reserve(redirections);
  listOf_.reserve(redirections);
  lines_.reserve(redirections);
}

std::uint32_t RedirectionTable::AddDirectories(std::vector<std::string> directories) {
  directoryLists_.emplace_back(std::move(directories));
  return static_cast<std::uint32_t>(directoryLists_.size() - 1);
}

void RedirectionTable::Add(std::string_view pattern, std::uint32_t directories,
                           std::uint32_t line) {
  patterns_.push_back(texts_.Store(pattern));
  patternSet_.Add(pattern);
  listOf_.push_back(directories);
  lines_.push_back(line);
}

LoadResult LoadRedirections(std::string_view baseDirectory, FileSystem& fileSystem,
                            RedirectionTable* table) {
  LoadResult result;
  result.path.append(baseDirectory).append("\\").append(kRedirectionFile);

  std::unique_ptr<ByteSource> file = fileSystem.OpenFile(result.path, &result.openError);
  if (file == nullptr) {
    result.absent = result.openError.code == 0;
    table->Add("*", ParseDirectoryList(baseDirectory, "."), 0);
    table->Finish();
    return result;
  }

  LineReader reader(*file, kRedirectionLineLimit);
  // The lists met so far by their text: each is parsed and kept once.
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> listsByText;
  while (table->size() < kRedirections) {
    std::string_view line;
    const LineStatus status = reader.ReadLine(&line);
    if (status == LineStatus::kTooLong) {
      result.tooLongLine = reader.lineNumber();
      break;
    }
    if (status == LineStatus::kError) {
      result.readError = reader.error();
      break;
    }
    if (status == LineStatus::kEnd) break;
    if (line.empty()) {
      result.emptyLine = reader.lineNumber();
      result.rulesAfterEmptyLine = CountRules(reader);
      break;
    }
    if (reader.lineNumber() == 1) {
      result.byteOrderMark = line.starts_with(kByteOrderMark);
      SetAsideRoom(reader, table);
    }

    const std::string_view text = TextOf(line);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      if (!Trim(text).empty() && result.linesWithoutEquals++ == 0) {
        result.firstLineWithoutEquals = reader.lineNumber();
      }
      continue;
    }
    // The directory list is what follows the "=" within the line's first
    // kPatternLimit characters.
    const std::string_view head = CutTo(text, kPatternLimit);
    const std::string_view list =
        Trim(equals < head.size() ? head.substr(equals + 1) : std::string_view());
    auto known = listsByText.find(list);
    if (known == listsByText.end()) {
      known =
          listsByText.emplace(list, table->AddDirectories(ParseDirectoryList(baseDirectory, list)))
              .first;
    }
    table->Add(CutTo(Trim(text.substr(0, equals)), kPatternLimit), known->second,
               reader.lineNumber());
  }
  result.tableFull = table->size() == kRedirections;
  table->Finish();
  return result;
}

std::vector<std::string> ParseDirectoryList(std::string_view baseDirectory, std::string_view list) {
  std::vector<std::string> directories;
  std::string_view rest = Trim(list);
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    std::string_view item = Trim(rest.substr(0, semicolon));
    rest =
        semicolon == std::string_view::npos ? std::string_view() : Trim(rest.substr(semicolon + 1));
    directories.push_back(ResolveDirectory(baseDirectory, item));
  }
  return directories;
}

std::string ResolveDirectory(std::string_view baseDirectory, std::string_view item) {
  if (!item.empty() && IsSeparator(item[0])) return std::string(item);
  if (item.size() >= 2 && item[1] == ':') return std::string(item);
  std::string joined(baseDirectory);
  joined.push_back('\\');
  joined.append(item);
  return joined;
}

}  // namespace m2order
