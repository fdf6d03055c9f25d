// SPDX-License-Identifier: Apache-2.0
// Micro-benchmarks of the tool's inner loops: wildcard matching, the
// scanner, the module table and the redirection search, and what a fresh
// page of memory costs the machine.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/module_table.h"
#include "location/redirections.h"
#include "location/source_lookup.h"
#include "os/file_system.h"
#include "scanner/byte_masks.h"
#include "scanner/scanner.h"
#include "testing/memory_file_system.h"
#include "testing/memory_source.h"
#include "wildcard/wildcard.h"

namespace m2order {
namespace {

std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text.append(piece);
  return text;
}

// --- WildcardMatch ---------------------------------------------------------

struct MatchCase {
  const char* label;
  std::string name;
  std::string pattern;
};

const std::vector<MatchCase>& MatchCases() {
  static const std::vector<MatchCase> cases = {
      {"prefix, match", "GeoOps0123.MOD", "Geo*.MOD"},
      {"prefix, no match", "GeoOps0123.MOD", "GeoOld17*.MOD"},
      {"suffix, no match", "GeoOps0123.MOD", "*17.DEF"},
      {"question marks", "GeoOps0123.MOD", "g?o*01?3.mod"},
      {"catch-all", "GeoOps0123.MOD", "*"},
      // 500-character names against 100-segment patterns.
      {"500 vs 100 x '*a' + '*b'", std::string(500, 'a'), Repeat("*a", 100) + "*b"},
      {"500 vs 100 x '*' + 4 x '?'", std::string(500, 'a'), Repeat("*????", 100)},
      {"500 vs 99 x '*a' + '*' + 200 x 'a' + 'b'", std::string(500, 'a'),
       Repeat("*a", 99) + "*" + std::string(200, 'a') + "b"},
      {"500 vs 99 x '*a' + '*' + 200 x 'a' + 'b*'", std::string(500, 'a'),
       Repeat("*a", 99) + "*" + std::string(200, 'a') + "b*"},
      {"500 vs 100 x '*aaab'", Repeat("aaab", 125), Repeat("*aaab", 100) + "c"},
      // A name and a pattern of the hostile trees of hostile_tree.py: a long
      // stretch that fails only at its end.
      {"511 vs '*' + 255 x 'A' + 'B0042*.MOD'", std::string(503, 'A') + "0042.MOD",
       "*" + std::string(255, 'A') + "B0042*.MOD"},
      {"511 vs '*' + 127 x 'A?' + 'AB0042*.MOD'", std::string(503, 'A') + "0042.MOD",
       "*" + Repeat("A?", 127) + "AB0042*.MOD"},
  };
  return cases;
}

void BM_WildcardMatch(benchmark::State& state) {
  const MatchCase& c = MatchCases()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(c.label);
  for (auto _ : state) {
    benchmark::DoNotOptimize(WildcardMatch(c.name, c.pattern));
  }
}
BENCHMARK(BM_WildcardMatch)->DenseRange(0, static_cast<int>(MatchCases().size()) - 1);

// --- Scanner ---------------------------------------------------------------

// The comment-heavy sources.
enum class Comments { kOneLine, kMultiLine, kDecorated };

// About 1 MB of source that is nearly all comments: one-line comments with
// a nested one, one comment spanning many lines, or header comments dressed
// as real code dresses them (rows of stars, " * " before every line, nested
// remarks and (** stars **)), with CR LF line ends.
std::string CommentHeavySource(Comments kind) {
  const std::string prose =
      "   the quick brown fox jumps over the lazy dog, 0123456789 times; x := y * 2";
  const std::string rule(75, '*');
  std::string text = "MODULE Comments;\n";
  while (text.size() < (1 << 20)) {
    switch (kind) {
      case Comments::kOneLine:
        for (int i = 0; i < 40; ++i) text += "(* " + prose + " (* nested *) *)\n";
        break;
      case Comments::kMultiLine:
        text += "(*\n";
        for (int i = 0; i < 40; ++i) text += prose + (i % 10 == 5 ? " (* nested *)\n" : "\n");
        text += "*)\n";
        break;
      case Comments::kDecorated:
        text += "(" + rule + "\r\n";
        for (int i = 0; i < 32; ++i) {
          text += i % 7 == 3 ? " * record pointer (* nested: array *) buffer handle window\r\n"
                  : i % 7 == 5
                      ? " * (** stars **) procedure record pointer array buffer\r\n"
                      : " * procedure record pointer array buffer handle window stream\r\n";
        }
        text += " " + rule + ")\r\n";
        break;
    }
    text += "IMPORT A;\n";
  }
  return text;
}

const char* Label(Comments kind) {
  switch (kind) {
    case Comments::kOneLine:
      return "one-line comments";
    case Comments::kMultiLine:
      return "multi-line comments";
    case Comments::kDecorated:
      return "decorated header comments";
  }
  return "";
}

// Scans `source` to the end of its text once per iteration.
void ScanWhole(benchmark::State& state, const std::string& source) {
  Scanner scanner;
  for (auto _ : state) {
    test::MemorySource bytes(source);
    scanner.Start(bytes);
    std::size_t tokens = 0;
    Token token;
    do {
      token = scanner.Next();
      ++tokens;
    } while (!token.AtEnd());
    benchmark::DoNotOptimize(tokens);
    state.counters["tokens"] = static_cast<double>(tokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_ScanComments(benchmark::State& state) {
  const auto kind = static_cast<Comments>(state.range(0));
  state.SetLabel(Label(kind));
  ScanWhole(state, CommentHeavySource(kind));
}
BENCHMARK(BM_ScanComments)->DenseRange(0, 2);

#if defined(__SSE2__)
// The masks a pass over comments would need to do no work on a line without
// a mark: the stars that have "(" just before them or ")" just after, the
// LFs, and how many LFs there are. Folded into one word, as only their cost
// is measured. The scanner does not work so: these masks alone cost more than
// the star and LF masks do together with the work they leave (see
// README.md).
std::uint64_t MarkAndLineFeedMasks(const char* bytes) {
  const __m128i star = _mm_set1_epi8('*');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i open = _mm_set1_epi8('(');
  const __m128i close = _mm_set1_epi8(')');
  __m128i count = _mm_setzero_si128();
  std::uint64_t marks = 0;
  std::uint64_t lineFeeds = 0;
  for (std::size_t i = 0; i < kWindowSize; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i - 1));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
    const __m128i mark =
        _mm_and_si128(_mm_cmpeq_epi8(v, star),
                      _mm_or_si128(_mm_cmpeq_epi8(before, open), _mm_cmpeq_epi8(after, close)));
    const __m128i ends = _mm_cmpeq_epi8(v, lf);
    count = _mm_sub_epi8(count, ends);
    marks |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(mark))} << i;
    lineFeeds |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(ends))} << i;
  }
  const __m128i sums = _mm_sad_epu8(count, _mm_setzero_si128());
  return marks ^ (lineFeeds << 1) ^
         static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums) +
                                    _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

