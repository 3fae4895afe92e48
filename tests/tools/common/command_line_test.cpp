// The shared command line: how words split into options and operands, and
// which lines stop the program before it runs.
#include "tools/common/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Runs splitCommandLine and parseCommandLine over tables of argument lists, with one small grammar
// shared by the tests. In that grammar --out and --at take a value and --dry takes none. The split
// tests look at the action returned and at the CommandLine filled in. The last test goes one level
// up, to the exit code and the text printed on each output stream.
const CommandLineGrammar kSpec{"tool", "usage: tool [--out FILE] [--dry] IN...\n", {"--out", "--at"}, {"--dry"}};

// One argument list and what the split must make of it. A flag has an empty value, so --dry is
// expected as "--dry=", while "--out=x=y" is cut at its first equals sign and keeps "x=y" as the
// value.
struct SplitCase {
  std::vector<std::string> args;
  CommandLineAction action;
  std::vector<std::string> optionWords;  // name=value per option, in order
  std::vector<std::string> operands;
  const char* error;  // part of the message, for UsageError
};

TEST(CommandLine, SplitsOptionsOperandsAndStops) {
  // Help wins over an earlier --version, and a word after --version still lands in the operands,
  // so the scan does not end at the first stopping option.
  const SplitCase cases[] = {
      {{"a", "--out", "x", "b"}, CommandLineAction::Run, {"--out=x"}, {"a", "b"}, ""},
      {{"--out=x=y", "--dry", "-", "a"}, CommandLineAction::Run, {"--out=x=y", "--dry="}, {"-", "a"}, ""},
      // A value may look like an option; after "--" everything is an operand.
      {{"--out", "--dry", "--", "--at", "-h"}, CommandLineAction::Run, {"--out=--dry"}, {"--at", "-h"}, ""},
      {{"--out", "1", "--out", "2"}, CommandLineAction::Run, {"--out=1", "--out=2"}, {}, ""},
      {{"a", "--help"}, CommandLineAction::Help, {}, {"a"}, ""},
      {{"-h"}, CommandLineAction::Help, {}, {}, ""},
      {{"--version", "a"}, CommandLineAction::Version, {}, {"a"}, ""},
      {{"--version", "--help"}, CommandLineAction::Help, {}, {}, ""},
      {{"a", "--out"}, CommandLineAction::UsageError, {}, {}, "option --out needs a value"},
      {{"--dry=1"}, CommandLineAction::UsageError, {}, {}, "option --dry takes no value"},
      {{"--zoom", "2"}, CommandLineAction::UsageError, {}, {}, "unknown option '--zoom'"},
      {{"--zoom=2"}, CommandLineAction::UsageError, {}, {}, "unknown option '--zoom'"},
      {{"-x"}, CommandLineAction::UsageError, {}, {}, "unknown option '-x'"},
  };
  for (const SplitCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    CommandLine line;
    ASSERT_EQ(splitCommandLine(kSpec, c.args, line), c.action) << line.error;
    // After a usage error only the message counts; the options and operands gathered so far are
    // not compared. For Help and Version they are.
    if (c.action == CommandLineAction::UsageError) {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
      continue;
    }
    std::vector<std::string> optionWords;
    for (const CommandLineOption& o : line.options) optionWords.push_back(o.name + "=" + o.value);
    EXPECT_EQ(optionWords, c.optionWords);
    EXPECT_EQ(line.operands, c.operands);
  }
}

// Both spellings, "--out 1" and "--out=2", feed the same option, so the later one decides
// whichever way it is written.
TEST(CommandLine, LastValueWins) {
  CommandLine line;
  ASSERT_EQ(splitCommandLine(kSpec, std::vector<std::string>{"--out", "1", "--dry", "--out=2"}, line),
            CommandLineAction::Run);
  EXPECT_EQ(line.last("--out"), "2");
  EXPECT_TRUE(line.has("--dry"));
  EXPECT_FALSE(line.has("--at"));
}

// What a program prints and returns for each way of stopping.
TEST(CommandLine, HelpVersionAndErrorsPrintWhereTheyBelong) {
  struct Case {
    std::vector<std::string> args;
    // No value means the program should go on and run; a number is the code to exit with.
    std::optional<int> exit;
    const char* out;  // part of stdout
    const char* err;  // part of stderr
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: tool [--out FILE]", ""},
      {{"--version"}, 0, "tool " WIREFOLK_VERSION "\n", ""},
      {{"--nope"}, kExitUsage, "", "tool: unknown option '--nope'\nTry 'tool --help'.\n"},
      {{"in"}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CommandLine line;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> exit = parseCommandLine(kSpec, c.args, line);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit, c.exit);
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    // Finding an empty string succeeds in any text, so the searches above prove nothing for a
    // stream that should stay silent. That needs its own comparison.
    if (std::string(c.out).empty()) {
      EXPECT_EQ(out, "");
    }
    if (std::string(c.err).empty()) {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
