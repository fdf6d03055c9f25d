// SPDX-License-Identifier: Apache-2.0
#include "tests/test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace m2order::test {
namespace {

// `path` for std::filesystem. On Windows its narrow strings are in the ANSI
// code page; the tool's paths, and so the tests', are UTF-8.
std::filesystem::path PathOf(const std::string& path) {
#ifdef _WIN32
  // The char8_t elements are what make std::filesystem::path read the bytes as UTF-8, whatever the
  // code page.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return path;
#endif
}

}  // namespace

// Windows has its own in tests/win32_test_support.cc, as it has RunTool.
#ifndef _WIN32
ScopedTempDir::ScopedTempDir() {
  // mkdtemp writes the name it chose over the X's in place, so the pattern has to be a string of
  // our own that it can change.
  std::string pattern = (std::filesystem::temp_directory_path() / "m2order-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}
#endif

ScopedTempDir::~ScopedTempDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor,
  // which would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(PathOf(path_), ignored);
}

std::string ScopedTempDir::Path(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(PathOf(path), std::ios::binary);
  std::stringstream contents;
  // If the file could not be opened, this inserts nothing and `contents` stays empty, so a missing
  // file and an empty one give the same result.
  contents << file.rdbuf();
  return contents.str();
}

void MakeDirectories(const std::string& path) { std::filesystem::create_directories(PathOf(path)); }

std::set<std::string> Entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PathOf(directory))) {
    // Names are taken as UTF-8 bytes on each system, so tests can compare them with the paths they
    // wrote. The set makes the order of the directory listing irrelevant.
    const std::u8string name = entry.path().filename().u8string();
    names.emplace(name.begin(), name.end());
  }
  return names;
}

void WriteFile(const std::string& path, std::string_view contents) {
  const std::filesystem::path p = PathOf(path);
  // A bare file name has no parent path, and there is then no directory to create.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream file(p, std::ios::binary | std::ios::trunc);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

#ifndef _WIN32
namespace {

// Runs `command` in `cwd`: its first word names the program, a path or, with
// `searchPath`, a name looked for on PATH.
ToolRun Run(const std::vector<std::string>& command, bool searchPath, const std::string& cwd,
            const ToolOptions& options) {
  int outPipe[2];
  int errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child reports a failed step of its setup by its exit status: 125 for the output file, 124
  // for the memory limit, 123 for giving up root, 126 for the working directory and 127 for
  // starting the program. It leaves with _exit so that buffers and exit handlers inherited from
  // the tests are not run a second time.
  if (pid == 0) {
    if (options.stdoutFile.empty()) {
      ::dup2(outPipe[1], STDOUT_FILENO);
    } else {
      // Opened before root is given up and before chdir: the file is opened with the tests' own
      // rights, and a relative name counts from the tests' directory, not from `cwd`. Without
      // O_CREAT the file must exist already.
      const int out = ::open(options.stdoutFile.c_str(), O_WRONLY);
      if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(125);
    }
    if (options.addressSpaceLimit != 0) {
      const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(124);
    }
    if (options.withoutRoot && ::geteuid() == 0) {
      constexpr id_t kNobody = 65534;
      // The order matters: once setuid has given up root, the process may no longer change its
      // groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(123);
      }
    }
    // Signals ignored where the tests were started stay ignored past exec.
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) ::signal(signal, SIG_DFL);
    ::dup2(errPipe[1], STDERR_FILENO);
    ::close(STDIN_FILENO);
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    // exec wants writable, NUL-terminated strings and a null pointer after the last, so `argv`
    // points into `copies`, which must stay unchanged until exec.
    std::vector<char*> argv;
    std::vector<std::string> copies(command);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (searchPath) {
      // The tests run single-threaded, so the child may still allocate.
      const std::string binary = M2ORDER_BINARY;
      const char* path = std::getenv("PATH");
      // Only the child's environment changes, and execvp searches this new PATH. A binary at
      // /b/m2order puts /b in front.
      std::string ownPath = binary.substr(0, binary.rfind('/'));
      if (path != nullptr) ownPath.append(":").append(path);
      ::setenv("PATH", ownPath.c_str(), 1);
      // A make that runs the tests would pass its flags on.
      for (const char* name : {"MAKEFLAGS", "MFLAGS", "MAKELEVEL"}) ::unsetenv(name);
      ::execvp(argv[0], argv.data());
    } else {
      ::execv(argv[0], argv.data());
    }
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // Nothing is read from the pipes until this returns. A callback that waits for the process to
  // end would hang if the process writes more than a pipe holds.
  if (options.whileRunning) options.whileRunning(pid);
  ToolRun run;
  // Both pipes are watched together. Reading one to its end first could deadlock, with the child
  // blocked on the other, full one.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report only a hang-up and not POLLIN, so any event leads to a read,
      // which then returns 0. poll skips entries whose descriptor is -1.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A process killed by SIGKILL, signal 9, gives 128 + 9 = 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args, const std::string& cwd,
                const ToolOptions& options) {
  // The binary is started by this path without a PATH search, after the change to `cwd`, so a
  // relative path would count from there.
  std::vector<std::string> command = {M2ORDER_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  return Run(command, false, cwd, options);
}

ToolRun RunCommand(const std::vector<std::string>& command, const std::string& cwd) {
  return Run(command, true, cwd, {});
}

bool WaitForNewFileIn(int pid, const std::string& directory, const std::set<std::string>& entries) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (;;) {
    // Catches a file that has a name. `entries` must have been taken before the process could make
    // its file, or the change goes unseen.
    if (Entries(directory) != entries) return true;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
      std::error_code unreadable;
      // Catches a file without a name, which Linux still shows as a link to a path below its
      // directory. The links hold resolved absolute paths, so `directory` must be one too. A
      // descriptor closed since the listing yields an empty target and matches nothing.
      const std::string target = std::filesystem::read_symlink(fd.path(), unreadable).string();
      if (target.starts_with(directory + "/")) return true;
    }
    // Asked without reaping it: the caller waits for it.
    siginfo_t ended = {};
    // With WNOHANG, waitid also returns 0 while the process still runs; `si_pid`, zeroed above,
    // tells the two apart.
    if (error ||
        ::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        ended.si_pid != 0) {
      return false;
    }
    ::usleep(1000);
  }
}

