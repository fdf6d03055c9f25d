// SPDX-License-Identifier: Apache-2.0
// Runs the whole program on a source tree decoded from the input and written
// into a fresh temporary directory, through the real PosixFileSystem.
//
// The input is records separated by "|". The first is the command line,
// whose blanks separate the arguments. Each further record is a kind letter,
// a path relative to the tree (components separated by "/" or "\"), ":" and
// the rest:
//   F  a regular file; the rest is its contents
//   f  the same, with the letter case of the path turned round
//   D  a directory
//   L  a symbolic link; the rest is its target (relative, no "..")
//   Q  a FIFO
// Records that don't decode, or that clash with earlier ones, are left out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "driver/program.h"
#include "fuzz/checks.h"
#include "os/posix_file_system.h"
#include "tests/sinks.h"

namespace {

using namespace m2order;
using fuzz::Check;
using fuzz::IsIdentifier;

constexpr std::size_t kMaxRecords = 24;
constexpr std::size_t kMaxComponents = 4;
constexpr std::size_t kMaxComponent = 60;

// What the program writes as the first line when the redirection file fills
// its table.
constexpr std::string_view kTableFullLine = "Redirection table is full\r\n";

// The components of a path that stays inside the tree, or none when it
// would leave it or is out of the limits.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> components;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(begin, end - begin);
    begin = end + 1;
    if (component.empty() || component == "." || component == ".." ||
        component.size() > kMaxComponent || component.find('\0') != std::string_view::npos ||
        components.size() == kMaxComponents) {
      return {};
    }
    components.emplace_back(component);
  }
  return components;
}

std::string SwapCase(std::string text) {
  for (char& c : text) {
    if (fuzz::IsLetter(c)) c = static_cast<char>(c ^ 0x20);
  }
  return text;
}

bool WriteAll(const std::string& path, std::string_view contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    ok = n > 0;
    if (ok) contents.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

// Creates the entry one record describes under `root`.
void Create(const std::string& root, std::string_view record) {
  const std::size_t colon = record.find(':');
  if (record.empty() || colon == std::string_view::npos) return;
  const char kind = record[0];
  const std::vector<std::string> components = Components(record.substr(1, colon - 1));
  const std::string_view rest = record.substr(colon + 1);
  if (components.empty()) return;
  std::string path = root;
  for (std::size_t i = 0; i < components.size(); ++i) {
    path += '/';
    path += kind == 'f' ? SwapCase(components[i]) : components[i];
    if (i + 1 < components.size()) ::mkdir(path.c_str(), 0755);
  }
  switch (kind) {
    case 'F':
    case 'f':
      WriteAll(path, rest);
      break;
    case 'D':
      ::mkdir(path.c_str(), 0755);
      break;
    case 'L':
      if (!rest.empty() && rest[0] != '/' && !Components(rest).empty()) {
        ::symlink(std::string(rest).c_str(), path.c_str());
      }
      break;
    case 'Q':
      ::mkfifo(path.c_str(), 0644);
      break;
    default:
      break;
  }
}

// Checks what a run that was given "--" and then `words` wrote.
void CheckResult(const std::vector<std::string>& words, int status, std::string_view out,
                 const std::vector<std::string>& errors) {
  std::string base;
  std::string start;
  if (!ParseArgument(words, &base, &start)) {
    Check(status == kExitUsage && out.empty() && errors.size() == 1);
    return;
  }
  if (start.empty()) {
    // The message and the two usage lines, with a hint between them when
    // the words name a folder.
    const bool folderHint =
        errors.size() == 4 && errors[1].find(" is a folder: ") != std::string::npos;
    Check(status == kExitUsage && out.empty() && (errors.size() == 3 || folderHint));
    return;
  }
  // A failure is told by a message that is no warning; a run that fails
  // prints nothing.
  const bool failed = std::any_of(errors.begin(), errors.end(), [](const std::string& message) {
    return !message.starts_with("warning: ") && !message.starts_with("  ");
  });
  Check(status == (failed ? kExitFailure : kExitOk));
  Check(!failed || out.empty());

  if (out.starts_with(kTableFullLine)) out.remove_prefix(kTableFullLine.size());
  // The starting module, when found, comes last; any other line is an
  // imported identifier, printed once.
  const std::string startLine = start + "\r\n";
  const bool startPrinted = !start.empty() && out.size() >= startLine.size() &&
                            out.substr(out.size() - startLine.size()) == startLine &&
                            (out.size() == startLine.size() ||
                             out.substr(0, out.size() - startLine.size()).ends_with("\r\n"));
  if (startPrinted) out.remove_suffix(startLine.size());
  Check(out.empty() || startPrinted);
  std::set<std::string_view> printed;
  while (!out.empty()) {
    const std::size_t end = out.find("\r\n");
    Check(end != std::string_view::npos && end > 0);
    const std::string_view name = out.substr(0, end);
    Check(IsIdentifier(name));
    Check(name != start && printed.insert(name).second);
    out.remove_prefix(end + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string home = [] {
    char buffer[PATH_MAX];
    Check(::getcwd(buffer, sizeof buffer) != nullptr);
    return std::string(buffer);
  }();
  std::string root = (std::filesystem::temp_directory_path() / "m2order-fuzz-XXXXXX").string();
  Check(::mkdtemp(root.data()) != nullptr);

  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> records;
  while (records.size() < kMaxRecords) {
    const std::size_t bar = input.find('|');
    records.push_back(input.substr(0, bar));
    if (bar == std::string_view::npos) break;
    input.remove_prefix(bar + 1);
  }
  for (std::size_t i = 1; i < records.size(); ++i) Create(root, records[i]);

  // The words that name the program: the first record cut at every blank,
  // which the program joins back into the same text. "--" before them keeps
  // them from being read as options.
  std::vector<std::string> words;
  for (std::string_view line = records[0];;) {
    const std::size_t blank = line.find(' ');
    words.emplace_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  std::vector<std::string> arguments = {"--"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  test::StringSink out;
  test::CollectErrors errors;
  Check(::chdir(root.c_str()) == 0);
  int status = 0;
  {
    PosixFileSystem fileSystem;
    status = RunProgram(arguments, fileSystem, out, errors);
  }
  Check(::chdir(home.c_str()) == 0);
  CheckResult(words, status, out.text, errors.messages);

  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
