#include "frontends/common/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <ostream>
#include <sstream>

namespace velquint {
namespace {

constexpr std::string_view kHelpName = "help";
constexpr std::string_view kVersionName = "version";
constexpr std::size_t kHelpColumn = 30;

// getopt_long's value for the built-in options; the table's options are 1..n.
enum BuiltIn : int { kHelp = 0x1000, kVersion };

std::string Label(std::string_view name, std::string_view value) {
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about "--" + string.
  std::string label;
  label.reserve(2 + name.size() + 1 + value.size());
  label.append("--").append(name);
  if (!value.empty()) label.append(" ").append(value);
  return label;
}

void OptionLine(std::ostream& text, std::string_view label, std::string_view help) {
  text << "  " << label;
  const std::size_t used = 2 + label.size();
  text << std::string(used < kHelpColumn ? kHelpColumn - used : 1, ' ') << help << '\n';
}

// The name an unknown or misused argument was given as: "--bogus=3" is "--bogus".
std::string_view GivenName(std::string_view arg) {
  return arg.substr(0, arg.find('='));
}

// How getopt_long took (possibly abbreviated) "--name": the names it could stand for.
std::vector<std::string_view> Candidates(const std::vector<option>& longOptions,
                                         std::string_view given) {
  std::vector<std::string_view> found;
  if (!given.starts_with("--")) return found;
  given.remove_prefix(2);
  for (const option& o : longOptions) {
    if (o.name == nullptr) continue;
    const std::string_view name = o.name;
    if (name == given) return {name};
    if (name.starts_with(given)) found.push_back(name);
  }
  return found;
}

}  // namespace

std::string UsageText(const CommandLineProgram& program,
                      std::span<const CommandLineOption> options) {
  std::ostringstream text;
  text << "usage: " << program.name << ' ' << program.synopsis << '\n';
  if (!program.summary.empty()) text << program.summary << '\n';
  text << '\n';
  for (const auto& option : options)
    OptionLine(text, Label(option.name, option.value), option.help);
  OptionLine(text, Label(kHelpName, {}), "show this help and exit");
  OptionLine(text, Label(kVersionName, {}), "show the version and exit");
  return text.str();
}

int ReportUsageError(const CommandLineProgram& program, std::span<const CommandLineOption> options,
                     std::string_view message, std::ostream& err) {
  err << program.name << ": " << message << '\n' << UsageText(program, options) << std::flush;
  return kUsageExitCode;
}

ParsedCommandLine ParseCommandLine(const CommandLineProgram& program,
                                   std::span<const CommandLineOption> options,
                                   std::span<const std::string_view> args, std::ostream& out,
                                   std::ostream& err) {
  std::vector<std::string> names;
  names.reserve(options.size());
  for (const auto& option : options) names.emplace_back(option.name);
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < options.size(); ++i) {
    longOptions.push_back({names[i].c_str(),
                           options[i].value.empty() ? no_argument : required_argument, nullptr,
                           static_cast<int>(i + 1)});
  }
  longOptions.push_back({"help", no_argument, nullptr, kHelp});
  longOptions.push_back({"version", no_argument, nullptr, kVersion});
  longOptions.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> storage(args.begin(), args.end());
  storage.insert(storage.begin(), std::string(program.name));
  std::vector<char*> argv;
  for (auto& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  ParsedCommandLine parsed;
  const auto fail = [&](const std::string& message) {
    parsed.exitCode = ReportUsageError(program, options, message, err);
    return parsed;
  };
  // getopt_long keeps its place in globals: 0 starts it afresh; it reports nothing itself.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), ":", longOptions.data(), nullptr);
    if (code == -1) break;
    // On a fault getopt_long has stepped past the argument at fault.
    const std::string_view arg = argv[std::max(optind - 1, 1)];
    if (code == kHelp) {
      out << UsageText(program, options) << std::flush;
      parsed.exitCode = 0;
      return parsed;
    }
    if (code == kVersion) {
      out << program.name << ' ' << program.version << '\n' << std::flush;
      parsed.exitCode = 0;
      return parsed;
    }
    if (code == ':') return fail(std::string(GivenName(arg)) + " needs a value");
    if (code == '?') {
      if (!arg.starts_with("--")) return fail("unknown option '-" + std::string(1, optopt) + "'");
      const auto candidates = Candidates(longOptions, GivenName(arg));
      if (candidates.size() == 1)
        return fail("--" + std::string(candidates[0]) + " takes no value");
      if (candidates.size() > 1)
        return fail("ambiguous option '" + std::string(GivenName(arg)) + "'");
      return fail("unknown option '" + std::string(GivenName(arg)) + "'");
    }
    const CommandLineOption& option = options[static_cast<std::size_t>(code - 1)];
    const std::string_view value = optarg != nullptr ? std::string_view(optarg) : "";
    if (!option.take(value)) {
      return fail("bad value '" + std::string(value) + "' for --" + std::string(option.name) +
                  " (" + std::string(option.value) + ")");
    }
  }
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[i]);
  if (parsed.operands.size() > program.maxOperands) {
    return fail("unexpected argument '" + parsed.operands[program.maxOperands] + "'");
  }
  if (parsed.operands.size() < program.minOperands) {
    return fail(std::string(program.synopsis) + " is needed");
  }
  return parsed;
}

}  // namespace velquint
