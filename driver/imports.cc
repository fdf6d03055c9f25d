#include "driver/imports.h"

#include <string>

#include "driver/run.h"
#include "os/error.h"
#include "os/line_reader.h"
#include "scanner/scanner.h"

namespace m2order {
namespace {

// The state of one ReadImports call.
struct ImportReader {
  Run& run;
  const ModuleEntry& module;  // the module whose source is read
  Text<kName> token;
  bool isIdentifier = false;
  std::unique_ptr<ImportNode> list;

  void Next() { NextToken(run.scanner, token.ref(), isIdentifier); }
  bool AtEnd() const { return !isIdentifier && token.empty(); }
  bool Is(std::string_view single) const { return !isIdentifier && token.view() == single; }
};

// Reads tokens up to and including the next ";", or to the end of the text.
// Identifiers on the way, keywords included, are passed over.
void SkipToSemicolon(ImportReader& reader) {
  do {
    reader.Next();
  } while (!reader.AtEnd() && !reader.Is(";"));
}

// Enters `name` and puts a node for it at the front of the list.
void AddImport(ImportReader& reader, std::string_view name) {
  auto node = std::make_unique<ImportNode>();
  node->module = FindOrAddModule(reader.run.modules, name);
  if (node->module == kOverflowSlot && !reader.run.overflowReported) {
    reader.run.overflowReported = true;
    reader.run.errors.Report("warning: more than " + std::to_string(kOverflowSlot) +
                             " modules: " + std::string(name) + ", imported by " +
                             std::string(reader.module.sourcePath.view()) +
                             ", and every module met after it are left out");
  }
  node->next = std::move(reader.list);
  reader.list = std::move(node);
}

void ReadImportSection(ImportReader& reader) {
  SkipToSemicolon(reader);  // the module heading
  for (;;) {
    reader.Next();
    if (!reader.isIdentifier) {
      if (reader.AtEnd()) return;
      continue;
    }
    const std::string_view word = reader.token.view();
    if (word == "IMPORT") {
      for (;;) {
        reader.Next();
        if (!reader.isIdentifier) break;  // dropped
        AddImport(reader, reader.token.view());
        reader.Next();
        if (!reader.Is(",")) break;  // dropped, whatever it is
      }
    } else if (word == "FROM") {
      reader.Next();
      if (!reader.isIdentifier) return;
      AddImport(reader, reader.token.view());
      SkipToSemicolon(reader);
    } else {
      return;  // the import section is over
    }
  }
}

}  // namespace

bool ReadImports(Run& run, const ImportNode& node, std::unique_ptr<ImportNode>* imports) {
  const ModuleEntry& module = run.modules.entries[node.module];
  std::unique_ptr<ByteSource> file = run.fileSystem.OpenFile(module.sourcePath.view());
  if (file == nullptr) return true;
  LineReader lines(*file);
  OpenScanner(run.scanner, lines);
  ImportReader reader{run, module, {}, false, nullptr};
  ReadImportSection(reader);
  *imports = std::move(reader.list);

  const Scanner& scanner = run.scanner;
  // The path is spelled out only for a message, never on the common path.
  const auto path = [&module] { return std::string(module.sourcePath.view()); };
  if (scanner.stop == ScanStop::kReadError) {
    run.errors.Report(path() + ": " + ErrorText(scanner.readError));
    return false;
  }
  if (scanner.stop == ScanStop::kLineTooLong) {
    run.errors.Report("warning: " + path() + ": line " + std::to_string(scanner.stopLine) +
                      " has " + std::to_string(kSourceLine) +
                      " characters or more; the imports after it are not read");
  }
  return true;
}

}  // namespace m2order
