// SPDX-License-Identifier: Apache-2.0
// The command line: options first, then the words that name the program.
#ifndef M2ORDER_DRIVER_OPTIONS_H_
#define M2ORDER_DRIVER_OPTIONS_H_

#include <string>
#include <string_view>
#include <vector>

#include "os/separators.h"

namespace m2order {

// What the result looks like.
enum class OutputFormat {
  kOrder,  // the module names in initialisation order
  kPaths,  // the same, each name followed by a tab and the path of its source
  kDot,    // the import graph in Graphviz DOT
  kJson,   // everything the run found, as one JSON document
  kWhy,    // the chain of imports by which the program reaches one module
};

struct Options {
  bool help = false;
  bool version = false;
  bool verbose = false;
  bool lfLineEnds = false;
  bool aliases = false;      // read "IMPORT a := M" as an import of M
  bool definitions = false;  // read each module's definition module too
  OutputFormat format = OutputFormat::kOrder;
  std::string whyModule;  // with kWhy: the module asked about
  // With kDot: leave out the imports that others imply, and the modules
  // without a source.
  bool reduce = false;
  bool noMissing = false;
  std::string outputFile;          // empty: standard output (also for "-o -")
  std::string depfile;             // empty: none
  std::vector<std::string> words;  // after the options: the program, as one or more words
};

// Reads `arguments` (those after the program's name). Options come first;
// "--" ends them, and so does the first word that does not start with "-"
// (or is "-" alone). Short options may be grouped ("-vh"), and -o takes its
// value attached ("-oFILE") or as the next argument; long ones take theirs
// after "=" or as the next argument, and may be cut to any beginning that
// no other long option shares. Returns false with *error set to a message
// for the user when an option is unknown or ambiguous, lacks its value, has
// one it does not take, or the options do not go together: two output
// formats, or an option without the one it goes with.
bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error);

// The words that name the program, read as one text: each followed by one
// blank, the blanks at both ends gone.
std::string JoinedArgument(const std::vector<std::string>& words);

// Splits the words that name the program into the base directory and the
// program module's name. The words are read as one text, as JoinedArgument
// gives it, which is split at its last "/" or "\", which belongs to neither
// part. Without a separator the base directory is empty. A name that ends
// in ".MOD", in any letter case, names the module before it. Returns false,
// setting nothing, when the text is longer than kNameLimit characters.
bool ParseArgument(const std::vector<std::string>& words, std::string* baseDirectory,
                   std::string* name);

// The one-line synopsis, and the whole --help text.
inline constexpr std::string_view kUsage = "Usage: m2order [OPTION]... [--] [FOLDER/]PROGRAM";
std::string HelpText();

}  // namespace m2order

#endif  // M2ORDER_DRIVER_OPTIONS_H_
