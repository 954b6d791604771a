/*
 * Runs the command-line parser on a small made-up program and compares settings, operands, exit
 * codes and output text exactly. Table ties the options to a Settings, and Parse feeds them with
 * the arguments to ParseCommandLine, catching both streams in strings. The resulting Outcome is
 * what most of the case tables are checked against. The usage layout, a failing output stream and
 * the number reader are tested by calling UsageText, ParseCommandLine and ParseWholeNumber
 * directly.
 */
#include "frontends/common/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velquint {
namespace {

// A small program of the shape every velquint program has: a flag, options with values, an
// operand or two.
struct Settings {
  bool loud = false;
  int count = 0;
  std::string name;
  // Shares the prefix "lo" with loud, so --lo is ambiguous while --lou already names one option.
  std::string log;
};

// The callbacks keep a reference to s and write through it, so s must outlive the returned table.
// An empty value name makes an option a flag, which refuses even an empty "=" value. A callback
// that returns false has its value refused: "--count x" ends as "bad value 'x' for --count (N)".
std::vector<CommandLineOption> Table(Settings& s) {
  return {
      {"loud", "", "be loud", [&](std::string_view) { return s.loud = true; }},
      {"count", "N", "how many", [&](std::string_view v) { return ParseWholeNumber(v, s.count); }},
      {"name", "TEXT", "what to call it",
       [&](std::string_view v) {
         // Assigning the view to a string copies the characters, so the setting does not depend on
         // the argument's storage. Any text is accepted, the empty one of "--name=" included.
         s.name = v;
         return true;
       }},
      {"log", "FILE", "where to write",
       [&](std::string_view v) {
         s.log = v;
         return true;
       }},
  };
}

// With one operand required and a second allowed, an empty command line is refused as incomplete
// and "a b c" is refused at 'c'.
constexpr CommandLineProgram kProgram{
    .name = "velquint-try",
    .synopsis = "[OPTION]... IN [OUT]",
    .summary = "Tries things.",
    .version = "9.8.7",
    .minOperands = 1,
    .maxOperands = 2,
};

struct Outcome {
  Settings settings;
  ParsedCommandLine parsed;
  std::string out;
  std::string err;
};

Outcome Parse(const std::vector<std::string_view>& args) {
  Outcome o;
  // The table points into o.settings, so o has to be declared first and stay in place until
  // parsing is done.
  const auto table = Table(o.settings);
  std::ostringstream out;
  std::ostringstream err;
  o.parsed = ParseCommandLine(kProgram, table, args, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

TEST(CommandLine, TakesBothValueFormsAbbreviationsAndOperandsAnywhere) {
  // A count of 0 and an empty name are the defaults of Settings, expected where the arguments
  // leave an option out. "--co=4" reaches count because no other option starts with "co".
  struct Case {
    std::vector<std::string_view> args;
    int count;
    std::string name;
    std::vector<std::string> operands;
  };
  // clang-format off
  const Case cases[] = {
      {{"--count", "3", "in"},              3, "",     {"in"}},
      {{"--count=3", "in"},                 3, "",     {"in"}},
      {{"in", "--co=4", "out"},             4, "",     {"in", "out"}},
      {{"--name=", "in"},                   0, "",     {"in"}},
      {{"--name", "--loud", "in"},          0, "--loud", {"in"}},  // a value, not the flag
      {{"--name=a=b", "in"},                0, "a=b",  {"in"}},
      {{"in", "--", "--count"},             0, "",     {"in", "--count"}},
      {{"-", "--count", "0"},               0, "",     {"-"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const Outcome o = Parse(c.args);
    // An empty exitCode means that parsing succeeded and the program may go on; a set one, 0
    // included, means that it should end.
    EXPECT_FALSE(o.parsed.exitCode) << c.args[0] << ": " << o.err;
    EXPECT_EQ(o.settings.count, c.count) << c.args[0];
    EXPECT_EQ(o.settings.name, c.name) << c.args[0];
    EXPECT_EQ(o.parsed.operands, c.operands) << c.args[0];
    // A successful parse prints nothing on either stream.
    EXPECT_EQ(o.out + o.err, "");
  }
}

TEST(CommandLine, RefusesWithOneLineThenTheUsageOnStandardErrorAndCode2) {
  struct Case {
    std::vector<std::string_view> args;
    std::string line;
  };
  // clang-format off
  const Case cases[] = {
      {{"--bogus", "in"},          "velquint-try: unknown option '--bogus'"},
      {{"--bogus=3", "in"},        "velquint-try: unknown option '--bogus'"},
      {{"-x", "in"},               "velquint-try: unknown option '-x'"},
      {{"in", "--count"},          "velquint-try: --count needs a value"},
      {{"--loud=yes", "in"},       "velquint-try: --loud takes no value"},
      {{"--lou=", "in"},           "velquint-try: --loud takes no value"},
      {{"in", "--co"},             "velquint-try: --co needs a value"},
      {{"-lc", "in"},              "velquint-try: unknown option '-l'"},
      {{"--=3", "in"},             "velquint-try: unknown option '--'"},
      {{"--lo", "in"},             "velquint-try: ambiguous option '--lo'"},
      {{"--count", "x", "in"},     "velquint-try: bad value 'x' for --count (N)"},
      {{"--count", "", "in"},      "velquint-try: bad value '' for --count (N)"},
      {{"--help=1"},               "velquint-try: --help takes no value"},
      {{"a", "b", "c"},            "velquint-try: unexpected argument 'c'"},
      {{},                         "velquint-try: [OPTION]... IN [OUT] is needed"},
  };
  // clang-format on
  Settings unused;
  // The usage depends on the option table and the program, not on parsed values, so one text
  // serves all the rows.
  const std::string usage = UsageText(kProgram, Table(unused));
  for (const Case& c : cases) {
    const Outcome o = Parse(c.args);
    // Failures are labelled with the expected line, since the last row has no arguments and
    // args[0] would not exist.
    EXPECT_EQ(o.parsed.exitCode, kUsageExitCode) << c.line;
    EXPECT_EQ(o.out, "") << c.line;
    const auto firstLine = o.err.substr(0, o.err.find('\n'));
    EXPECT_EQ(firstLine, c.line);
    // The +1 steps over the newline, so the rest must match the usage to its last character. The
    // newline has to be there: substr throws when its start lies past the end.
    EXPECT_EQ(o.err.substr(firstLine.size() + 1), usage) << c.line;
  }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndEndWithCode0) {
  Outcome help = Parse({"--bogus-comes-later-and-is-not-seen", "--help"});
  EXPECT_EQ(help.parsed.exitCode, kUsageExitCode) << "options are taken in order";
  // Parsing stops at --help, so the unknown option after it is never reported and the required
  // operand is not asked for.
  help = Parse({"--count", "1", "--help", "--bogus"});
  EXPECT_EQ(help.parsed.exitCode, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out,
            "usage: velquint-try [OPTION]... IN [OUT]\n"
            "Tries things.\n"
            "\n"
            "  --loud                      be loud\n"
            "  --count N                   how many\n"
            "  --name TEXT                 what to call it\n"
            "  --log FILE                  where to write\n"
            "  --help                      show this help and exit (-h and -? too)\n"
            "  --version                   show the version and exit\n");
  // The built-in options, which are not in the table, can be abbreviated too.
  const Outcome version = Parse({"--vers"});
  EXPECT_EQ(version.parsed.exitCode, 0);
  EXPECT_EQ(version.out, "velquint-try 9.8.7\n");
  EXPECT_EQ(version.err, "");
}

// The short ways Windows and Linux people ask for the help: alone, they are --help; in a
// cluster or after "--" they are what they would be otherwise.
TEST(CommandLine, ShortHelpIsTheHelp) {
  const std::string usage = Parse({"--help"}).out;
  struct Case {
    std::vector<std::string_view> args;
    // -1 stands for no exit code, as in the row where "-h" after "--" is an ordinary operand.
    int exitCode;
    bool help;
  };
  // clang-format off
  const Case cases[] = {
      {{"-h"},             0,              true},
      {{"-?"},             0,              true},
      {{"in", "-h"},       0,              true},
      {{"--count", "x", "-h"}, kUsageExitCode, false},
      {{"-hx", "in"},      kUsageExitCode, false},
      {{"--", "-h"},       -1,             false},
#if defined(_WIN32)
      {{"/?"},             0,              true},
#else
      {{"/?"},             -1,             false},
#endif
  };
  // clang-format on
  for (const Case& c : cases) {
    const Outcome o = Parse(c.args);
    const std::string args = ::testing::PrintToString(c.args);
    EXPECT_EQ(o.parsed.exitCode.value_or(-1), c.exitCode) << args;
    // Comparing with a bool checks both directions: rows that are not a request for help must not
    // print the usage on standard output.
    EXPECT_EQ(o.out == usage, c.help) << args;
  }
}

// Every line of the usage fits a console of 80 columns, long help broken between words and
// carried on under the help column; lines that fit are left as they are.
TEST(CommandLine, UsageFitsEightyColumns) {
  // Help starts after 30 columns. The first option's line is 78 wide up to "N,", and " which"
  // would make it 84, so it breaks there. The second option's name and value already take 40
  // columns, so a single space separates them from the help.
  const std::vector<CommandLineOption> table = {
      {"key-after-passes", "N",
       "press a key before the key check of rain pass N, which is a long way to say it",
       [](std::string_view) { return true; }},
      {"a-name-too-long-for-the-column", "VALUE", "still fits",
       [](std::string_view) { return true; }},
  };
  // The first summary line reaches 79 columns at "in"; " DIR." would make 84 and moves down. The
  // newline in the text and the run of spaces after F11 must survive the wrapping.
  constexpr CommandLineProgram kWordy{
      .name = "velquint-try",
      .synopsis = "[OPTION]...",
      .summary =
          "Runs the demo on a virtual clock, much faster than real time, and records it "
          "in DIR.\n  F11   kept as it is",
      .version = "1",
  };
  const std::string text = UsageText(kWordy, table);
  EXPECT_EQ(text,
            "usage: velquint-try [OPTION]...\n"
            "Runs the demo on a virtual clock, much faster than real time, and records it in\n"
            "DIR.\n"
            "  F11   kept as it is\n"
            "\n"
            "  --key-after-passes N        press a key before the key check of rain pass N,\n"
            "                              which is a long way to say it\n"
            "  --a-name-too-long-for-the-column VALUE still fits\n"
            "  --help                      show this help and exit (-h and -? too)\n"
            "  --version                   show the version and exit\n");
}

// The help and the version are the whole result: a stream that takes none of it is a failure.
TEST(CommandLine, HelpAndVersionThatCannotBeWrittenEndWithCode3) {
  for (const std::string_view option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    Settings settings;
    const auto table = Table(settings);
    // A stream without a buffer has its bad bit set from the start; err stays usable, so the
    // message can still be read.
    std::ostream broken(nullptr);  // fails every write
    std::ostringstream err;
    const std::vector<std::string_view> args{option};
    EXPECT_EQ(ParseCommandLine(kProgram, table, args, broken, err).exitCode, kOutputFailedExitCode);
    EXPECT_EQ(err.str(), "velquint-try: cannot write standard output: Input/output error\n");
  }
}

TEST(CommandLine, WholeNumbersAreDigitsAndNothingElse) {
  struct Case {
    const char* text;
    bool taken;
    long value;
  };
  // A minus sign is accepted for a signed type but a plus sign is not. The last row has twenty
  // digits, more than a 64-bit long can hold, and must be refused rather than wrapped or clamped.
  const Case cases[] = {{"0", true, 0},
                        {"42", true, 42},
                        {"-3", true, -3},
                        {"", false, 0},
                        {"12x", false, 0},
                        {" 1", false, 0},
                        {"1 ", false, 0},
                        {"+1", false, 0},
                        {"0x10", false, 0},
                        {"1.5", false, 0},
                        {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    long value = 0;
    EXPECT_EQ(ParseWholeNumber(c.text, value), c.taken) << '"' << c.text << '"';
    // The value is compared only for accepted text; nothing is expected of it after a refusal.
    if (c.taken) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  // The target's type sets the range: "-1" must fail for an unsigned instead of wrapping to a huge
  // count.
  unsigned u = 7;
  EXPECT_FALSE(ParseWholeNumber("-1", u)) << "no negative counts";
}

}  // namespace
}  // namespace velquint
