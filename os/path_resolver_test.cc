// SPDX-License-Identifier: Apache-2.0
#include "os/path_resolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "os/separators.h"

namespace m2order {
namespace {

// Directories held in memory, with Windows roots: "X:", "X:\" and "\". A
// directory that is not held is not there; one in `failures` is there but
// fails to list with that error, its entries known only one by one.
class FakePlatform : public PathResolver::Platform {
 public:
  using Listing = std::vector<std::pair<std::string, EntryKind>>;

  std::size_t RootLength(std::string_view path) const override {
    if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
      return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
    }
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
  }

  std::string SpellRoot(std::string_view root) const override {
    std::string spelt(root);
    std::replace(spelt.begin(), spelt.end(), '/', '\\');
    return spelt;
  }

  bool ListDirectory(const std::string& directory, PathResolver::Entries& entries,
                     int* error) override {
    listed.push_back(directory);
    *error = 0;
    const auto failure = failures.find(directory);
    if (failure != failures.end()) {
      *error = failure->second;
      return false;
    }
    const auto found = directories.find(directory);
    if (found == directories.end()) return false;
    for (const auto& [name, kind] : found->second) entries.Add(name, kind);
    return true;
  }

  bool HasEntry(const std::string& path) override {
    const std::size_t separator = path.find_last_of(kSeparators);
    const std::string directory = separator == std::string::npos ? "." : path.substr(0, separator);
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    const auto found = directories.find(directory);
    if (found == directories.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const auto& entry) { return entry.first == name; });
  }

  std::map<std::string, Listing> directories;
  std::map<std::string, int> failures;
  std::vector<std::string> listed;  // the directories asked for, in order

 private:
  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
};

// A resolution as one string: path, root size and what the listings say,
// and a listing that failed on the way.
std::string Render(const Resolution& resolution) {
  static const char* const kLast[] = {"ask", "absent", "regular", "not regular"};
  std::string rendered = resolution.path + " (" + std::to_string(resolution.rootSize) + ", " +
                         kLast[static_cast<int>(resolution.last)] + ")";
  if (resolution.listError != 0) {
    const FileError failure = ListingFailure(resolution);
    rendered += " unlisted " + failure.path + ": " + std::to_string(failure.code);
  }
  return rendered;
}

// The path ResolveIn finds, or "-" for none.
std::string SearchIn(PathResolver& resolver, std::string_view directory,
                     std::string_view fileName) {
  const Resolution* found = resolver.ResolveIn(directory, fileName);
  return found == nullptr ? "-" : Render(*found);
}

TEST(PathResolverTest, ExactNameElseFirstInByteOrderWhateverTheListingOrder) {
  struct Case {
    std::vector<std::string> names;
    std::string fileName;
    std::string found;  // the name picked; "-" for none
  };
  const Case cases[] = {
      {{"foo.mod", "FOO.MOD", "Foo.mod"}, "Foo.mod", "Foo.mod"},
      {{"foo.mod", "FOO.MOD", "Foo.mod"}, "fOO.mod", "FOO.MOD"},
      {{"foo.mod", "Foo.mod"}, "FOO.MOD", "Foo.mod"},
      {{"foo.mod", "bar.mod"}, "BAR.MOD", "bar.mod"},
      // Names longer than eight bytes, differing in the first eight or the
      // rest.
      {{"LongModuleName.MOD", "longmodulename.mod", "LongModuleNamf.MOD"},
       "LONGMODULENAME.MOD",
       "LongModuleName.MOD"},
      {{"LongModuleName.MOD", "LongModuleName.MO"}, "longmodulename.mo", "LongModuleName.MO"},
      // Bytes that differ from a letter's by its case bit are no letters.
      {{"ABCDEFGH[.mod", "@.MOD", "^x"}, "abcdefgh{.MOD", "-"},
      {{"ABCDEFGH[.mod", "@.MOD", "^x"}, "`.mod", "-"},
      {{"ABCDEFGH[.mod", "@.MOD", "^x"}, "~X", "-"},
      {{"\xc4.MOD", "\xe4x.MOD"}, "\xe4.MOD", "-"},
      {{"\xc4.MOD", "\xe4x.MOD"}, "\xe4X.mod", "\xe4x.MOD"},
      {{}, "Foo.mod", "-"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names = c.names;
    std::sort(names.begin(), names.end());
    do {
      std::string order;
      for (const std::string& name : names) order += name + " ";
      SCOPED_TRACE("listed: " + order + "wanted: " + c.fileName);
      FakePlatform platform;
      platform.directories["src"];
      for (const std::string& name : names) {
        platform.directories["src"].push_back({name, EntryKind::kRegular});
      }
      platform.directories["."].push_back({"src", EntryKind::kNotRegular});
      PathResolver resolver(platform, '\\');
      EXPECT_EQ(SearchIn(resolver, "src", c.fileName),
                c.found == "-" ? "-" : "src\\" + c.found + " (0, regular)");
      EXPECT_EQ(Render(resolver.Resolve("SRC/" + c.fileName)),
                "src\\" + (c.found == "-" ? c.fileName : c.found) +
                    (c.found == "-" ? " (0, absent)" : " (0, regular)"));
    } while (std::next_permutation(names.begin(), names.end()));
  }
}

TEST(PathResolverTest, DirectoryThatCannotBeListedIsPassedByExactNamesOnly) {
  constexpr int kFailure = 5;
  FakePlatform platform;
  platform.directories["."] = {{"src", EntryKind::kNotRegular}, {"Top", EntryKind::kNotRegular}};
  platform.directories["src"] = {{"Foo.mod", EntryKind::kRegular}, {"Sub", EntryKind::kNotRegular}};
  platform.directories["src\\Sub"] = {{"X.mod", EntryKind::kRegular}};
  platform.failures["src"] = kFailure;
  const std::string failed = " unlisted src: " + std::to_string(kFailure);
  struct Case {
    std::string directory;  // empty: Resolve(fileName) instead of a search
    std::string fileName;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"src", "Foo.mod", "src\\Foo.mod (0, ask)"},
      {"src", "foo.mod", "src\\foo.mod (0, ask)" + failed},
      {"src", "Bar.mod", "src\\Bar.mod (0, ask)" + failed},
      {"SRC", "Foo.mod", "src\\Foo.mod (0, ask)"},
      {"src\\Sub", "x.MOD", "src\\Sub\\X.mod (0, regular)"},
      {"src\\sub", "X.mod", "src\\sub\\X.mod (0, ask)" + failed},
      {"", "src\\Foo.mod", "src\\Foo.mod (0, ask)"},
      {"", "src\\FOO.MOD", "src\\FOO.MOD (0, ask)" + failed},
      {"", "src\\sub\\X.mod", "src\\sub\\X.mod (0, ask)" + failed},
      // A directory that is not there fails nothing: nothing is in it.
      {"top", "X.mod", "Top\\X.mod (0, ask)"},
      {"nowhere", "X.mod", "-"},
      {"", "Top\\X.mod", "Top\\X.mod (0, ask)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory + " + " + c.fileName);
    PathResolver resolver(platform, '\\');
    EXPECT_EQ(c.directory.empty() ? Render(resolver.Resolve(c.fileName))
                                  : SearchIn(resolver, c.directory, c.fileName),
              c.expected);
  }

  // The failure is kept, as listings are: the directory is asked once.
  platform.listed.clear();
  PathResolver resolver(platform, '\\');
  EXPECT_EQ(SearchIn(resolver, "src", "a.mod"), "src\\a.mod (0, ask)" + failed);
  EXPECT_EQ(SearchIn(resolver, "src", "b.mod"), "src\\b.mod (0, ask)" + failed);
  EXPECT_EQ(std::count(platform.listed.begin(), platform.listed.end(), "src"), 1);
}

TEST(PathResolverTest, FindsEveryNameOfALargeDirectory) {
  constexpr int kNames = 3000;
  auto name = [](int i) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Mod%04dName.MOD", i);
    return std::string(buffer);
  };
  FakePlatform platform;
  for (int i = 0; i < kNames; i += 2) {
    platform.directories["big"].push_back({name(i), EntryKind::kRegular});
  }
  PathResolver resolver(platform, '\\');
  for (int i = 0; i < kNames; ++i) {
    std::string lower = name(i);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    const std::string expected = i % 2 == 0 ? "big\\" + name(i) + " (0, regular)" : "-";
    ASSERT_EQ(SearchIn(resolver, "big", name(i)), expected) << name(i);
    ASSERT_EQ(SearchIn(resolver, "big", lower), expected) << lower;
  }
}

