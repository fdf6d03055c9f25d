// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the tests: scoped temporary directories, files, and runs
// of the real m2order binary. Paths are as the tool takes them: UTF-8 on
// Windows.
#ifndef M2ORDER_TESTS_TEST_SUPPORT_H_
#define M2ORDER_TESTS_TEST_SUPPORT_H_

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/byte_source.h"
#include "tests/sinks.h"

namespace m2order::test {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string Path(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes `contents` to `path`, creating missing parent directories.
void WriteFile(const std::string& path, std::string_view contents);
// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Creates `path` and its missing parents.
void MakeDirectories(const std::string& path);
// The names of the entries of `directory`.
std::set<std::string> Entries(const std::string& directory);

// Result of one run of the m2order binary.
struct ToolRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal number
};

struct ToolOptions {
  // When set, standard output goes to this file instead of being collected.
  std::string stdoutFile;
  // When set, the process's address space is limited to this many bytes
  // (not on Windows, where RunTool then throws).
  std::size_t addressSpaceLimit = 0;
  // When set and the tests run as root, the tool runs as the user nobody,
  // so that file permissions hold for it.
  bool withoutRoot = false;
#ifndef _WIN32
  // When set, called with the tool's process number once it is started;
  // what it writes is collected only after the call.
  std::function<void(int)> whileRunning = {};
#endif
};

// Runs the m2order binary with `args` in the working directory `cwd`, with
// standard input closed, and collects everything it writes.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& cwd,
                const ToolOptions& options = {});

// Result of one run of python3.
struct PythonRun {
  bool ran = false;  // false when python3 is not there to run (never on Windows)
  std::string out;
  std::string err;
  int status = -1;
};

// Runs python3 on the script `script` with `input` as its standard input.
PythonRun RunPython(std::string_view script, std::string_view input);

// A python3 script that reads a JSON document from standard input, strictly
// (UTF-8, no repeated keys, no NaN or Infinity, no lone surrogates), and
// prints each of its scalar values, and each empty array or object, on a
// line of its own as `path=value` in document order: "modules[0].name=\"A\"",
// with the value as json.dumps writes it (in ASCII).
extern const char kFlattenJson[];

#ifndef _WIN32
// Runs `command`, its program found on PATH, in `cwd`, as RunTool runs the
// tool. The m2order binary's directory comes first on PATH, so that scripts
// and build files name the tool "m2order".
ToolRun RunCommand(const std::vector<std::string>& command, const std::string& cwd);

// True when PATH holds a program called `name`.
bool ProgramOnPath(const std::string& name);

// Waits until process `pid` holds a file in `directory` open, or the
// directory's entries are no longer `entries`: until it has made a file
// there, named or not. Returns false when the process ends first.
bool WaitForNewFileIn(int pid, const std::string& directory, const std::set<std::string>& entries);
#endif

// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, std::string_view from, std::string_view to);

// The block of `text` indented by four blanks whose first line is
// `firstLine`, without its indent: a code block of a Markdown file.
std::string IndentedBlock(const std::string& text, std::string_view firstLine);

// Joins `lines`, each followed by CR LF: the tool's expected output.
std::string Lines(const std::vector<std::string>& lines);

// `text` with bytes outside printable ASCII shown as \xHH, so that NUL and
// high bytes are visible in failure messages.
std::string Escaped(std::string_view text);

// Escaped(text) in double quotes.
std::string Quoted(std::string_view text);

// `text` in hex, two lower-case digits a byte.
std::string Hex(std::string_view text);

// `path` with "/" as the system writes it in messages: "\" on Windows.
std::string NativePath(std::string path);

// An input that never ends, as a device can be: `head`, then `byte` again
// and again, as much as each read asks for.
class EndlessSource : public ByteSource {
 public:
  explicit EndlessSource(char byte, std::string head = "") : byte_(byte), head_(std::move(head)) {}
  long Read(char* buffer, std::size_t capacity, int* error) override;

  std::size_t delivered = 0;  // bytes handed out so far

 private:
  char byte_;
  std::string head_;
};

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_TEST_SUPPORT_H_
