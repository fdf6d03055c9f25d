// SPDX-License-Identifier: Apache-2.0
#include "os/file_system.h"

#include <atomic>
#include <utility>

namespace m2order {

DirectoryList::DirectoryList(std::vector<std::string> directories)
    : directories_(std::move(directories)) {
  // One counter serves every list: the first gets 0, the next 1. Copies bypass this constructor
  // and so keep their serial. Being atomic, it gives no two threads the same number.
  static std::atomic<std::uint64_t> made{0};
  serial_ = made++;
}

DirectoriesSearched FileSystem::SearchDirectories(const DirectoryList& directories,
                                                  std::string_view fileName, std::size_t limit,
                                                  std::string* path, FileError* error) {
  // Asks the virtual SearchDirectory afresh each time, keeping nothing between calls, so the place
  // and serial go unused.
  return SearchInTurn(directories.directories(), limit, path, error,
                      [this, fileName](std::size_t, std::string_view directory, std::string* found,
                                       FileError* failure) {
                        return SearchDirectory(directory, fileName, found, failure);
                      });
}

}  // namespace m2order
