#include "location/redirections.h"

#include "os/line_reader.h"

namespace m2order {

LoadResult LoadRedirections(RedirectionTable& table, std::string_view baseDirectory,
                            FileSystem& fileSystem, LineSink& out) {
  LoadResult result;
  table.count = 0;
  Text<kRedirectionLine> path;
  path.Assign(baseDirectory);
  path.Append("\\");
  path.Append(kRedirectionFile);
  result.path = path.view();

  std::unique_ptr<ByteSource> file = fileSystem.OpenFile(path.view());
  if (file == nullptr) {
    table.entries[0].pattern.Assign("*");
    ParseDirectoryList(table, 0, baseDirectory, ".");
    table.count = 1;
    return result;
  }

  LineReader reader(*file);
  Text<kRedirectionLine> line;
  while (table.count < kRedirections) {
    std::size_t length = 0;
    const LineStatus status = reader.ReadLine(line.ref(), &length);
    if (status == LineStatus::kTooLong) {
      result.tooLongLine = reader.lineNumber();
      break;
    }
    if (status == LineStatus::kError) {
      result.readFailed = true;
      result.readError = reader.error();
      break;
    }
    if (status == LineStatus::kEnd || length == 0) break;

    const std::string_view text = line.view();
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    // The directory list is what follows the "=" within the line's first
    // kPattern characters.
    const std::string_view head = text.substr(0, kPattern);
    const std::string_view list =
        equals < head.size() ? head.substr(equals + 1) : std::string_view();
    Redirection& entry = table.entries[table.count];
    entry.pattern.Assign(TrimmedView(text.substr(0, equals)));
    ParseDirectoryList(table, table.count, baseDirectory, list);
    ++table.count;
  }
  if (table.count == kRedirections) out.WriteLine(kTableFullMessage);
  return result;
}

void ParseDirectoryList(RedirectionTable& table, std::uint32_t entry,
                        std::string_view baseDirectory, std::string_view list) {
  std::unique_ptr<DirNode>& head = table.entries[entry].directories;
  head.reset();
  DirNode* tail = nullptr;
  std::string_view rest = TrimmedView(list.substr(0, kPattern));
  while (!rest.empty()) {
    auto node = std::make_unique<DirNode>();
    const std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) {
      node->path.Assign(rest);
      rest = {};
    } else {
      // Trimmed before it is stored, so that an item too long for the text is
      // cut (and so marked unusable) rather than shortened to a different path.
      node->path.Assign(TrimmedView(rest.substr(0, semicolon)));
      rest = TrimmedView(rest.substr(semicolon + 1));
    }
    ResolveDirectory(baseDirectory, node->path.ref());
    DirNode* added = node.get();
    (tail == nullptr ? head : tail->next) = std::move(node);
    tail = added;
  }
}

void ResolveDirectory(std::string_view baseDirectory, TextRef item) {
  const std::string_view text = item.view();
  if (!text.empty() && (text[0] == '/' || text[0] == '\\')) return;
  if (text.size() >= 2 && text[1] == ':') return;
  std::string joined(baseDirectory);
  joined.push_back('\\');
  joined.append(text);
  item.Assign(joined);
}

}  // namespace m2order
