// Command-line parsing of the capture program. Numbers must be whole
// tokens (no trailing text), finite and in range; every error is one line
// that names the option.
#include "tools/capture/capture_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "tools/common/command_line.h"

namespace {

bool parseSeconds(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // reject a good number.
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  // Each test stops something different: errno an overflow such as 1e999, the end pointer trailing
  // text as in 5s, and isfinite the words inf and nan, which strtod accepts.
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  if (parsed < 0.0) return false;
  value = parsed;
  return true;
}

// Unsigned decimal integer in [low, high]; no sign, no spaces.
bool parseUnsigned(const std::string& text, uint64_t low, uint64_t high, uint64_t& value) {
  // UINT64_MAX has 20 digits, so longer text is refused at once, even if it is padded with leading
  // zeros.
  if (text.empty() || text.size() > 20) return false;
  uint64_t parsed = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so the sum cannot wrap. With 1844674407370955161 read so far, a
    // next digit of 5 gives exactly UINT64_MAX and passes; for 6 the limit drops to
    // 1844674407370955160 and the text is refused.
    if (parsed > (UINT64_MAX - digit) / 10) return false;
    parsed = parsed * 10 + digit;
  }
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// Starts from a fresh result, so ok stays false and options parsed before the error are not
// returned.
ParsedOptions fail(std::string message) {
  ParsedOptions result;
  result.error = std::move(message);
  return result;
}

}  // namespace

bool outputIsMp4(const std::string& out) {
  // Keeps the substr below from starting before the text. A name that is just .mp4 passes, while
  // clip.mp4/ does not match because of its slash.
  if (out.size() < 4) return false;
  std::string tail = out.substr(out.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == ".mp4";
}

void outputSize(CaptureSize size, int& width, int& height) {
  switch (size) {
    case CaptureSize::Hd720:
      width = 1280;
      height = 720;
      return;
    case CaptureSize::Hd1080:
      width = 1920;
      height = 1080;
      return;
    case CaptureSize::Native:
      // Native shares the assignment after the switch, so both values are set on every path.
      break;
  }
  width = 1024;
  height = 600;
}

std::string captureUsage(const char* programName) {
  // The limits and defaults in this text are typed by hand; they must be changed together with
  // kMaxCaptureFps, the defaults in CaptureOptions and the sizes in outputSize.
  std::string usage = "Usage: ";
  usage += programName;
  usage +=
      " [--from SECONDS] [--to SECONDS] [--fps N] [--size native|720p|1080p]"
      " [--seed N] OUT\n"
      "Renders the show offline, without a display or a sound device.\n"
      "  OUT ending in .mp4   H.264 video with AAC sound, made by ffmpeg\n"
      "  any other OUT        a new folder of frame_NNNNNN.png plus audio.wav\n"
      "  --from SECONDS       music time of the first frame (default 0)\n"
      "  --to SECONDS         stop before this music time (default: the show's end)\n"
      "  --fps N              frames per second of music, 1..240 (default 60)\n"
      "  --size S             native (1024x600), 720p or 1080p: the show drawn\n"
      "                       at that size, letterboxed (default native)\n"
      "  --seed N             seed of the jitter, 0..4294967295 (default 1); the\n"
      "                       show started at calendar second N draws the same\n"
      "  --help               this text\n"
      "  --version            the program's version\n"
      "Frame k shows music time k / fps. Exit status: 0 done, 1 failed, 2 bad usage.\n";
  return usage;
}

ParsedOptions parseCaptureOptions(const std::vector<std::string>& args) {
  ParsedOptions result;
  // A reference into result, so filling options fills what is returned.
  CaptureOptions& options = result.options;
  CommandLine line;
  const CommandLineGrammar grammar{"wirefolk-capture", "", {"--from", "--to", "--fps", "--size", "--seed"}, {}};
  switch (splitCommandLine(grammar, args, line)) {
    case CommandLineAction::UsageError: return fail(line.error);
    case CommandLineAction::Help: options.help = true; break;
    case CommandLineAction::Version: options.version = true; break;
    case CommandLineAction::Run: break;
  }
  // Returns before the output is checked, so --help and --version work without OUT.
  if (options.help || options.version) {
    result.ok = true;
    return result;
  }
  for (const CommandLineOption& option : line.options) {
    const std::string& name = option.name;
    const std::string& value = option.value;
    if (name == "--from" || name == "--to") {
      double seconds = 0.0;
      if (!parseSeconds(value, seconds))
        return fail("option " + name + ": '" + value + "' is not a time in seconds (0 or more)");
      if (name == "--from") {
        options.fromSeconds = seconds;
      } else {
        options.toSeconds = seconds;
        // toSeconds is 0 by default, so this flag is what tells a given --to 0 from no --to at
        // all.
        options.hasTo = true;
      }
    } else if (name == "--fps") {
      uint64_t fps = 0;
      if (!parseUnsigned(value, 1, kMaxCaptureFps, fps))
        return fail("option --fps: '" + value + "' is not a whole number from 1 to 240");
      // The range check has already limited the value to kMaxCaptureFps, so the cast loses
      // nothing.
      options.fps = static_cast<uint32_t>(fps);
    } else if (name == "--seed") {
      uint64_t seed = 0;
      if (!parseUnsigned(value, 0, UINT32_MAX, seed))
        return fail("option --seed: '" + value + "' is not a whole number from 0 to 4294967295");
      options.seed = static_cast<uint32_t>(seed);
    } else if (value == "native") {
      // The name is not tested from here on, because --size is the only one left in the grammar. A
      // new option needs its own branch above, or its value would be read as a size.
      options.size = CaptureSize::Native;
    } else if (value == "720p") {
      options.size = CaptureSize::Hd720;
    } else if (value == "1080p") {
      options.size = CaptureSize::Hd1080;
    } else {
      return fail("option --size: '" + value + "' is not one of native, 720p, 1080p");
    }
  }
  if (line.operands.size() > 1)
    return fail("more than one output given: '" + line.operands[0] + "' and '" + line.operands[1] + "'");
  const bool haveOut = !line.operands.empty();
  if (haveOut) options.out = line.operands[0];
  if (!haveOut) return fail("no output given (a .mp4 file or a folder for PNG frames)");
  // Equal times are refused too: frames lie strictly before --to, so the range would be empty.
  // With the default start of 0, --to 0 fails here.
  if (options.hasTo && !(options.fromSeconds < options.toSeconds))
    return fail("--from must be earlier than --to");
  result.ok = true;
  return result;
}
