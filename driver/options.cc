// SPDX-License-Identifier: Apache-2.0
#include "driver/options.h"

#include <cstddef>

namespace m2order {
namespace {

// The options that take a value, by their long name.
bool TakesValue(std::string_view name) { return name == "output" || name == "depfile"; }

// Sets the option called `name` (long form) on `options`. `shown` is the
// option as the user wrote it, for messages.
bool SetOption(std::string_view name, std::string_view shown, const std::string* value,
               Options* options, std::string* error) {
  if (TakesValue(name) && value == nullptr) {
    *error = "option '" + std::string(shown) + "' needs a value";
    return false;
  }
  if (!TakesValue(name) && value != nullptr) {
    *error = "option '" + std::string(shown) + "' takes no value";
    return false;
  }
  if (name == "help") {
    options->help = true;
  } else if (name == "version") {
    options->version = true;
  } else if (name == "verbose") {
    options->verbose = true;
  } else if (name == "lf") {
    options->lfLineEnds = true;
  } else if (name == "paths") {
    options->format = OutputFormat::kPaths;
  } else if (name == "dot") {
    options->format = OutputFormat::kDot;
  } else if (name == "output") {
    options->outputFile = *value;
  } else if (name == "depfile") {
    options->depfile = *value;
  } else {
    *error = "unknown option '" + std::string(shown) + "'";
    return false;
  }
  if ((name == "output" || name == "depfile") && value->empty()) {
    *error = "option '" + std::string(shown) + "' needs a file name";
    return false;
  }
  return true;
}

// The long name of a short option, or "" for none.
std::string_view LongName(char letter) {
  switch (letter) {
    case 'h':
      return "help";
    case 'v':
      return "verbose";
    case 'o':
      return "output";
    default:
      return "";
  }
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error) {
  std::size_t i = 0;
  bool seenPaths = false;
  bool seenDot = false;
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument.size() < 2 || argument[0] != '-') break;
    if (argument[1] == '-') {
      const std::size_t equals = argument.find('=');
      const std::string name =
          argument.substr(2, equals == std::string::npos ? equals : equals - 2);
      const std::string shown = "--" + name;
      std::string value;
      const std::string* given = nullptr;
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
        given = &value;
      } else if (TakesValue(name) && i + 1 < arguments.size()) {
        given = &arguments[++i];
      }
      if (!SetOption(name, shown, given, options, error)) return false;
      seenPaths |= name == "paths";
      seenDot |= name == "dot";
      continue;
    }
    for (std::size_t k = 1; k < argument.size(); ++k) {
      const std::string shown = std::string("-") + argument[k];
      const std::string_view name = LongName(argument[k]);
      if (name.empty()) {
        *error = "unknown option '" + shown + "'";
        return false;
      }
      if (!TakesValue(name)) {
        if (!SetOption(name, shown, nullptr, options, error)) return false;
        continue;
      }
      // The rest of the word is the value, or else the next argument is.
      std::string value = argument.substr(k + 1);
      const std::string* given = &value;
      if (value.empty()) given = i + 1 < arguments.size() ? &arguments[++i] : nullptr;
      if (!SetOption(name, shown, given, options, error)) return false;
      break;
    }
  }
  options->words.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  if (seenPaths && seenDot) {
    *error = "options '--paths' and '--dot' cannot be used together";
    return false;
  }
  if (options->outputFile == "-") {
    if (!options->depfile.empty()) {
      *error =
          "option '--depfile' needs '-o FILE', not '-o -': the dependency file names FILE as its "
          "target";
      return false;
    }
    options->outputFile.clear();
  }
  if (!options->depfile.empty() && options->outputFile.empty()) {
    *error = "option '--depfile' needs '-o FILE': the dependency file names FILE as its target";
    return false;
  }
  return true;
}

std::string HelpText() {
  return std::string(kUsage) + R"(
Print the modules of the Modula-2 program PROGRAM in initialisation order:
every module after the modules it imports, the program last. Sources
(MODULE.MOD) are found through the redirection file VESK.RED in FOLDER, or
in FOLDER itself when there is none. Words after the options are joined,
a blank between them, into one argument.

Options:
  -h, --help           print this help and exit
      --version        print the version and exit
  -v, --verbose        tell on standard error how each module was looked
                       for: the VESK.RED line used, the directories
                       searched, what was found, and each import cycle
  -o, --output=FILE    write the result to FILE instead of standard output
                       ('-' for standard output); FILE is replaced whole,
                       and only when the run succeeds
      --depfile=FILE   with -o: also write a Makefile rule naming what the
                       result depends on: VESK.RED, every source read and
                       every directory that was searched in vain
      --lf             end lines with LF instead of CR LF
      --paths          print each module as its name, a tab and its source
      --dot            print the import graph in Graphviz DOT instead
  --                   end of options: what follows names the program

Exit status: 0 on success, 1 when a file cannot be read or written or the
program's own source is not found, 2 for a wrong command line.
)";
}

}  // namespace m2order
