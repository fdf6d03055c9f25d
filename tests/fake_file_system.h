// SPDX-License-Identifier: Apache-2.0
// An in-memory FileSystem for tests: files by exact path ("\" and "/" alike,
// "." components ignored), with every directory search recorded.
#ifndef M2ORDER_TESTS_FAKE_FILE_SYSTEM_H_
#define M2ORDER_TESTS_FAKE_FILE_SYSTEM_H_

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program.h"
#include "os/file_system.h"
#include "tests/normal_path.h"
#include "tests/test_support.h"

namespace m2order::test {

class FakeFileSystem : public FileSystem {
 public:
  // Adds a file. Reading it fails with EIO after `failAt` bytes when given.
  void AddFile(std::string_view path, std::string contents,
               std::size_t failAt = std::string::npos) {
    files_[NormalPath(path)] = File{std::move(contents), failAt, true};
  }
  // Adds a file that searches find but that cannot be opened.
  void AddUnopenableFile(std::string_view path) {
    files_[NormalPath(path)] = File{"", std::string::npos, false};
  }

  // Makes every search in `directory`, and every open of a file in it,
  // fail as a directory that cannot be listed does, with `error`.
  void AddUnlistableDirectory(std::string_view directory, int error) {
    unlistable_[NormalPath(directory)] = error;
  }

  std::unique_ptr<ByteSource> OpenFile(std::string_view path, FileError* error) override {
    opened.push_back(std::string(path));
    error->code = 0;
    if (Unlisted(DirectoryOf(NormalPath(path)), error)) return nullptr;
    auto it = files_.find(NormalPath(path));
    if (it == files_.end()) return nullptr;
    if (!it->second.openable) {
      *error = {EACCES, std::string(path)};
      return nullptr;
    }
    return std::make_unique<StringSource>(it->second.contents, 5, it->second.failAt);
  }

  bool SearchDirectory(std::string_view directory, std::string_view fileName, std::string* path,
                       FileError* error) override {
    std::string joined = std::string(directory) + "/" + std::string(fileName);
    searches.push_back(joined);
    error->code = 0;
    if (Unlisted(NormalPath(directory), error)) return false;
    if (files_.count(NormalPath(joined)) == 0) return false;
    *path = std::move(joined);
    return true;
  }

  bool IsDirectory(std::string_view path) override {
    if (NormalPath(path).empty()) return true;
    const std::string prefix = NormalPath(path) + "/";
    for (const auto& [file, contents] : files_) {
      if (file.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

  std::string Resolve(std::string_view path) override {
    const std::string normal = NormalPath(path);
    return normal.empty() ? "." : normal;
  }

  // A file that is there, a file added or written, is told by its path;
  // one that is not, by its directory and name.
  bool IdentifyFile(std::string_view path, FileId* id) override {
    const std::string normal = NormalPath(path);
    if (files_.count(normal) != 0 || written.count(normal) != 0) {
      *id = {1, std::hash<std::string>()(normal), ""};
    } else {
      *id = {0, 0, normal};
    }
    return true;
  }

  // The path as Resolve gives it, or the nearest directory above it that
  // holds a file.
  std::string DependencyPath(std::string_view path) override {
    std::string normal = NormalPath(path);
    while (!normal.empty() && files_.count(normal) == 0 && !IsDirectory(normal)) {
      const std::size_t slash = normal.rfind('/');
      normal.resize(slash == std::string::npos ? 0 : slash);
    }
    return normal.empty() ? "." : normal;
  }

  // Fails, writing nothing, when failWrites is set and failPath is empty or
  // names the output; else keeps every output in `written`.
  int WriteOutputs(std::span<const Output> outputs, std::size_t* failed) override {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (failWrites != 0 && (failPath.empty() || NormalPath(outputs[i].path) == failPath)) {
        *failed = i;
        return failWrites;
      }
    }
    for (const Output& output : outputs) {
      written[NormalPath(output.path)] = std::string(output.contents);
    }
    return 0;
  }

  std::vector<std::string> searches;           // directory + "/" + file name, in call order
  std::vector<std::string> opened;             // paths given to OpenFile, in call order
  std::map<std::string, std::string> written;  // by WriteOutputs, by NormalPath
  int failWrites = 0;                          // when set, WriteOutputs fails with it
  std::string failPath;                        // when set, only for this output (by NormalPath)

 private:
  struct File {
    std::string contents;
    std::size_t failAt;
    bool openable;
  };
  static std::string DirectoryOf(const std::string& normalPath) {
    const std::size_t slash = normalPath.rfind('/');
    return slash == std::string::npos ? "" : normalPath.substr(0, slash);
  }

  // True, with *error set, when `directory` (a NormalPath) cannot be listed.
  bool Unlisted(const std::string& directory, FileError* error) const {
    const auto it = unlistable_.find(directory);
    if (it == unlistable_.end()) return false;
    *error = {it->second, directory.empty() ? "." : directory};
    return true;
  }

  std::map<std::string, File> files_;
  std::map<std::string, int> unlistable_;  // by NormalPath
};

// What one run of the program on a FakeFileSystem gave.
struct ProgramResult {
  std::string out;
  std::vector<std::string> errors;
  int status = -1;
};

inline ProgramResult RunProgramOn(FakeFileSystem& fileSystem,
                                  const std::vector<std::string>& arguments) {
  StringSink out;
  CollectErrors errors;
  ProgramResult result;
  result.status = RunProgram(arguments, fileSystem, out, errors);
  result.out = out.text;
  result.errors = errors.messages;
  return result;
}

}  // namespace m2order::test

#endif  // M2ORDER_TESTS_FAKE_FILE_SYSTEM_H_
