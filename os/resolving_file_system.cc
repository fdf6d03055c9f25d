// SPDX-License-Identifier: Apache-2.0
#include "os/resolving_file_system.h"

#include <utility>

namespace m2order {

// Reads paths through one resolver and its listings, and turns to the system for what those cannot
// answer. Opening, searching and directory checks decode the path, resolve it, then act on what
// the listings say of its last component. IdentifyFile and WriteOutputs skip all this and hand
// their paths to the system as given. The resolver borrows *system_, so system_ must be declared
// before it. Decoded text sits in shared members, so a decoded view lasts only until the next
// decoding into the same member.
ResolvingFileSystem::ResolvingFileSystem(std::unique_ptr<System> system, PathDecoder decoder)
    : system_(std::move(system)),
      decoder_(decoder),
      resolver_(*system_, system_->Separator()),
      dependencyPaths_(system_->PathKinds(), system_->Separator()) {}

ResolvingFileSystem::~ResolvingFileSystem() = default;

std::unique_ptr<ByteSource> ResolvingFileSystem::OpenFile(std::string_view path, FileError* error) {
  error->code = 0;
  const Resolution& resolved = resolver_.Resolve(Decoded(path, &decodedPath_));
  // A directory that could not be listed leaves it unknown whether the file exists, so this is a
  // failure and not an absence.
  if (resolved.listError != 0) {
    *error = ListingFailure(resolved);
    return nullptr;
  }
  // An empty resolution is the current directory.
  if (resolved.path.empty() || resolved.last == Resolution::Last::kAbsent ||
      resolved.last == Resolution::Last::kNotRegular) {
    return nullptr;
  }
  int reason = 0;
  // `listed` is true only for kRegular; for kAskSystem it is false, so the system checks what it
  // opened before reading it.
  std::unique_ptr<ByteSource> source =
      system_->OpenRegularFile(resolved.path, resolved.last == Resolution::Last::kRegular, &reason);
  if (reason != 0) *error = {reason, resolved.path};
  return source;
}

bool ResolvingFileSystem::SearchDirectory(std::string_view directory, std::string_view fileName,
                                          std::string* path, FileError* error) {
  error->code = 0;
  // Both decoded views are in use at once, hence a separate buffer for each.
  return FoundRegularFile(
      resolver_.ResolveIn(Decoded(directory, &decodedPath_), Decoded(fileName, &decodedFileName_)),
      path, error);
}

DirectoriesSearched ResolvingFileSystem::SearchDirectories(const DirectoryList& directories,
                                                           std::string_view fileName,
                                                           std::size_t limit, std::string* path,
                                                           FileError* error) {
  const PathResolver::Component component(Decoded(fileName, &decodedFileName_));
  // A name with several components cannot be looked up in one listing by one hash.
  if (!component.one()) {
    return FileSystem::SearchDirectories(directories, fileName, limit, path, error);
  }
  std::vector<PathResolver::Prefix*>& prefixes = listPrefixes_[directories.serial()];
  // The first search of a list fills this with nulls; later ones find the size unchanged and keep
  // the prefixes already found.
  prefixes.resize(directories.directories().size());
  return SearchInTurn(
      directories.directories(), limit, path, error,
      [&](std::size_t place, std::string_view directory, std::string* found, FileError* failure) {
        // A reference, so that the prefix found is kept for the list's next search. Places a
        // search never reaches stay null.
        PathResolver::Prefix*& prefix = prefixes[place];
        if (prefix == nullptr) {
          prefix = &resolver_.PrefixOfDirectory(Decoded(directory, &decodedPath_));
        }
        return FoundRegularFile(resolver_.ResolveIn(*prefix, component), found, failure);
      });
}

bool ResolvingFileSystem::FoundRegularFile(const Resolution* resolved, std::string* path,
                                           FileError* error) {
  if (resolved == nullptr) return false;
  if (resolved->listError != 0) {
    *error = ListingFailure(*resolved);
    return false;
  }
  // An entry listed as a regular file is taken as one, as the listings are
  // taken to stay true for the run: only links, and entries the listing
  // could not tell about, are asked about.
  const bool regular =
      resolved->last == Resolution::Last::kRegular ||
      (resolved->last == Resolution::Last::kAskSystem && system_->IsRegularFile(resolved->path));
  if (!regular) return false;
  *path = resolved->path;
  return true;
}

bool ResolvingFileSystem::IsDirectory(std::string_view path) {
  const Resolution& resolved = resolver_.Resolve(Decoded(path, &decodedPath_));
  // The listings' answer goes along because it can settle the matter: on Windows, kAbsent gives
  // false without a call.
  return system_->IsDirectory(std::string(PathResolver::DirectoryOf(resolved.path)), resolved.last);
}

std::string ResolvingFileSystem::Resolve(std::string_view path) {
  return std::string(
      PathResolver::DirectoryOf(resolver_.Resolve(Decoded(path, &decodedPath_)).path));
}

bool ResolvingFileSystem::IdentifyFile(std::string_view path, FileId* id) {
  return system_->IdentifyFile(path, id);
}

std::string ResolvingFileSystem::DependencyPath(std::string_view path) {
  return dependencyPaths_.Of(Decoded(path, &decodedPath_));
}

int ResolvingFileSystem::WriteOutputs(std::span<const Output> outputs, std::size_t* failed) {
  return system_->WriteOutputs(outputs, failed);
}

}  // namespace m2order
