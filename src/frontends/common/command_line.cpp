#include "frontends/common/command_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

namespace velquint {
namespace {

constexpr std::string_view kHelpName = "help";
constexpr std::string_view kVersionName = "version";
constexpr std::size_t kHelpColumn = 30;
// The usage fits a console of 80 columns: a line of all 80 would leave an empty one after it.
constexpr std::size_t kUsageWidth = 79;
// The short ways to ask for the help that Windows and Linux people type.
constexpr std::array<std::string_view, 2> kShortHelp = {"-h", "-?"};
#if defined(_WIN32)
constexpr std::string_view kWindowsHelp = "/?";
#endif

std::string Label(std::string_view name, std::string_view value) {
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about "--" + string.
  std::string label;
  label.reserve(2 + name.size() + 1 + value.size());
  label.append("--").append(name);
  if (!value.empty()) label.append(" ").append(value);
  return label;
}

// `words` from column `used` on, broken between words into lines of kUsageWidth at most, each
// further line indented to `indent`; words that fit are written as they are.
void WrappedLine(std::ostream& text, std::string_view words, std::size_t used, std::size_t indent) {
  if (used + words.size() <= kUsageWidth) {
    text << words << '\n';
    return;
  }
  const std::size_t start = used;
  while (!words.empty()) {
    const std::size_t space = words.find(' ');
    const std::string_view word = words.substr(0, space);
    if (used > start && used + 1 + word.size() > kUsageWidth) {
      text << '\n' << std::string(indent, ' ');
      used = indent;
    } else if (used > start) {
      text << ' ';
      ++used;
    }
    text << word;
    used += word.size();
    words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
  }
  text << '\n';
}

void OptionLine(std::ostream& text, std::string_view label, std::string_view help) {
  text << "  " << label;
  std::size_t used = 2 + label.size();
  const std::size_t gap = used < kHelpColumn ? kHelpColumn - used : 1;
  text << std::string(gap, ' ');
  used += gap;
  WrappedLine(text, help, used, kHelpColumn);
}

bool AsksForHelp(std::string_view arg) {
#if defined(_WIN32)
  if (arg == kWindowsHelp) return true;
#endif
  return std::find(kShortHelp.begin(), kShortHelp.end(), arg) != kShortHelp.end();
}

// The option "--given" names: the one spelt so, or the only one it begins. Null when it is
// unknown, and `ambiguous` set when it begins more than one.
const CommandLineOption* Find(std::span<const CommandLineOption> options, std::string_view given,
                              bool& ambiguous) {
  const CommandLineOption* found = nullptr;
  ambiguous = false;
  if (given.empty()) return nullptr;  // "--=3" names nothing
  for (const CommandLineOption& option : options) {
    // An exact name wins wherever it stands in the table, even after longer names have matched:
    // with "output" and "out", "--out" is the second one, while "--ou" is ambiguous.
    if (option.name == given) {
      ambiguous = false;
      return &option;
    }
    if (option.name.starts_with(given)) {
      // From the second match on this stays true, since `found` is never reset; the loop still
      // runs on, as an exact name may follow.
      ambiguous = found != nullptr;
      found = &option;
    }
  }
  return ambiguous ? nullptr : found;
}

}  // namespace

std::string UsageText(const CommandLineProgram& program,
                      std::span<const CommandLineOption> options) {
  std::ostringstream text;
  text << "usage: " << program.name << ' ' << program.synopsis << '\n';
  // The summary's own lines as they are, those too long for the width broken between words.
  for (std::string_view rest = program.summary; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    WrappedLine(text, rest.substr(0, end), 0, 0);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  text << '\n';
  for (const auto& option : options)
    OptionLine(text, Label(option.name, option.value), option.help);
  OptionLine(text, Label(kHelpName, {}), "show this help and exit (-h and -? too)");
  OptionLine(text, Label(kVersionName, {}), "show the version and exit");
  return text.str();
}

int ReportUsageError(const CommandLineProgram& program, std::span<const CommandLineOption> options,
                     std::string_view message, std::ostream& err) {
  err << program.name << ": " << message << '\n' << UsageText(program, options) << std::flush;
  return kUsageExitCode;
}

namespace {

// 0, or kOutputFailedExitCode (reported on `err`) when `text` did not all reach `out`.
int WriteWholeResult(const CommandLineProgram& program, const std::string& text, std::ostream& out,
                     std::ostream& err) {
  errno = 0;
  // Standard output's C buffer too: std::cout only hands its text on to it.
  if (out << text << std::flush && (&out != &std::cout || std::fflush(stdout) == 0)) return 0;
  err << program.name
      << ": cannot write standard output: " << std::strerror(errno != 0 ? errno : EIO) << '\n'
      << std::flush;
  return kOutputFailedExitCode;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const CommandLineProgram& program,
                                   std::span<const CommandLineOption> options,
                                   std::span<const std::string_view> args, std::ostream& out,
                                   std::ostream& err) {
  ParsedCommandLine parsed;
  const auto fail = [&](const std::string& message) {
    parsed.exitCode = ReportUsageError(program, options, message, err);
    return parsed;
  };
  // --help and --version are options as the table's are: they take part in abbreviations.
  std::vector<CommandLineOption> all(options.begin(), options.end());
  all.push_back({kHelpName, {}, {}, {}});
  all.push_back({kVersionName, {}, {}, {}});
  // Options in order, operands wherever they stand; "--" ends the options, "-" is an operand.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      parsed.operands.insert(parsed.operands.end(),
                             args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    const bool help = AsksForHelp(arg);
    if (!help && (!arg.starts_with("-") || arg == "-")) {
      parsed.operands.emplace_back(arg);
      continue;
    }
    if (!help && !arg.starts_with("--"))
      return fail("unknown option '-" + std::string(1, arg[1]) + "'");
    const std::size_t equals = arg.find('=');
    const std::string_view given =
        arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
    bool ambiguous = false;
    const CommandLineOption* option = help ? &all[all.size() - 2] : Find(all, given, ambiguous);
    if (ambiguous) return fail("ambiguous option '--" + std::string(given) + "'");
    if (option == nullptr) return fail("unknown option '--" + std::string(given) + "'");
    const bool inlineValue = equals != std::string_view::npos;
    if (option->value.empty() && inlineValue) {
      return fail("--" + std::string(option->name) + " takes no value");
    }
    if (option->name == kHelpName || option->name == kVersionName) {
      const std::string text = option->name == kHelpName ? UsageText(program, options)
                                                         : std::string(program.name) + ' ' +
                                                               std::string(program.version) + '\n';
      parsed.exitCode = WriteWholeResult(program, text, out, err);
      return parsed;
    }
    std::string_view value;
    if (inlineValue) {
      value = arg.substr(equals + 1);
    } else if (!option->value.empty()) {
      // The next argument, whatever it looks like: --name --loud names "--loud".
      if (i + 1 == args.size()) return fail("--" + std::string(given) + " needs a value");
      value = args[++i];
    }
    if (!option->take(value)) {
      return fail("bad value '" + std::string(value) + "' for --" + std::string(option->name) +
                  " (" + std::string(option->value) + ")");
    }
  }
  if (parsed.operands.size() > program.maxOperands) {
    return fail("unexpected argument '" + parsed.operands[program.maxOperands] + "'");
  }
  if (parsed.operands.size() < program.minOperands) {
    return fail(std::string(program.synopsis) + " is needed");
  }
  return parsed;
}

}  // namespace velquint
