// SPDX-License-Identifier: Apache-2.0
#include "driver/options.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "location/source_lookup.h"
#include "text/text.h"
#include "text/words.h"

namespace m2order {
namespace {

// Every option, by its long name: the letter of its short form, if any,
// and what it sets. An option sets one of a flag, an output format and a
// text, which is its value.
struct OptionName {
  std::string_view name;
  char letter = 0;
  bool Options::*flag = nullptr;
  // kOrder, which is what the tool prints unless told otherwise, for an
  // option that chooses no format.
  OutputFormat format = OutputFormat::kOrder;
  std::string Options::*value = nullptr;
  // What the value names, for the message when it is empty.
  std::string_view valueIs = {};
};
constexpr OptionName kOptionNames[] = {
    {.name = "help", .letter = 'h', .flag = &Options::help},
    {.name = "version", .flag = &Options::version},
    {.name = "verbose", .letter = 'v', .flag = &Options::verbose},
    {.name = "output", .letter = 'o', .value = &Options::outputFile, .valueIs = "a file name"},
    {.name = "depfile", .value = &Options::depfile, .valueIs = "a file name"},
    {.name = "lf", .flag = &Options::lfLineEnds},
    {.name = "paths", .format = OutputFormat::kPaths},
    {.name = "dot", .format = OutputFormat::kDot},
    {.name = "aliases", .flag = &Options::aliases},
    {.name = "definitions", .flag = &Options::definitions},
    {.name = "json", .format = OutputFormat::kJson},
    {.name = "why",
     .format = OutputFormat::kWhy,
     .value = &Options::whyModule,
     .valueIs = "a module name"},
    {.name = "reduce", .flag = &Options::reduce},
    {.name = "no-missing", .flag = &Options::noMissing},
};

// The option of the long name `name`. REQUIRES: there is one.
const OptionName& OptionNamed(std::string_view name) {
  return *std::find_if(std::begin(kOptionNames), std::end(kOptionNames),
                       [name](const OptionName& option) { return option.name == name; });
}

bool TakesValue(std::string_view name) { return OptionNamed(name).value != nullptr; }

// The long name that `argument`, "--name" or "--name=value", stands for, as
// getopt_long reads it: the name itself, or else the one option name it is
// a prefix of. Returns false with *error set when it names no option or
// could name several.
bool ResolveLongName(std::string_view argument, std::string_view* name, std::string* error) {
  const std::string_view given = argument.substr(2, argument.find('=') - 2);
  const std::string spelled(given.empty() ? argument : argument.substr(0, given.size() + 2));
  std::vector<std::string_view> candidates;
  for (const OptionName& option : kOptionNames) {
    if (option.name == given) {
      *name = option.name;
      return true;
    }
    if (!given.empty() && option.name.starts_with(given)) candidates.push_back(option.name);
  }
  if (candidates.size() == 1) {
    *name = candidates.front();
    return true;
  }
  if (candidates.empty()) {
    *error = "unknown option '" + spelled + "'";
    return false;
  }
  *error = "option '" + spelled + "' is ambiguous; possibilities:";
  for (const std::string_view candidate : candidates) {
    error->append(" '--").append(candidate).append("'");
  }
  return false;
}

// The options that choose the output format, of which one may be given.
bool ChoosesFormat(std::string_view name) {
  return OptionNamed(name).format != OutputFormat::kOrder;
}

// Sets the option called `name` (long form) on `options`. `shown` is the
// option as the user wrote it, for messages.
bool SetOption(std::string_view name, std::string_view shown, const std::string* value,
               Options* options, std::string* error) {
  const OptionName& option = OptionNamed(name);
  if (option.value != nullptr && value == nullptr) {
    *error = "option '" + std::string(shown) + "' needs a value";
    return false;
  }
  if (option.value == nullptr && value != nullptr) {
    *error = "option '" + std::string(shown) + "' takes no value";
    return false;
  }
  if (option.value != nullptr && value->empty()) {
    *error = "option '" + std::string(shown) + "' needs " + std::string(option.valueIs);
    return false;
  }
  if (option.flag != nullptr) options->*option.flag = true;
  if (option.format != OutputFormat::kOrder) options->format = option.format;
  if (option.value != nullptr) options->*option.value = *value;
  return true;
}

// The long name of a short option, or "" for none.
std::string_view LongName(char letter) {
  for (const OptionName& option : kOptionNames) {
    if (option.letter == letter) return option.name;
  }
  return "";
}

// Reads the long option arguments[*i], and its value when that is the
// next argument, moving *i past what it read. Notes a format option in
// *formats, each once.
bool ReadLongOption(const std::vector<std::string>& arguments, std::size_t* i, Options* options,
                    std::vector<std::string>* formats, std::string* error) {
  const std::string& argument = arguments[*i];
  std::string_view name;
  if (!ResolveLongName(argument, &name, error)) return false;
  const std::size_t equals = argument.find('=');
  const std::string shown = "--" + std::string(name);
  std::string value;
  const std::string* given = nullptr;
  if (equals != std::string::npos) {
    value = argument.substr(equals + 1);
    given = &value;
  } else if (TakesValue(name) && *i + 1 < arguments.size()) {
    given = &arguments[++*i];
  }
  if (!SetOption(name, shown, given, options, error)) return false;
  if (ChoosesFormat(name) && std::find(formats->begin(), formats->end(), shown) == formats->end()) {
    formats->push_back(shown);
  }
  return true;
}

// Reads the short options grouped in arguments[*i], and the value of the
// last when that is the next argument, moving *i past what it read.
bool ReadShortOptions(const std::vector<std::string>& arguments, std::size_t* i, Options* options,
                      std::string* error) {
  const std::string& argument = arguments[*i];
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
    if (value.empty()) given = *i + 1 < arguments.size() ? &arguments[++*i] : nullptr;
    return SetOption(name, shown, given, options, error);
  }
  return true;
}

// Checks that the options read go together; `formats` are the format
// options given.
bool CheckTogether(const std::vector<std::string>& formats, Options* options, std::string* error) {
  if (formats.size() > 1) {
    *error = "options '" + formats[0] + "' and '" + formats[1] + "' cannot be used together";
    return false;
  }
  for (const auto& [set, shown] :
       {std::pair{options->reduce, "--reduce"}, std::pair{options->noMissing, "--no-missing"}}) {
    if (set && options->format != OutputFormat::kDot) {
      *error = std::string("option '") + shown + "' needs '--dot'";
      return false;
    }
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

bool EndsWithSourceExtension(std::string_view name) {
  return name.size() >= kSourceExtension.size() &&
         FoldedEqual(name.substr(name.size() - kSourceExtension.size()), kSourceExtension);
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& arguments, Options* options, std::string* error) {
  std::size_t i = 0;
  std::vector<std::string> formats;  // the format options given, each once
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument.size() < 2 || argument[0] != '-') break;
    const bool read = argument[1] == '-' ? ReadLongOption(arguments, &i, options, &formats, error)
                                         : ReadShortOptions(arguments, &i, options, error);
    if (!read) return false;
  }
  options->words.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  return CheckTogether(formats, options, error);
}

std::string JoinedArgument(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined.append(word).push_back(' ');
  return std::string(Trim(joined));
}

bool ParseArgument(const std::vector<std::string>& words, std::string* baseDirectory,
                   std::string* name) {
  const std::string joined = JoinedArgument(words);
  // The whole argument is taken or none of it: a cut argument would name
  // another module.
  const std::string_view argument = joined;
  if (argument.size() > kNameLimit) return false;
  const std::size_t separator = argument.find_last_of(kSeparators);
  std::string_view module = argument;
  if (separator == std::string_view::npos) {
    baseDirectory->clear();
  } else {
    *baseDirectory = argument.substr(0, separator);
    module = argument.substr(separator + 1);
  }
  // A Modula-2 identifier holds no ".": Prog.MOD can only mean Prog.
  if (EndsWithSourceExtension(module)) module.remove_suffix(kSourceExtension.size());
  *name = module;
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
      --aliases        read IMPORT a := M, the form of some compilers, as an
                       import of M (without it, a is taken for a module
                       and the import section ends there)
      --definitions    also read the definition module MODULE.DEF of each
                       module whose source is found, looked for as sources
                       are; its imports count as the module's own, before
                       those of its source
      --paths          print each module as its name, a tab and its source
                       (and a tab and its definition module, when read)
      --dot            print the import graph in Graphviz DOT instead,
                       each import cycle drawn in red
      --reduce         with --dot: leave out each import that other imports
                       imply (the transitive reduction); the order stays
      --no-missing     with --dot: leave out the modules without a source
      --json           print all the run found as one JSON document instead:
                       each module with its source, its imports and who
                       imported it, the missing modules, the import cycles
                       and the warnings
      --why=MODULE     print the chain of imports by which the program
                       reaches MODULE, one module a line, each with the file
                       and line of its import
  --                   end of options: what follows names the program
A long option may be shortened to any beginning that no other option shares.

Exit status: 0 on success, 1 when a file or folder cannot be read, a file
cannot be written, the program's own source is not found or the module of
--why has no source or is not in the program, 2 for a wrong command line.
)";
}

}  // namespace m2order
