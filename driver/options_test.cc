// SPDX-License-Identifier: Apache-2.0
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace m2order {
namespace {

// The options as one string: set flags, format, files and words.
std::string Shown(const Options& o) {
  // The pieces come in the fixed order of these tests, not in that of the command line, so an
  // expected string must follow it too: "-vh" gives "help verbose ".
  std::string shown;
  if (o.help) shown += "help ";
  if (o.version) shown += "version ";
  if (o.verbose) shown += "verbose ";
  if (o.lfLineEnds) shown += "lf ";
  // Format holds one value, so at most one format word appears; kOrder, the default, adds none.
  if (o.format == OutputFormat::kPaths) shown += "paths ";
  if (o.format == OutputFormat::kDot) shown += "dot ";
  if (o.reduce) shown += "reduce ";
  if (o.noMissing) shown += "no-missing ";
  if (o.format == OutputFormat::kJson) shown += "json ";
  if (o.format == OutputFormat::kWhy) shown += "why=" + o.whyModule + " ";
  if (!o.outputFile.empty()) shown += "o=" + o.outputFile + " ";
  if (!o.depfile.empty()) shown += "d=" + o.depfile + " ";
  // Brackets keep word boundaries visible: one word "A B" gives "[A B]", two words give "[A][B]".
  for (const std::string& word : o.words) shown += "[" + word + "]";
  return shown;
}

std::string Joined(const std::vector<std::string>& arguments) {
  // The brackets make an empty argument show up in a failure's trace: "-o", "", "P" reads
  // "[-o][][P]".
  std::string joined;
  for (const std::string& argument : arguments) joined += "[" + argument + "]";
  return joined;
}

TEST(ParseOptionsTest, ReadsOptionsBeforeTheWords) {
  struct Case {
    std::vector<std::string> arguments;
    std::string options;
  };
  // A format given twice passes because the parser notes each format once, and the last value
  // wins, as with "--why=A" and "--why=B". "--no-missing" may stand before "--dot" because what
  // goes together is checked only after all options are read. An argument taken as a value is not
  // looked at as an option, so "-o" followed by "-v" names a file "-v".
  const Case cases[] = {
      {{"Prog"}, "[Prog]"},
      {{}, ""},
      {{"-h"}, "help "},
      {{"--help", "Prog"}, "help [Prog]"},
      {{"--version"}, "version "},
      {{"-v", "src/Prog"}, "verbose [src/Prog]"},
      {{"-vh", "P"}, "help verbose [P]"},
      {{"--verbose", "--lf", "--paths", "P"}, "verbose lf paths [P]"},
      {{"--dot", "P"}, "dot [P]"},
      {{"--no-missing", "--dot", "--reduce", "--dot", "P"}, "dot reduce no-missing [P]"},
      {{"--json", "--lf", "-o", "o.json", "P"}, "lf json o=o.json [P]"},
      {{"--why", "Strings", "P"}, "why=Strings [P]"},
      {{"--why=A", "--why=B", "-v", "P"}, "verbose why=B [P]"},
      {{"-o", "out.txt", "P"}, "o=out.txt [P]"},
      {{"-oout.txt", "P"}, "o=out.txt [P]"},
      {{"-vo", "out.txt", "P"}, "verbose o=out.txt [P]"},
      {{"--output=out.txt", "P"}, "o=out.txt [P]"},
      {{"--output", "out.txt", "P"}, "o=out.txt [P]"},
      {{"-o", "o", "--depfile=o.d", "P"}, "o=o d=o.d [P]"},
      {{"-o", "o", "--depfile", "o.d", "P"}, "o=o d=o.d [P]"},
      // "--" ends the options, and so does the first word.
      {{"--", "-v"}, "[-v]"},
      {{"-v", "--", "--", "x"}, "verbose [--][x]"},
      {{"P", "-v"}, "[P][-v]"},
      {{"-", "P"}, "[-][P]"},
      {{"-o", "-v", "P"}, "o=-v [P]"},
      // A long option may be cut to a beginning no other option shares.
      {{"--verb", "--h", "P"}, "help verbose [P]"},
      {{"--vers"}, "version "},
      {{"--l", "--pa", "--dep=o.d", "--out", "o", "P"}, "lf paths o=o d=o.d [P]"},
      {{"--o=o", "--dep", "o.d", "P"}, "o=o d=o.d [P]"},
      {{"--do", "P"}, "dot [P]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    // Each case needs fresh options: the parser sets flags but does not reset them, so one case's
    // "--help" would show in the next.
    Options options;
    std::string error;
    // ASSERT ends the whole test here, since options left half read are not worth comparing; the
    // parser's message tells why it refused.
    ASSERT_TRUE(ParseOptions(c.arguments, &options, &error)) << error;
    EXPECT_EQ(Shown(options), c.options);
  }
}

TEST(ParseOptionsTest, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Once a long name is resolved, messages give it in full: "--l=yes" is reported as '--lf'.
  // Before that they repeat what was typed, up to the "=": "--v=1" is reported as '--v'.
  // Candidates are listed in the order of the parser's option table, so reordering that table
  // changes these texts. Of three formats, the first two given are named.
  const Case cases[] = {
      {{"-x", "P"}, "unknown option '-x'"},
      {{"-vx", "P"}, "unknown option '-x'"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--verbs", "P"}, "unknown option '--verbs'"},
      {{"--=x", "P"}, "unknown option '--=x'"},
      {{"--ver", "P"}, "option '--ver' is ambiguous; possibilities: '--version' '--verbose'"},
      {{"--d", "P"},
       "option '--d' is ambiguous; possibilities: '--depfile' '--dot' '--definitions'"},
      {{"--v=1", "P"}, "option '--v' is ambiguous; possibilities: '--version' '--verbose'"},
      {{"--out"}, "option '--output' needs a value"},
      {{"--l=yes", "P"}, "option '--lf' takes no value"},
      {{"-o"}, "option '-o' needs a value"},
      {{"--output"}, "option '--output' needs a value"},
      {{"--output=", "P"}, "option '--output' needs a file name"},
      {{"-o", "", "P"}, "option '-o' needs a file name"},
      {{"--lf=yes", "P"}, "option '--lf' takes no value"},
      {{"--depfile=d", "P"},
       "option '--depfile' needs '-o FILE': the dependency file names "
       "FILE as its target"},
      {{"--paths", "--dot", "P"}, "options '--paths' and '--dot' cannot be used together"},
      {{"--json", "--paths", "--dot", "P"},
       "options '--json' and '--paths' cannot be used together"},
      {{"--dot", "--why=A", "P"}, "options '--dot' and '--why' cannot be used together"},
      {{"--why"}, "option '--why' needs a value"},
      {{"--why=", "P"}, "option '--why' needs a module name"},
      {{"--reduce", "P"}, "option '--reduce' needs '--dot'"},
      {{"--json", "--no-missing", "P"}, "option '--no-missing' needs '--dot'"},
      {{"--json=1", "P"}, "option '--json' takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions(c.arguments, &options, &error));
    // The whole message is compared, so any change of wording must be made here too.
    EXPECT_EQ(error, c.error);
  }
}

TEST(ParseArgumentTest, SplitsAtTheLastSeparator) {
  struct Case {
    std::vector<std::string> arguments;
    std::string base, name;
  };
  // One blank is added after each word before trimming, so "A " and " B" join with three blanks
  // between them. Only one extension is cut: "Prog.Mod.MOD" leaves "Prog.Mod".
  const Case cases[] = {
      {{"Prog"}, "", "Prog"},
      {{"src\\Prog"}, "src", "Prog"},
      {{"C:\\work/src\\Prog"}, "C:\\work/src", "Prog"},
      {{"a\\b/Prog"}, "a\\b", "Prog"},
      {{"\\Prog"}, "", "Prog"},
      {{"/Prog"}, "", "Prog"},
      {{"src\\"}, "src", ""},
      {{"C:Prog"}, "", "C:Prog"},
      {{"Prog.MOD"}, "", "Prog"},
      {{"app/Prog.mod"}, "app", "Prog"},
      {{"Prog.Mod.MOD"}, "", "Prog.Mod"},
      {{"src\\.MOD"}, "src", ""},
      {{"Prog.MO"}, "", "Prog.MO"},
      {{" \t Prog\t "}, "", "Prog"},
      {{"A", "B"}, "", "A B"},
      {{"A ", " B"}, "", "A   B"},
      {{"", "Prog"}, "", "Prog"},
      {{}, "", ""},
      {{"  \t "}, "", ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& argument : c.arguments) joined += "[" + argument + "]";
    SCOPED_TRACE(joined);
    // Starting from "junk" shows that both results are overwritten, even when the expected part is
    // empty.
    std::string base = "junk";
    std::string name = "junk";
    EXPECT_TRUE(ParseArgument(c.arguments, &base, &name));
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(name, c.name);
  }
}

TEST(ParseArgumentTest, TakesTheWholeArgumentOrNone) {
  // One length below the limit, the limit itself and one above it.
  for (const std::size_t length : {511, 512, 513}) {
    SCOPED_TRACE(length);
    // The folder and separator count towards the limit: for 512, "d/" is followed by 510 letters.
    const std::string argument = "d/" + std::string(length - 2, 'x');
    std::string base;
    std::string name;
    // The outer blanks make the 512 case 516 characters long, yet it must pass, because the length
    // is measured after trimming.
    EXPECT_EQ(ParseArgument({"  " + argument + "  "}, &base, &name), length <= 512);
  }
}

}  // namespace
}  // namespace m2order
