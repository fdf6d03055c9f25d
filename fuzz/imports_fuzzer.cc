// Reads the import section of arbitrary bytes as a module source, once with
// an empty module table and once with a table two short of full, and checks
// the import list, the module table and the messages.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/imports.h"
#include "driver/modules.h"
#include "driver/run.h"
#include "fuzz/checks.h"
#include "fuzz/memory_file_system.h"
#include "tests/sinks.h"

namespace {

using namespace m2order;
using fuzz::Check;
using fuzz::IsIdentifier;

constexpr std::string_view kSourcePath = "P.MOD";

// A run whose module table holds the starting module and `filler` more
// names, none of which the scanner can produce.
struct Fixture {
  explicit Fixture(std::uint32_t filler) : run(fileSystem, out, errors) {
    ModuleTable& table = run.modules;
    table.entries[0].name.Assign("P");
    table.entries[0].sourcePath.Assign(kSourcePath);
    for (std::uint32_t i = 1; i <= filler; ++i) {
      table.entries[i].name.Assign("#" + std::to_string(i));
    }
    startCount = filler + 1;
  }

  void Test(std::string_view source) {
    fileSystem.AddFile(kSourcePath, source);
    out.text.clear();
    errors.messages.clear();
    run.modules.moduleCount = startCount;
    run.overflowReported = false;

    ImportNode start;
    std::unique_ptr<ImportNode> imports;
    Check(ReadImports(run, start, &imports));
    Check(out.text.empty());

    ModuleTable& table = run.modules;
    Check(table.moduleCount >= startCount && table.moduleCount <= kOverflowSlot);
    std::vector<bool> entered(table.moduleCount, false);
    bool overflowed = false;
    for (const ImportNode* node = imports.get(); node != nullptr; node = node->next.get()) {
      if (node->module == kOverflowSlot) {
        overflowed = true;
        continue;
      }
      Check(node->module < table.moduleCount);
      if (node->module == 0) continue;
      Check(node->module >= startCount);
      entered[node->module] = true;
      const std::string_view name = table.entries[node->module].name.view();
      Check(name.size() <= kName && IsIdentifier(name));
    }
    // Every name entered was imported, and every name stored, old or new,
    // leads back to its own slot: no name is stored twice.
    for (std::uint32_t i = startCount; i < table.moduleCount; ++i) Check(entered[i]);
    const std::uint32_t count = table.moduleCount;
    for (std::uint32_t i = 0; i < count; ++i) {
      Check(FindOrAddModule(table, table.entries[i].name.view()) == i);
    }
    Check(table.moduleCount == count);
    // The overflow warning comes once, when it happens.
    std::size_t overflowWarnings = 0;
    std::size_t lineWarnings = 0;
    for (const std::string& message : errors.messages) {
      if (message.rfind("warning: more than 2047 modules: ", 0) == 0) {
        ++overflowWarnings;
      } else {
        Check(message.rfind("warning: P.MOD: line ", 0) == 0);
        ++lineWarnings;
      }
    }
    Check(overflowWarnings == (overflowed ? 1u : 0u));
    Check(lineWarnings <= 1);
    Check((lineWarnings == 1) == (run.scanner.stop == ScanStop::kLineTooLong));
  }

  fuzz::MemoryFileSystem fileSystem;
  test::StringSink out;
  test::CollectErrors errors;
  Run run;
  std::uint32_t startCount = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Allocated once: a Run holds several megabytes of tables.
  static Fixture* const empty = new Fixture(0);
  static Fixture* const nearlyFull = new Fixture(kOverflowSlot - 3);
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  empty->Test(source);
  nearlyFull->Test(source);
  return 0;
}
