// wirefolk-synth: renders the soundtrack score, masters it and writes the
// MP3 (and, on request, the mastered mix as a float WAV for listening or
// inspection). Prints each stage and the measured figures; exits non-zero
// with a message when anything fails, leaving no partial output behind.
#include <chrono>
#include <cstdio>
#include <string>

#include "tools/common/atomic_write.h"
#include "tools/common/command_line.h"
#include "tools/common/whole_file.h"
#include "tools/synth/audio_files.h"
#include "tools/synth/dsp.h"
#include "tools/synth/mastering.h"
#include "tools/synth/score.h"
#include "tools/synth/song_render.h"

#ifndef WIREFOLK_SYNTH_SCORE
// Must stay a string literal when the build overrides it, because kUsage joins it to its
// neighbours at compile time. The default is a relative path, so it is looked up from the working
// directory.
#define WIREFOLK_SYNTH_SCORE "score.txt"
#endif

namespace {

constexpr const char* kProgram = "wirefolk-synth";
constexpr const char* kUsage =
    "usage: wirefolk-synth OUT.mp3 [--wav OUT.wav] [--score SCORE.txt]\n"
    "Renders the soundtrack score (default " WIREFOLK_SYNTH_SCORE "), masters it to -14 LUFS with\n"
    "true peaks at or below -1 dBTP and encodes it as 48 kHz CBR 192 kbit/s MP3.\n"
    "Exit status: 0 done, 1 failed, 2 bad usage.\n";

// Uses the steady clock, so an adjustment of the system time during a render cannot distort the
// figure.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns the exit status for a failure, so that main can report and leave in one statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "wirefolk-synth: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  const CommandLineGrammar grammar{kProgram, kUsage, {"--wav", "--score"}, {}};
  // A value here is the exit status of a run that ends with the command line; an empty optional
  // means carry on.
  if (const std::optional<int> done = parseCommandLine(grammar, argc, argv, 1, line)) return *done;
  if (line.operands.size() != 1) return reportUsageError(kProgram, line.operands.empty() ? "no OUT.mp3 given" : "more than one OUT.mp3 given");
  const std::string mp3Path = line.operands[0];
  // An empty path stands for no WAV from here on, so --wav with an empty argument acts as if it
  // were not given.
  const std::string wavPath = line.last("--wav").value_or("");
  const std::string scorePath = line.last("--score").value_or(WIREFOLK_SYNTH_SCORE);

  std::vector<uint8_t> scoreBytes;
  std::string readError;
  if (!readWholeFile(scorePath, scoreBytes, readError)) return fail(readError);
  const std::string text(scoreBytes.begin(), scoreBytes.end());
  synth::Score score;
  std::string error;
  if (!synth::parseScore(text, scorePath, score, error)) return fail(error);

  // 72000 samples at 48 kHz come out as 1.50 s.
  const double seconds = static_cast<double>(score.lengthSamples) / synth::kSampleRate;
  std::printf("[1/4] rendering %zu events, %.2f s of audio...\n", score.events.size(), seconds);
  // Piped output is usually buffered in full; without the flush the stage line would appear only
  // after the slow work it announces.
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  synth::StereoBuffer mix;
  synth::renderSong(score, mix);
  const double renderTime = secondsSince(start);
  std::printf("      rendered in %.3f s (%.0fx real time)\n", renderTime, seconds / renderTime);

  std::printf("[2/4] mastering...\n");
  std::fflush(stdout);
  synth::MasterReport report;
  const synth::MasterTargets targets;
  const bool mastered = synth::masterSoundtrack(mix, targets, report, error);
  // Printed before the result is checked, so a failed mastering still shows its figures.
  std::printf("      loudness %.2f LUFS, true peak %.2f dBTP, sample peak %.4f, DC %.6f / %.6f, "
              "limiter %.2f dB\n",
              report.loudness, report.truePeak, static_cast<double>(report.samplePeak), report.meanLeft,
              report.meanRight, report.limiterGainDb);
  if (!mastered) return fail("mastering failed: " + error);

  std::printf("[3/4] encoding MP3...\n");
  std::fflush(stdout);
  // The MP3 stays in memory until the decode check has passed; no output file has been touched up
  // to then.
  std::vector<uint8_t> mp3;
  if (!synth::encodeMp3(mix, synth::Mp3Settings{}, mp3, error)) return fail(error);
  // Decode it again: a file that does not play back sample-exact is not done.
  synth::StereoBuffer decoded;
  long rate = 0;
  if (!synth::decodeMp3(mp3, decoded, rate, error)) return fail("the encoded MP3 does not decode: " + error);
  // Compares rate and length only: MP3 is lossy, so the sample values differ anyway.
  if (rate != synth::kSampleRate || decoded.frames() != mix.frames())
    return fail("the encoded MP3 decodes to " + std::to_string(decoded.frames()) + " samples at " +
                std::to_string(rate) + " Hz, expected " + std::to_string(mix.frames()) + " at 48000 Hz");

  std::printf("[4/4] writing %s (%zu bytes)%s\n", mp3Path.c_str(), mp3.size(),
              wavPath.empty() ? "" : " and the WAV");
  // The WAV goes first: if it fails, main returns before replacing an MP3 from an earlier run.
  if (!wavPath.empty()) {
    const std::vector<uint8_t> wav = synth::encodeWavFloat(mix);
    // An empty result is the encoder's only failure signal, hence the message written here. WAV
    // sizes are 32-bit: at 8 bytes per stereo frame, 4 GiB is about 3.1 hours.
    if (wav.empty()) return fail("the mix is too long for a WAV file");
    if (!writeFileAtomically(wavPath, wav, error)) return fail(error);
  }
  if (!writeFileAtomically(mp3Path, mp3, error)) return fail(error);
  return 0;
}