// The resolver answers from what it worked out before, the path it gave out
// last among it: whatever it was asked before, it must answer as a fresh one.
TEST(PathResolverTest, AnswersDoNotDependOnWhatWasAskedBefore) {
  FakePlatform platform;
  platform.directories["C:\\"] = {{"src", EntryKind::kNotRegular}};
  platform.directories["C:\\src"] = {
      {"Foo.mod", EntryKind::kRegular},
      {"FOO.MOD", EntryKind::kRegular},
      {"Link.mod", EntryKind::kAskSystem},
      {"Sub", EntryKind::kNotRegular},
  };
  platform.directories["C:\\src\\Sub"] = {{"X.mod", EntryKind::kRegular}};
  // The current directory cannot be read; drive x: can, and holds "Y".
  platform.directories["x:"] = {{"Y", EntryKind::kRegular}};

  // What the resolver is asked first: a search (directory and file name)
  // or, with no directory, a path.
  const std::vector<std::pair<std::string, std::string>> firsts = {
      {"C:\\src", "foo.mod"}, {"C:/SRC", "FOO.MOD"}, {"C:\\src", "link.MOD"},
      {"C:\\src", "sub"},     {"C:\\src", "none"},   {"C:\\src", "sub\\x.MOD"},
      {".", "x:y"},           {"", "C:\\src\\"},     {"", "C:\\src\\Foo.mod"},
      {"", "C:\\src\\Sub"},   {"", "x:y"},           {"", ""},
  };
  const std::string seconds[] = {
      "C:\\src\\Foo.mod",
      "C:\\src\\foo.mod",
      "C:/src/Foo.mod",
      "C:\\src\\Foo.mod\\",
      "C:\\src\\Foo.mod\\x",
      "C:\\src\\Foo.mo",
      "C:\\src\\FOO.MOD",
      "C:\\src\\Link.mod",
      "C:\\src\\Sub",
      "C:\\src\\Sub\\X.mod",
      "C:\\src\\none",
      "C:\\src",
      "C:\\src\\..\\src\\Foo.mod",
      "x:y",
      "x:Y",
      "",
      ".",
  };
  for (const auto& [directory, first] : firsts) {
    for (const std::string& second : seconds) {
      SCOPED_TRACE("first: " + directory + " + " + first + ", then: " + second);
      PathResolver warm(platform, '\\');
      if (directory.empty()) {
        warm.Resolve(first);
      } else {
        warm.ResolveIn(directory, first);
      }
      PathResolver fresh(platform, '\\');
      EXPECT_EQ(Render(warm.Resolve(second)), Render(fresh.Resolve(second)));
    }
  }
}

}  // namespace
}  // namespace m2order