// Ceilings for the scanner on the same bytes: reading them in the scanner's
// blocks and one memchr pass over each block for a byte they do not hold
// (range 0), the masks of stars and LFs over each block, the first step of
// the scanner's passes over comments (range 1), or the richer masks above
// (range 2, with SSE2 only).
void BM_ScanCeiling(benchmark::State& state) {
  const std::string source = CommentHeavySource(Comments::kDecorated);
  // A byte before the block and a window after it, which the masks read.
  std::unique_ptr<char[]> storage(new char[1 + Scanner::kBlockSize + kWindowSize + 1]());
  char* const block = storage.get() + 1;
  const char* const labels[] = {"read, memchr", "read, masks", "read, mark masks"};
  state.SetLabel(labels[state.range(0)]);
  for (auto _ : state) {
    test::MemorySource bytes(source);
    int error = 0;
    std::uint64_t found = 0;
    for (long n; (n = bytes.Read(block, Scanner::kBlockSize, &error)) > 0;) {
      const auto size = static_cast<std::size_t>(n);
      if (state.range(0) == 0) {
        found += std::memchr(block, '#', size) != nullptr;
        continue;
      }
      for (std::size_t at = 0; at < size; at += kWindowSize) {
#if defined(__SSE2__)
        if (state.range(0) == 2) {
          found ^= MarkAndLineFeedMasks(block + at);
          continue;
        }
#endif
        found ^= StarsAndLineFeeds(block + at);
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
#if defined(__SSE2__)
BENCHMARK(BM_ScanCeiling)->DenseRange(0, 2);
#else
// Without SSE2 the richer masks are not built, and not measured.
BENCHMARK(BM_ScanCeiling)->DenseRange(0, 1);
#endif

// About 1 MB of source that is nearly all conditional sections, each a few
// dozen lines of code that are passed over whole.
std::string SectionHeavySource() {
  std::string text = "MODULE Sections;\n";
  while (text.size() < (1 << 20)) {
    text += "<* IF Debug THEN *>\n";
    for (int i = 0; i < 40; ++i) {
      text +=
          i % 10 == 5 ? "  Trace(\"step\", i, x * 2);  (* check *)\n" : "  INC(count, i + 10);\n";
    }
    text += "<* END *>\nIMPORT A;\n";
  }
  return text;
}

void BM_ScanSections(benchmark::State& state) { ScanWhole(state, SectionHeavySource()); }
BENCHMARK(BM_ScanSections);

// About 1 MB of import clauses, as import sections hold them: every byte is
// a token, a blank or a line end.
std::string ImportHeavySource() {
  std::string text = "MODULE Imports;\n";
  for (int i = 0; text.size() < (1 << 20); ++i) {
    const std::string n = std::to_string(1000 + i % 9000);
    text += "FROM MathBase" + n + " IMPORT record, Init;\n";
    text += "IMPORT PortView" + n + ", SysList" + n + ";\n";
    text += "IMPORT NetList" + n + ", a := PortOps" + n + ";\n";
  }
  return text;
}

void BM_ScanImports(benchmark::State& state) { ScanWhole(state, ImportHeavySource()); }
BENCHMARK(BM_ScanImports);

// --- Module table ----------------------------------------------------------

std::string ModuleName(int i) {
  static const char* const kStems[] = {"Geo", "Str", "Sys", "Win", "Kit", "Aux"};
  return std::string(kStems[i % 6]) + "Ops" + std::to_string(10000 + i);
}

// Looks names up in a full table (kOverflowSlot names): every stored name in
// turn (range 0), or only names that are not stored (range 1).
void BM_FindOrAddModuleFullTable(benchmark::State& state) {
  ModuleTable table;
  std::vector<std::string> stored;
  for (int i = 0; i < static_cast<int>(kOverflowSlot); ++i) stored.push_back(ModuleName(i));
  for (const std::string& name : stored) table.FindOrAdd(name);
  std::vector<std::string> wanted = stored;
  if (state.range(0) != 0) {
    for (std::string& name : wanted) name += "X";
  }
  state.SetLabel(state.range(0) != 0 ? "new names" : "stored names");
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.FindOrAdd(wanted[next]));
    next = next + 1 == wanted.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_FindOrAddModuleFullTable)->Arg(0)->Arg(1);

// --- Redirection search ----------------------------------------------------

// Serves the redirection file of the current directory from memory and
// finds every file in the first directory searched, without a record of the
// search.
class FoundEverywhere : public test::MemoryFileSystem {
 public:
  explicit FoundEverywhere(std::string_view redirections)
      : MemoryFileSystem(test::MemorySource::kUnlimited) {
    AddFile(kRedirectionFile, redirections);
  }
  bool SearchDirectory(std::string_view directory, std::string_view fileName, std::string* path,
                       FileError* error) override {
    error->code = 0;
    path->assign(directory).append("/").append(fileName);
    return true;
  }
};

// 2047 lines: 2030 that match none of the names looked up (as gen_tree.py
// writes them), then 16 directory lines and a catch-all line.
std::string ManyRedirections() {
  static const char* const kStems[] = {"Geo", "Str", "Sys", "Win", "Mem", "Fmt", "Net",  "Lst",
                                       "Tbl", "Io",  "Gfx", "Snd", "Db",  "Ui",  "Math", "Time"};
  std::string text;
  for (int n = 0; n < 2030; ++n) {
    const std::string stem = kStems[n % 16];
    const std::string number = std::to_string(n);
    switch (n % 4) {
      case 0:
        text += stem + "Old" + number + "*.MOD = lib\n";
        break;
      case 1:
        text += "*" + number + ".DEF = lib\n";
        break;
      case 2:
        text += stem + "?" + number +
                "?"
                "?.SYM = lib\n";
        break;
      default:
        text += "*" + stem + "*" + number + ".OBJ = lib\n";
        break;
    }
  }
  std::string all;
  for (int d = 0; d < 16; ++d) {
    const std::string dir = "src\\d" + std::to_string(d);
    text += std::string(kStems[d]) + "*.MOD = " + dir + "\n";
    all += (d == 0 ? "" : "; ") + dir;
  }
  return text + "* = " + all + "\n";
}

// Finds a source through a table of 2047 redirections in which only the
// last lines match: names placed by a directory line (range 0) or by the
// catch-all line (range 1).
void BM_FindSourceManyRedirections(benchmark::State& state) {
  FoundEverywhere files(ManyRedirections());
  RedirectionTable table;
  const LoadResult loaded = LoadRedirections(".", files, &table);
  if (table.size() != 2047 || loaded.tableFull || loaded.tooLongLine != 0) {
    state.SkipWithError("the redirection file did not load whole");
    return;
  }
  const char* const stem = state.range(0) != 0 ? "Kit" : "Geo";
  std::vector<std::string> names;
  for (int i = 0; i < 64; ++i) names.push_back(stem + std::string("Ops") + std::to_string(i));
  state.SetLabel(state.range(0) != 0 ? "catch-all line" : "directory line");
  std::string path;
  FileError error;
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindSource(table, files, names[next], &path, &error));
    next = (next + 1) % names.size();
  }
}
BENCHMARK(BM_FindSourceManyRedirections)->Arg(0)->Arg(1);

// What the system takes to give the tool a page of memory it has not
// touched before, and to take it back: every page that the tool's tables
// and buffers take costs about this much, once.
void BM_FreshPages(benchmark::State& state) {
  const auto pages = static_cast<std::size_t>(state.range(0));
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (auto _ : state) {
    void* memory = ::mmap(nullptr, pages * pageSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      state.SkipWithError("mmap failed");
      return;
    }
    auto* bytes = static_cast<volatile char*>(memory);
    for (std::size_t page = 0; page < pages; ++page) bytes[page * pageSize] = 1;
    ::munmap(memory, pages * pageSize);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pages));
}
BENCHMARK(BM_FreshPages)->Arg(300);

}  // namespace
}  // namespace m2order

BENCHMARK_MAIN();
