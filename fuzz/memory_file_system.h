// An in-memory FileSystem and in-memory sinks, for the fuzz targets.
#ifndef M2ORDER_FUZZ_MEMORY_FILE_SYSTEM_H_
#define M2ORDER_FUZZ_MEMORY_FILE_SYSTEM_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/memory_source.h"
#include "os/file_system.h"

namespace m2order::fuzz {

// Files by path, "\" and "/" alike, empty and "." components ignored, letter
// case exact; a path that starts with a separator is a different one from the
// same path without it. The file contents must outlive the sources opened on them.
class MemoryFileSystem : public FileSystem {
 public:
  void AddFile(std::string_view path, std::string_view contents) {
    files_[Normal(path)] = contents;
  }
  bool Has(std::string_view path) const { return files_.count(Normal(path)) != 0; }

  std::unique_ptr<ByteSource> OpenFile(std::string_view path) override {
    const auto it = files_.find(Normal(path));
    if (it == files_.end()) return nullptr;
    return std::make_unique<MemorySource>(it->second);
  }

  bool SearchDirectory(std::string_view directory, std::string_view fileName,
                       TextRef path) override {
    std::string joined(directory);
    joined += '/';
    joined += fileName;
    return Has(joined) && joined.size() < path.capacity() && path.Assign(joined);
  }

 private:
  static std::string Normal(std::string_view path) {
    std::string normal = !path.empty() && (path[0] == '/' || path[0] == '\\') ? "/" : "";
    std::size_t begin = 0;
    while (begin <= path.size()) {
      std::size_t end = path.find_first_of("/\\", begin);
      if (end == std::string_view::npos) end = path.size();
      const std::string_view component = path.substr(begin, end - begin);
      if (!component.empty() && component != ".") {
        if (!normal.empty() && normal.back() != '/') normal += '/';
        normal += component;
      }
      begin = end + 1;
    }
    return normal;
  }

  std::map<std::string, std::string_view, std::less<>> files_;
};

}  // namespace m2order::fuzz

#endif  // M2ORDER_FUZZ_MEMORY_FILE_SYSTEM_H_
