// SPDX-License-Identifier: Apache-2.0
// An in-memory FileSystem, for the fuzz targets.
#ifndef M2ORDER_FUZZ_MEMORY_FILE_SYSTEM_H_
#define M2ORDER_FUZZ_MEMORY_FILE_SYSTEM_H_

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/memory_source.h"
#include "os/file_system.h"
#include "tests/normal_path.h"

namespace m2order::fuzz {

// Files by path, "\" and "/" alike, empty and "." components ignored, letter
// case exact; a path that starts with a separator is a different one from the
// same path without it. A search gives directory + "/" + file name as the
// path. The file contents must outlive the sources opened on them.
class MemoryFileSystem : public FileSystem {
 public:
  void AddFile(std::string_view path, std::string_view contents) {
    files_[test::NormalPath(path)] = contents;
  }
  bool Has(std::string_view path) const { return files_.count(test::NormalPath(path)) != 0; }

  std::unique_ptr<ByteSource> OpenFile(std::string_view path, FileError* error) override {
    error->code = 0;
    const auto it = files_.find(test::NormalPath(path));
    if (it == files_.end()) return nullptr;
    return std::make_unique<MemorySource>(it->second);
  }

  bool SearchDirectory(std::string_view directory, std::string_view fileName, std::string* path,
                       FileError* error) override {
    error->code = 0;
    std::string joined(directory);
    joined += '/';
    joined += fileName;
    if (!Has(joined)) return false;
    *path = std::move(joined);
    return true;
  }

  bool IsDirectory(std::string_view path) override {
    const std::string prefix = test::NormalPath(path) + "/";
    const auto it = files_.lower_bound(prefix);
    return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
  }

  std::string Resolve(std::string_view path) override { return test::NormalPath(path); }

  // Files by path; a path not there by its name alone.
  bool IdentifyFile(std::string_view path, FileId* id) override {
    const std::string normal = test::NormalPath(path);
    *id = Has(normal) ? FileId{1, std::hash<std::string>()(normal), ""} : FileId{0, 0, normal};
    return true;
  }

  std::string DependencyPath(std::string_view path) override { return test::NormalPath(path); }

  // Keeps what is written, for the fuzz targets to look at.
  int WriteOutputs(std::span<const Output> outputs, std::size_t*) override {
    for (const Output& output : outputs) {
      written[test::NormalPath(output.path)] = std::string(output.contents);
    }
    return 0;
  }

  std::map<std::string, std::string, std::less<>> written;

 private:
  std::map<std::string, std::string_view, std::less<>> files_;
};

}  // namespace m2order::fuzz

#endif  // M2ORDER_FUZZ_MEMORY_FILE_SYSTEM_H_
