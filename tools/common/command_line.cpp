// One splitter of argument lists for all the tools, and the uniform
// handling of --help, --version and usage errors around it.
#include "tools/common/command_line.h"

#include <algorithm>
#include <cstdio>

#ifndef WIREFOLK_VERSION
#error "WIREFOLK_VERSION must come from the build (the project's version)"
#endif

namespace {

// Sorts a tool's arguments into options and operands by its grammar, then answers help, version
// and usage errors on the tool's behalf. The argv overload of parseCommandLine copies the words
// and hands them to the span overload, which calls splitCommandLine and turns its action into
// output and an exit code. An empty result tells the caller to go on.
bool listed(std::initializer_list<std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

CommandLineAction refuse(CommandLine& out, std::string message) {
  out.error = std::move(message);
  return CommandLineAction::UsageError;
}

}  // namespace

// Searches from the back, so a repeated option takes its latest value: "--out a --out b" gives b.
std::optional<std::string> CommandLine::last(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->name == name) return it->value;
  return std::nullopt;
}

// A given flag counts although its value is empty, because last then returns an empty string and
// not nullopt.
bool CommandLine::has(std::string_view name) const { return last(name).has_value(); }

CommandLineAction splitCommandLine(const CommandLineGrammar& grammar, std::span<const std::string> args,
                                   CommandLine& out) {
  out = CommandLine{};
  bool optionsEnded = false;
  bool help = false;
  bool version = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // The size test makes "-" and an empty word operands.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      out.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Only noted here, so a bad option later in the list still ends in a usage error.
    if (word == "--help" || word == "-h") {
      help = true;
      continue;
    }
    if (word == "--version") {
      version = true;
      continue;
    }
    // Only the first '=' splits, so "--out=a=b" has the value "a=b"; without one, substr takes the
    // whole word.
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    if (listed(grammar.flagOptions, name)) {
      if (equals != std::string::npos) return refuse(out, "option " + name + " takes no value");
      out.options.push_back({name, {}});
    } else if (listed(grammar.valueOptions, name)) {
      if (equals != std::string::npos) {
        out.options.push_back({name, word.substr(equals + 1)});
      } else if (i + 1 < args.size()) {
        // The next word is taken as it stands, even "--" or "--help", and the loop skips it.
        out.options.push_back({name, args[++i]});
      } else {
        return refuse(out, "option " + name + " needs a value");
      }
    } else {
      return refuse(out, "unknown option '" + name + "'");
    }
  }
  // Help and version need nothing else: a tool checks its operands only
  // when it runs.
  if (help) return CommandLineAction::Help;
  if (version) return CommandLineAction::Version;
  return CommandLineAction::Run;
}

std::optional<int> parseCommandLine(const CommandLineGrammar& grammar, std::span<const std::string> args,
                                    CommandLine& out) {
  switch (splitCommandLine(grammar, args, out)) {
    case CommandLineAction::Run: return std::nullopt;
    case CommandLineAction::Help:
      std::fwrite(grammar.usage.data(), 1, grammar.usage.size(), stdout);
      return 0;
    case CommandLineAction::Version: return printVersion(grammar.program);
    case CommandLineAction::UsageError: return reportUsageError(grammar.program, out.error);
  }
  return kExitUsage;
}

std::optional<int> parseCommandLine(const CommandLineGrammar& grammar, int argc, char** argv, int first,
                                    CommandLine& out) {
  // Limiting first to argc keeps the range valid: argc 1 with first 2 gives an empty list.
  const std::vector<std::string> args(argv + std::min(first, argc), argv + argc);
  return parseCommandLine(grammar, args, out);
}

int reportUsageError(std::string_view program, std::string_view message) {
  const std::string name(program);
  // A string_view need not end in a zero byte, hence the explicit length for the message and the
  // copied name.
  std::fprintf(stderr, "%s: %.*s\nTry '%s --help'.\n", name.c_str(), static_cast<int>(message.size()),
               message.data(), name.c_str());
  return kExitUsage;
}

int printVersion(std::string_view program) {
  std::printf("%.*s %s\n", static_cast<int>(program.size()), program.data(), WIREFOLK_VERSION);
  return 0;
}
