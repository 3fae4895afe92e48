// wirefolk-forge: the show's content tool. Subcommands come from a small
// table; each returns the process exit code (0 done, 1 failed or invalid
// data, 2 usage error).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "data/resource.h"
#include "tools/forge/check.h"
#include "tools/forge/contact_sheet.h"
#include "tools/forge/fixture.h"
#include "tools/forge/show_files.h"

#ifdef WIREFOLK_HAVE_TRACER
#include "tools/tracer/trace_command.h"
#endif

namespace {

constexpr int kExitInvalid = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: wirefolk-forge COMMAND [ARGS...]\n"
    "\n"
    "commands:\n"
    "  check [--kind stream|colours|points|mp3] FILE...\n"
    "      validate data files against their formats; the kind comes from the\n"
    "      file name (...KANTSMART, ...COLOR, ...FRAME, IDR_MUSIC or *.mp3),\n"
    "      otherwise from the content, unless --kind forces it\n"
    "  fixture OUTDIR\n"
    "      write the small fixture show (86 files named after their resources)\n"
    "  trace ARGS...\n"
    "      trace pictures or footage into one scene's data files\n"
    "  sheet --out FILE.png [--at SHARE] DIR\n"
    "      draw one frame of every scene of the show-data folder DIR, coloured as\n"
    "      the show colours it, and the finale's points into one PNG; SHARE (0..1,\n"
    "      default 0.5) picks the frame: 0 the first, 1 the last of each scene\n";

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "read error";
    return false;
  }
  return true;
}

int runCheckCommand(int argc, char** argv) {
  std::optional<DataKind> forced;
  std::vector<const char*> files;
  for (int i = 0; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--kind") {
      if (i + 1 >= argc || !(forced = parseDataKind(argv[i + 1]))) {
        std::fprintf(stderr, "wirefolk-forge check: --kind needs stream, colours, points or mp3\n%s", kUsage);
        return kExitUsage;
      }
      ++i;
    } else if (word.size() > 1 && word[0] == '-') {
      std::fprintf(stderr, "wirefolk-forge check: unknown option %s\n%s", argv[i], kUsage);
      return kExitUsage;
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "wirefolk-forge check: no FILE given\n%s", kUsage);
    return kExitUsage;
  }
  int invalid = 0;
  for (const char* file : files) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(file, bytes, error)) {
      std::fprintf(stderr, "%s: cannot read: %s\n", file, error.c_str());
      ++invalid;
      continue;
    }
    const DataKind kind = forced ? *forced : dataKindFromName(file).value_or(dataKindFromContent(bytes));
    const CheckResult result = checkData(kind, bytes);
    if (!result.ok) {
      std::fprintf(stderr, "%s: offset %llu: %s (checked as %s)\n", file,
                   static_cast<unsigned long long>(result.offset), result.rule.c_str(),
                   std::string(dataKindName(kind)).c_str());
      ++invalid;
    }
  }
  if (invalid != 0) return kExitInvalid;
  std::printf("wirefolk-forge check: %zu file%s valid\n", files.size(), files.size() == 1 ? "" : "s");
  return 0;
}

int runFixtureCommand(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "wirefolk-forge fixture: exactly one OUTDIR expected\n%s", kUsage);
    return kExitUsage;
  }
  std::string error;
  if (!writeFixtureShow(argv[0], error)) {
    std::fprintf(stderr, "wirefolk-forge fixture: %s\n", error.c_str());
    return kExitInvalid;
  }
  std::printf("wirefolk-forge fixture: wrote the fixture show to %s\n", argv[0]);
  return 0;
}

int runTrace(int argc, char** argv) {
#ifdef WIREFOLK_HAVE_TRACER
  return runTraceCommand(argc, argv);
#else
  (void)argc;
  (void)argv;
  std::fprintf(stderr, "wirefolk-forge trace: not built\n");
  return kExitInvalid;
#endif
}

// A share is a plain decimal number from 0 to 1, nothing after it.
bool parseShare(const char* text, double& share) {
  if (*text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  share = std::strtod(text, &end);
  return errno == 0 && *end == '\0' && std::isfinite(share) && share >= 0.0 && share <= 1.0;
}

int runSheetCommand(int argc, char** argv) {
  const char* output = nullptr;
  const char* folder = nullptr;
  double share = 0.5;
  auto usageError = [](const std::string& what) {
    std::fprintf(stderr, "wirefolk-forge sheet: %s\n%s", what.c_str(), kUsage);
    return kExitUsage;
  };
  for (int i = 0; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--out") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return usageError("--out needs a FILE");
      output = argv[++i];
    } else if (word == "--at") {
      if (i + 1 >= argc || !parseShare(argv[i + 1], share))
        return usageError("--at needs a number from 0 to 1");
      ++i;
    } else if (word.size() > 1 && word[0] == '-') {
      return usageError("unknown option " + std::string(word));
    } else if (folder != nullptr) {
      return usageError("exactly one DIR expected");
    } else {
      folder = argv[i];
    }
  }
  if (output == nullptr) return usageError("--out is missing");
  if (folder == nullptr) return usageError("DIR is missing");

  std::vector<uint8_t> png;
  std::string error;
  if (!renderContactSheet(folder, share, png, error) || !writeFileAtomically(output, png, error)) {
    std::fprintf(stderr, "wirefolk-forge sheet: %s\n", error.c_str());
    return kExitInvalid;
  }
  std::printf("wirefolk-forge sheet: wrote %s\n", output);
  return 0;
}

struct Command {
  std::string_view name;
  int (*run)(int argc, char** argv);  // the words after the command's name
};

constexpr Command kCommands[] = {
    {"check", runCheckCommand},
    {"fixture", runFixtureCommand},
    {"trace", runTrace},
    {"sheet", runSheetCommand},
};

}  // namespace

// The forge embeds no show. The show's palette code it shares for the
// sheet can also load colour lists by name; here every name is missing.
const EmbeddedResource kEmbeddedResources[] = {{"", nullptr, 0}};
const size_t kEmbeddedResourceCount = 0;

int main(int argc, char** argv) {
  if (argc >= 2) {
    const std::string_view name = argv[1];
    for (const Command& command : kCommands)
      if (command.name == name) return command.run(argc - 2, argv + 2);
    if (name == "--help" || name == "-h") {
      std::fputs(kUsage, stdout);
      return kExitUsage;
    }
    std::fprintf(stderr, "wirefolk-forge: unknown command '%s'\n", argv[1]);
  }
  std::fputs(kUsage, stderr);
  return kExitUsage;
}
