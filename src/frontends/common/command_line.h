// The programs' command lines: one table of long options gives both the parser and the usage
// text, so an option is added in one place. The parser is the program's own, not the system's
// getopt_long, so that every system answers a command line with the same words and codes. Every
// program also takes --help (the usage on standard output, exit 0) and --version; a command line it
// cannot take is one line saying why and the usage on standard error, exit 2. The help and the
// version are the whole result: a write of them that fails (a full disk) is exit 3.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velquint {

// The exit code of a command line a program cannot take.
inline constexpr int kUsageExitCode = 2;
// The exit code of a program whose output (the help, the version, a capture's files) could not
// be written.
inline constexpr int kOutputFailedExitCode = 3;

struct CommandLineOption {
  std::string_view name;   // without the leading "--"
  std::string_view value;  // the value's name in the usage ("DIR", "png|raw|none"); empty: a flag
  std::string_view help;   // one line
  // Takes the value (empty for a flag); false when the value is not one the option accepts.
  std::function<bool(std::string_view value)> take;
};

struct CommandLineProgram {
  std::string_view name;      // "velquint-capture"
  std::string_view synopsis;  // what follows the name in the usage line: "--out DIR [OPTION]..."
  std::string_view summary;   // one line on what the program does
  std::string_view version;   // the --version line after the name
  std::size_t minOperands = 0;
  std::size_t maxOperands = 0;
};

struct ParsedCommandLine {
  // Set when the program should end at once with this code: --help, --version, or a command
  // line it cannot take (already reported).
  std::optional<int> exitCode;
  std::vector<std::string> operands;
};

// `args` are the arguments after the program's name. --name VALUE and --name=VALUE both work,
// as do unambiguous abbreviations of the names, as GNU getopt_long gives them; operands may stand
// anywhere, "--" ends the options and "-" is an operand.
ParsedCommandLine ParseCommandLine(const CommandLineProgram& program,
                                   std::span<const CommandLineOption> options,
                                   std::span<const std::string_view> args, std::ostream& out,
                                   std::ostream& err);

// The usage line, the summary and one line per option (--help and --version included).
std::string UsageText(const CommandLineProgram& program,
                      std::span<const CommandLineOption> options);

// For the checks a program makes after parsing (options that go together or not): reports
// `message` and the usage on `err` as a bad command line does; returns kUsageExitCode.
int ReportUsageError(const CommandLineProgram& program, std::span<const CommandLineOption> options,
                     std::string_view message, std::ostream& err);

// A whole decimal number, nothing before or after it ("12x", " 3" and "" are not numbers).
template <typename T>
bool ParseWholeNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc{} && end == text.data() + text.size();
}

// One of the names an option's value may be ("png|raw|none"), as the value it stands for.
template <typename Enum, std::size_t kCount>
bool TakeName(std::string_view value,
              const std::array<std::pair<std::string_view, Enum>, kCount>& names, Enum& chosen) {
  for (const auto& [name, e] : names) {
    if (name == value) {
      chosen = e;
      return true;
    }
  }
  return false;
}

}  // namespace velquint
