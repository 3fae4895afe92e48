// `wirefolk-forge trace --scene N --out DIR INPUT`: argument handling and
// the one-line error reports around traceScene.
#include "tools/tracer/trace_command.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>

#include "tools/common/command_line.h"
#include "tools/tracer/scene_sizes.h"
#include "tools/tracer/scene_trace.h"

namespace {

// Turns the words after the command name into a TraceRequest, runs traceScene and maps the outcome
// to an exit code. Arguments are checked before any picture is opened, and a bad one leaves
// through usageError with the code that reportUsageError gives. A run that fails later, by return
// value or by exception, prints one line on stderr and returns the code below.
constexpr int kExitFailure = 1;
constexpr const char* kProgram = "wirefolk-forge trace";

constexpr const char* kUsage =
    "usage: wirefolk-forge trace --scene N --out DIR INPUT\n"
    "  Traces INPUT (a folder of PNG/JPEG pictures, sorted by name, or a video\n"
    "  file) into scene N (1..42): crops and scales every picture to the\n"
    "  scene's size, resamples it to the scene's frame count and writes\n"
    "  IDR_SCEN<N>KANTSMART and IDR_SCEN<N>COLOR into DIR (created when\n"
    "  missing); scene 42 also gets IDR_SCEN42FRAME from its last picture.\n";

int usageError(const std::string& message) { return reportUsageError(kProgram, message); }

// from_chars skips no spaces and takes no sign, and the end check refuses trailing text: "7" and
// "07" give 7, while "7x", "+7" and "" fail. A number too large for uint32_t fails through the
// code. A number outside the range, such as 0, is still stored in scene, so use it only after
// true.
bool parseScene(std::string_view text, uint32_t& scene) {
  const char* end = text.data() + text.size();
  const auto [ptr, code] = std::from_chars(text.data(), end, scene);
  return code == std::errc() && ptr == end && scene >= 1 && scene <= kSceneCount;
}

}  // namespace

int runTraceCommand(int argc, char** argv) {
  CommandLine line;
  const CommandLineGrammar grammar{kProgram, kUsage, {"--scene", "--out"}, {}};
  // A value here means the command is already finished, and it is the exit code to return.
  if (const std::optional<int> done = parseCommandLine(grammar, argc, argv, 0, line)) return *done;
  const std::optional<std::string> sceneText = line.last("--scene");
  const std::optional<std::string> output = line.last("--out");
  if (line.operands.size() > 1)
    return usageError("more than one INPUT given ('" + line.operands[0] + "', '" + line.operands[1] + "')");
  const std::string input = line.operands.empty() ? std::string() : line.operands[0];
  // From here on an empty input stands for a missing one, so an INPUT given as "" has to be told
  // apart first.
  if (!line.operands.empty() && input.empty()) return usageError("INPUT is empty");
  if (output && output->empty()) return usageError("--out needs a folder");
  if (!sceneText) return usageError("--scene is missing");
  TraceRequest request;
  if (!parseScene(*sceneText, request.sceneNumber))
    return usageError("scene must be a number from 1 to " + std::to_string(kSceneCount) +
                      ", not '" + *sceneText + "'");
  // Has to come before output is dereferenced below. With no arguments at all, --scene is reported
  // first, then --out, then INPUT, one per run.
  if (!output) return usageError("--out is missing");
  if (input.empty()) return usageError("INPUT is missing");
  request.input = input;
  request.outputFolder = *output;

  // Our own messages say what went wrong; OpenCV's log lines would only
  // repeat it in its internal terms.
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
  std::string error;
  // Stays false when traceScene throws, because the assignment never happens, so both handlers
  // only need to set the message.
  bool ok = false;
  // OpenCV reports some failures (corrupt or huge pictures) by exception;
  // they end here as one message like every other failure.
  try {
    ok = traceScene(request, error);
  } catch (const cv::Exception& e) {
    // cv::Exception derives from std::exception, so its handler has to stand first or the general
    // one would take it and drop the prefix.
    error = "OpenCV failed: " + e.msg;
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kExitFailure;
  }
  return 0;
}
