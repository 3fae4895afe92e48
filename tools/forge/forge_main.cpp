// wirefolk-forge: the show's content tool. Subcommands come from a small
// table; each returns the process exit code (0 done, 1 failed or invalid
// data, 2 usage error).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/resource.h"
#include "tools/common/atomic_write.h"
#include "tools/common/command_line.h"
#include "tools/common/whole_file.h"
#include "tools/forge/check.h"
#include "tools/forge/contact_sheet.h"
#include "tools/forge/file_info.h"
#include "tools/forge/fixture.h"
#include "tools/tracer/trace_command.h"

namespace {

// Turns a command line into one call of a command function and hands its result back as the exit
// code. main compares the first word with the command table before it parses options, then passes
// on only the words after it. The check and info commands share parseFileList and kindOf, so both
// read a given file as the same kind; fixture and sheet parse with grammars of their own. Failures
// to read, draw or write go to stderr, except that info puts them in its report on stdout.
constexpr int kExitInvalid = 1;
constexpr const char* kProgram = "wirefolk-forge";

constexpr const char* kUsage =
    "usage: wirefolk-forge COMMAND [ARGS...]\n"
    "\n"
    "commands:\n"
    "  check [--kind stream|colours|points|mp3] FILE...\n"
    "      validate data files against their formats; the kind comes from the\n"
    "      file name (...KANTSMART, ...COLOR, ...FRAME, IDR_MUSIC or *.mp3),\n"
    "      otherwise from the content, unless --kind forces it\n"
    "  info [--json] [--kind stream|colours|points|mp3] FILE...\n"
    "      check each file as `check` does and tell its kind, size and figures:\n"
    "      picture size, frames, points and polylines per frame of a stream, the\n"
    "      colours of a colour list, size and points of a point set, rate,\n"
    "      channels and length of an MP3; --json prints one JSON array on stdout\n"
    "  fixture OUTDIR\n"
    "      write the small fixture show (86 files named after their resources)\n"
    "  trace ARGS...\n"
    "      trace pictures or footage into one scene's data files\n"
    "  sheet --out FILE.png [--at SHARE] DIR\n"
    "      draw one frame of every scene of the show-data folder DIR, coloured as\n"
    "      the show colours it, and the finale's points into one PNG; SHARE (0..1,\n"
    "      default 0.5) picks the frame: 0 the first, 1 the last of each scene\n"
    "\n"
    "Exit status: 0 done, 1 failed or invalid data, 2 bad usage.\n";

// The files of `check` and `info` and the kind each is read as.
struct KindedFiles {
  // Empty when no --kind was given; the kind is then worked out for each file separately.
  std::optional<DataKind> forced;
  std::vector<std::string> files;
};

// Parses "[--kind K] FILE..." plus `flags`; returns the exit code when done.
std::optional<int> parseFileList(const char* program, std::initializer_list<std::string_view> flags,
                                 int argc, char** argv, CommandLine& line, KindedFiles& out) {
  const CommandLineGrammar grammar{program, kUsage, {"--kind"}, flags};
  // A value here ends the command with that exit code; nullopt at the end of this function means
  // carry on. The parsed flags stay in `line`, where the caller can still ask for them.
  if (const std::optional<int> done = parseCommandLine(grammar, argc, argv, 0, line)) return done;
  if (const std::optional<std::string> kind = line.last("--kind")) {
    out.forced = parseDataKind(*kind);
    // Without this test an unknown kind would leave `forced` empty and look as if --kind had not
    // been given.
    if (!out.forced) return reportUsageError(program, "--kind needs stream, colours, points or mp3");
  }
  if (line.operands.empty()) return reportUsageError(program, "no FILE given");
  out.files = line.operands;
  return std::nullopt;
}

DataKind kindOf(const KindedFiles& list, const std::string& file, std::span<const uint8_t> bytes) {
  // A forced kind skips both guesses. Otherwise the name wins over the content, but value_or
  // evaluates its argument first, so dataKindFromContent runs even when the name decides and has
  // to cope with whatever bytes the file holds, none included.
  return list.forced ? *list.forced : dataKindFromName(file).value_or(dataKindFromContent(bytes));
}

int runCheckCommand(int argc, char** argv) {
  CommandLine line;
  KindedFiles list;
  if (const std::optional<int> done = parseFileList("wirefolk-forge check", {}, argc, argv, line, list))
    return *done;
  // Counts unreadable and invalid files alike, and the loop goes on after each so that one run
  // reports them all. With three files, one unreadable and one broken, two lines go to stderr,
  // nothing to stdout, and the exit code is 1.
  int invalid = 0;
  for (const std::string& file : list.files) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(file, bytes, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ++invalid;
      continue;
    }
    const DataKind kind = kindOf(list, file, bytes);
    const CheckResult result = checkData(kind, bytes);
    if (!result.ok) {
      // The cast makes the offset match %llu, and the std::string supplies the terminated text
      // that %s needs; the temporary lives until fprintf returns.
      std::fprintf(stderr, "%s: offset %llu: %s (checked as %s)\n", file.c_str(),
                   static_cast<unsigned long long>(result.offset), result.rule.c_str(),
                   std::string(dataKindName(kind)).c_str());
      ++invalid;
    }
  }
  if (invalid != 0) return kExitInvalid;
  std::printf("wirefolk-forge check: %zu file%s valid\n", list.files.size(), list.files.size() == 1 ? "" : "s");
  return 0;
}