bool ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path == nullptr ? "" : path;
  while (!rest.empty()) {
    // For "/a:/b" the first round tries /a and drops three characters; the second finds no colon,
    // tries /b and drops the rest. The two min calls keep npos and the last element within bounds.
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    const std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    rest.remove_prefix(std::min(colon + 1, rest.size()));
  }
  return false;
}
#endif

#ifndef _WIN32
PythonRun RunPython(std::string_view script, std::string_view input) {
  PythonRun run;
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) return run;
  ScopedTempDir dir;
  WriteFile(dir.Path("script.py"), script);
  WriteFile(dir.Path("input"), input);
  // The quotes keep blanks in the temporary path from splitting the shell's words.
  const auto quoted = [&dir](std::string_view name) { return "'" + dir.Path(name) + "'"; };
  const std::string command = "python3 " + quoted("script.py") + " <" + quoted("input") + " >" +
                              quoted("out") + " 2>" + quoted("err");
  const int status = std::system(command.c_str());
  run.ran = true;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(dir.Path("out"));
  run.err = ReadFile(dir.Path("err"));
  return run;
}
#else
PythonRun RunPython(std::string_view, std::string_view) { return {}; }
#endif

// The hook sees the pairs before a dict would merge repeated keys. An empty list or dict counts as
// false and so is printed like a scalar: {"a":[1,{}]} gives a[0]=1 and a[1]={}. Rejected input
// raises an exception, which python3 turns into a nonzero status.
const char kFlattenJson[] = R"(import json, sys

def unique_keys(pairs):
    keys = [key for key, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError("a key repeated in one object: %r" % keys)
    return dict(pairs)

def no_constant(name):
    raise ValueError("not JSON: " + name)

document = json.loads(sys.stdin.buffer.read().decode("utf-8"),
                      object_pairs_hook=unique_keys, parse_constant=no_constant)
json.dumps(document, ensure_ascii=False).encode("utf-8")  # fails on a lone surrogate

def flatten(path, value):
    if isinstance(value, dict) and value:
        for key, member in value.items():
            flatten(path + "." + key if path else key, member)
    elif isinstance(value, list) and value:
        for index, member in enumerate(value):
            flatten("%s[%d]" % (path, index), member)
    else:
        print(path + "=" + json.dumps(value))

flatten("", document)
)";

std::string NativePath(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again: "a" with "a" to "aa" gives "aa". `from` must not be empty, as an empty string is found
  // at each position.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string IndentedBlock(const std::string& text, std::string_view firstLine) {
  // `firstLine` has to be the whole line, and some line must come before it in `text`.
  std::size_t at = text.find("\n    " + std::string(firstLine) + "\n");
  if (at == std::string::npos) return "";
  std::string block;
  // Steps over the LF that the search began with. The first line without four blanks, even an
  // empty one, ends the block; deeper indents keep what exceeds four.
  for (++at; text.compare(at, 4, "    ") == 0;) {
    const std::size_t end = text.find('\n', at) + 1;
    block += text.substr(at + 4, end - at - 4);
    at = end;
  }
  return block;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return joined;
}

std::string Hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xFC is negative and would index outside the table; the
    // cast makes it 15 and 12, "fc".
    hex.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
    hex.push_back(kDigits[static_cast<unsigned char>(c) & 0xF]);
  }
  return hex;
}

std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      // A backslash passes unchanged, so a NUL and the four characters \x00 look the same in the
      // result.
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string Quoted(std::string_view text) { return "\"" + Escaped(text) + "\""; }

long EndlessSource::Read(char* buffer, std::size_t capacity, int*) {
  // With a head of 10 bytes and reads of 4, the third read takes 2 bytes from the head and fills 2
  // with `byte_`. The comparison comes first because the unsigned subtraction would wrap once
  // `delivered` is past the head.
  const std::size_t fromHead =
      delivered < head_.size() ? std::min(capacity, head_.size() - delivered) : 0;
  if (fromHead > 0) std::memcpy(buffer, head_.data() + delivered, fromHead);
  std::memset(buffer + fromHead, byte_, capacity - fromHead);
  delivered += capacity;
  return static_cast<long>(capacity);
}

}  // namespace m2order::test
