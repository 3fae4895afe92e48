// The command line of every content tool, parsed one way: options as
// "--name VALUE" or "--name=VALUE", flags as "--name", "--" ends the
// options, "-" alone is an operand. --help (or -h) prints the tool's usage
// to stdout and exits 0; --version prints "<program> <version>" to stdout
// and exits 0; bad usage prints one line and "Try '<program> --help'." to
// stderr and exits 2.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kExitUsage = 2;

struct CommandLineGrammar {
  std::string_view program;  // as messages name it: "wirefolk-scenes", "wirefolk-forge check"
  std::string_view usage;    // the whole text --help prints
  std::initializer_list<std::string_view> valueOptions;  // take a value: "--out"
  std::initializer_list<std::string_view> flagOptions;   // stand alone: "--print-hashes"
};

struct CommandLineOption {
  std::string name;   // "--out"
  std::string value;  // empty for a flag
};

struct CommandLine {
  std::vector<CommandLineOption> options;  // in the order given
  std::vector<std::string> operands;       // everything else, in order
  std::string error;                       // one line, for UsageError

  // The value of the last `name` given, if any.
  std::optional<std::string> last(std::string_view name) const;
  bool has(std::string_view name) const;
};

enum class CommandLineAction { Run, Help, Version, UsageError };

// Splits args (without the program name) by grammar; prints nothing.
CommandLineAction splitCommandLine(const CommandLineGrammar& grammar, std::span<const std::string> args,
                                   CommandLine& out);

// Splits args and handles --help, --version and usage errors as above:
// returns the exit code when the program is done, nothing when it should run.
std::optional<int> parseCommandLine(const CommandLineGrammar& grammar, std::span<const std::string> args,
                                    CommandLine& out);
// The same over main's argv, from argv[first] on.
std::optional<int> parseCommandLine(const CommandLineGrammar& grammar, int argc, char** argv, int first,
                                    CommandLine& out);

// Prints "<program>: <message>" and "Try '<program> --help'." to stderr and
// returns kExitUsage, for the checks a tool makes of its own values.
int reportUsageError(std::string_view program, std::string_view message);
// "<program> <version>" on stdout; returns 0.
int printVersion(std::string_view program);
