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

#include "tools/tracer/scene_sizes.h"
#include "tools/tracer/scene_trace.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: wirefolk-forge trace --scene N --out DIR INPUT\n"
    "  Traces INPUT (a folder of PNG/JPEG pictures, sorted by name, or a video\n"
    "  file) into scene N (1..42): crops and scales every picture to the\n"
    "  scene's size, resamples it to the scene's frame count and writes\n"
    "  IDR_SCEN<N>KANTSMART and IDR_SCEN<N>COLOR into DIR (created when\n"
    "  missing); scene 42 also gets IDR_SCEN42FRAME from its last picture.\n";

int usageError(const std::string& message) {
  std::fprintf(stderr, "trace: %s\n%s", message.c_str(), kUsage);
  return kExitUsage;
}

bool parseScene(std::string_view text, uint32_t& scene) {
  const char* end = text.data() + text.size();
  const auto [ptr, code] = std::from_chars(text.data(), end, scene);
  return code == std::errc() && ptr == end && scene >= 1 && scene <= kSceneCount;
}

// "--name value" or "--name=value"; advances i past what it used.
bool optionValue(std::string_view name, int argc, char** argv, int& i, std::string& value,
                 bool& missing) {
  const std::string_view word = argv[i];
  missing = false;
  if (word == name) {
    if (i + 1 >= argc) {
      missing = true;
      return true;
    }
    value = argv[++i];
    return true;
  }
  if (word.size() > name.size() && word.substr(0, name.size()) == name &&
      word[name.size()] == '=') {
    value = std::string(word.substr(name.size() + 1));
    return true;
  }
  return false;
}

}  // namespace

int runTraceCommand(int argc, char** argv) {
  std::string sceneText;
  std::string input;
  std::string output;
  bool haveScene = false;
  bool haveOutput = false;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!optionsEnded && (word == "--help" || word == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    bool missing = false;
    std::string value;
    if (!optionsEnded && optionValue("--scene", argc, argv, i, value, missing)) {
      if (missing) return usageError("--scene needs a scene number");
      sceneText = value;
      haveScene = true;
      continue;
    }
    if (!optionsEnded && optionValue("--out", argc, argv, i, value, missing)) {
      if (missing || value.empty()) return usageError("--out needs a folder");
      output = value;
      haveOutput = true;
      continue;
    }
    if (!optionsEnded && word.size() > 1 && word[0] == '-')
      return usageError("unknown option '" + std::string(word) + "'");
    if (!input.empty()) return usageError("more than one INPUT given ('" + input + "', '" +
                                          std::string(word) + "')");
    if (word.empty()) return usageError("INPUT is empty");
    input = std::string(word);
  }
  if (!haveScene) return usageError("--scene is missing");
  TraceRequest request;
  if (!parseScene(sceneText, request.sceneNumber))
    return usageError("scene must be a number from 1 to " + std::to_string(kSceneCount) +
                      ", not '" + sceneText + "'");
  if (!haveOutput) return usageError("--out is missing");
  if (input.empty()) return usageError("INPUT is missing");
  request.input = input;
  request.outputFolder = output;

  // Our own messages say what went wrong; OpenCV's log lines would only
  // repeat it in its internal terms.
  cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
  std::string error;
  bool ok = false;
  // OpenCV reports some failures (corrupt or huge pictures) by exception;
  // they end here as one message like every other failure.
  try {
    ok = traceScene(request, error);
  } catch (const cv::Exception& e) {
    error = "OpenCV failed: " + e.msg;
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!ok) {
    std::fprintf(stderr, "trace: %s\n", error.c_str());
    return kExitFailure;
  }
  return 0;
}
