// wirefolk-capture: renders the show to an MP4 video or to PNG frames with
// a WAV, offline and deterministically.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/capture/capture_options.h"
#include "tools/common/command_line.h"
#include "tools/capture/capture_session.h"

namespace {

void onInterrupt(int /*signal*/) { captureInterrupted = 1; }

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kProgram = "wirefolk-capture";
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedOptions parsed = parseCaptureOptions(args);
  if (!parsed.ok) return reportUsageError(kProgram, parsed.error);
  if (parsed.options.help) {
    std::fputs(captureUsage(kProgram).c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) return printVersion(kProgram);
  // Write errors (a closed pipe, a file size limit) come back as values.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGTERM, onInterrupt);
  return runCapture(parsed.options);
}