int runInfoCommand(int argc, char** argv) {
  CommandLine line;
  KindedFiles list;
  if (const std::optional<int> done = parseFileList("wirefolk-forge info", {"--json"}, argc, argv, line, list))
    return *done;
  std::vector<FileInfo> infos;
  bool allValid = true;
  for (const std::string& file : list.files) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(file, bytes, error)) {
      // An unreadable file still gets its entry, so the report keeps one per argument, in the
      // order given.
      infos.push_back(unreadableFile(file, error));
    } else {
      infos.push_back(describeFile(file, bytes, kindOf(list, file, bytes)));
    }
    // The exit code rests on check.ok alone, for unreadable files too; `readable` is not consulted
    // here.
    allValid = allValid && infos.back().check.ok;
  }
  const std::string out = line.has("--json") ? fileInfoJson(infos) : fileInfoText(infos);
  // Written by length and without a format string, so a percent sign in a path comes out as it is.
  // The report is printed before the exit code is chosen, hence also when files are invalid.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return allValid ? 0 : kExitInvalid;
}

int runFixtureCommand(int argc, char** argv) {
  constexpr const char* program = "wirefolk-forge fixture";
  CommandLine line;
  const CommandLineGrammar grammar{program, kUsage, {}, {}};
  if (const std::optional<int> done = parseCommandLine(grammar, argc, argv, 0, line)) return *done;
  if (line.operands.size() != 1) return reportUsageError(program, "exactly one OUTDIR expected");
  std::string error;
  // Stops at the first file that fails; those written before it stay in OUTDIR.
  if (!writeFixtureShow(line.operands[0], error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return kExitInvalid;
  }
  std::printf("%s: wrote the fixture show to %s\n", program, line.operands[0].c_str());
  return 0;
}

// A share is a plain decimal number from 0 to 1, nothing after it.
bool parseShare(const std::string& text, double& share) {
  // For empty text strtod converts nothing and leaves `end` on the terminator, which would pass
  // the test below as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an older value would be taken for
  // a failure.
  errno = 0;
  share = std::strtod(text.c_str(), &end);
  // The *end test refuses trailing text such as "0.5x". `share` is already overwritten when this
  // returns false, so callers must not use it then.
  return errno == 0 && *end == '\0' && std::isfinite(share) && share >= 0.0 && share <= 1.0;
}

int runSheetCommand(int argc, char** argv) {
  constexpr const char* program = "wirefolk-forge sheet";
  CommandLine line;
  const CommandLineGrammar grammar{program, kUsage, {"--out", "--at"}, {}};
  if (const std::optional<int> done = parseCommandLine(grammar, argc, argv, 0, line)) return *done;
  // Stays in force when --at is absent, since parseShare is then not called.
  double share = 0.5;
  if (const std::optional<std::string> at = line.last("--at"); at && !parseShare(*at, share))
    return reportUsageError(program, "--at needs a number from 0 to 1");
  const std::optional<std::string> output = line.last("--out");
  if (!output) return reportUsageError(program, "--out is missing");
  if (output->empty()) return reportUsageError(program, "--out needs a FILE");
  if (line.operands.empty()) return reportUsageError(program, "DIR is missing");
  if (line.operands.size() > 1) return reportUsageError(program, "exactly one DIR expected");

  std::vector<uint8_t> png;
  std::string error;
  // The file is written only once the drawing has succeeded, so a failed drawing leaves an
  // existing output untouched. Both steps report through the same `error`.
  if (!renderContactSheet(line.operands[0], share, png, error) || !writeFileAtomically(*output, png, error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return kExitInvalid;
  }
  std::printf("%s: wrote %s\n", program, output->c_str());
  return 0;
}

// A new command needs a function of this signature and a row in the table below; kUsage is
// separate text and has to be extended by hand.
struct Command {
  std::string_view name;
  int (*run)(int argc, char** argv);  // the words after the command's name
};

constexpr Command kCommands[] = {
    {"check", runCheckCommand},
    {"info", runInfoCommand},
    {"fixture", runFixtureCommand},
    {"trace", runTraceCommand},
    {"sheet", runSheetCommand},
};

}  // namespace

// The forge embeds no show. The show's palette code it shares for the
// sheet can also load colour lists by name; here every name is missing.
const EmbeddedResource kEmbeddedResources[] = {{"", nullptr, 0}};
// Zero although the array has one entry: C++ allows no empty array, so the entry is a placeholder
// that the count leaves out.
const size_t kEmbeddedResourceCount = 0;

int main(int argc, char** argv) {
  if (argc < 2) return reportUsageError(kProgram, "no COMMAND given");
  const std::string_view name = argv[1];
  // For `wirefolk-forge sheet --out a.png show` argc is 5, and the command gets 3 words with --out
  // at index 0. That is why the commands parse from index 0, while the call below starts at 1 to
  // skip the program name.
  for (const Command& command : kCommands)
    if (command.name == name) return command.run(argc - 2, argv + 2);
  // Before a command only --help and --version mean anything.
  CommandLine line;
  const CommandLineGrammar grammar{kProgram, kUsage, {}, {}};
  // The count of 2 limits parsing to the first word; whatever follows an unknown command is not
  // looked at.
  if (const std::optional<int> done = parseCommandLine(grammar, 2, argv, 1, line)) return *done;
  return reportUsageError(kProgram, "unknown command '" + std::string(name) + "'");
}
