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
#include "tests/normal_path.h"

namespace m2order::fuzz {

// Files by path, "\" and "/" alike, empty and "." components ignored, letter
// case exact; a path that starts with a separator is a different one from the
// same path without it. The file contents must outlive the sources opened on them.
class MemoryFileSystem : public FileSystem {
 public:
  void AddFile(std::string_view path, std::string_view contents) {
    files_[test::NormalPath(path)] = contents;
  }
  bool Has(std::string_view path) const { return files_.count(test::NormalPath(path)) != 0; }

  std::unique_ptr<ByteSource> OpenFile(std::string_view path) override {
    const auto it = files_.find(test::NormalPath(path));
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
  std::map<std::string, std::string_view, std::less<>> files_;
};

}  // namespace m2order::fuzz

#endif  // M2ORDER_FUZZ_MEMORY_FILE_SYSTEM_H_
