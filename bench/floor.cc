// SPDX-License-Identifier: Apache-2.0
// The floor: the system work no tool can avoid on a tree, done directly.
//
// Usage: floor [--list] PLAN, run in the tree's directory. PLAN (floor.lst,
// written by gen_tree.py) holds "R <bytes> <path>" lines, for each file the
// tool reads, in the tool's order, "N <name>" lines, for each name it prints,
// and "L <directory>" lines, for each directory it lists. The floor opens
// each file, reads its first <bytes> bytes (up to the end of its import
// section) and closes it, and writes the names with CR LF line ends. It
// searches nothing and parses nothing: its run time is the least that
// reading the same files and writing the same output can take.
//
// With --list it also reads every entry of each directory where the plan
// lists it, as the tool must to find file names whatever their letter case:
// the least that the tool's system work can take.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Reads `bytes` bytes of `path`, or fewer at its end. False when it cannot.
bool ReadPrefix(const std::string& path, std::size_t bytes, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (buffer.size() < bytes) buffer.resize(bytes);
  std::size_t done = 0;
  bool ok = true;
  while (done < bytes) {
    const ssize_t n = ::read(fd, buffer.data() + done, bytes - done);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok;
}

// Reads the whole of `path` into `text`.
bool ReadAll(const char* path, std::string& text) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[65536];
  ssize_t n = 0;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  return n == 0;
}

// Reads every entry of `path`. False when it cannot be opened.
bool ListDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return false;
  std::size_t nameBytes = 0;
  while (const dirent* entry = ::readdir(directory)) nameBytes += std::strlen(entry->d_name);
  ::closedir(directory);
  return nameBytes > 0;
}

bool WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool list = argc == 3 && std::string_view(argv[1]) == "--list";
  if (argc != 2 && !list) {
    std::fprintf(stderr, "usage: floor [--list] PLAN\n");
    return 2;
  }
  const char* planFile = argv[argc - 1];
  std::string plan;
  if (!ReadAll(planFile, plan)) {
    std::fprintf(stderr, "floor: cannot read %s\n", planFile);
    return 1;
  }
  std::vector<char> buffer(65536);
  std::string out;
  std::size_t begin = 0;
  while (begin < plan.size()) {
    std::size_t end = plan.find('\n', begin);
    if (end == std::string::npos) end = plan.size();
    const std::string_view line(plan.data() + begin, end - begin);
    begin = end + 1;
    if (line.size() < 3) continue;
    if (line[0] == 'N') {
      out.append(line.substr(2));
      out.append("\r\n");
    } else if (line[0] == 'L') {
      const std::string path(line.substr(2));
      if (list && !ListDirectory(path)) {
        std::fprintf(stderr, "floor: cannot list %s\n", path.c_str());
        return 1;
      }
    } else if (line[0] == 'R') {
      const std::size_t blank = line.find(' ', 2);
      const std::size_t bytes = std::strtoul(line.data() + 2, nullptr, 10);
      const std::string path(line.substr(blank + 1));
      if (!ReadPrefix(path, bytes, buffer)) {
        std::fprintf(stderr, "floor: cannot read %s\n", path.c_str());
        return 1;
      }
    }
  }
  return WriteAll(out) ? 0 : 1;
}
