// How well the music position keeps time: plays an MP3 for 10 s, reading the
// position every millisecond, and prints the largest step between reads,
// the drift against the monotonic clock and the error of positions read back
// after random seeks. First through the silent output; with --disk also
// through SDL's disk writer at real-time pace (a callback-driven output, so
// the interpolation between callbacks is what is measured).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/audio.h"
#include "tests/platform/mp3_fixture.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr double kPlaySeconds = 10.0;
constexpr int kSeeks = 100;
using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Figures {
  double largestStepMs = 0;
  double largestJumpMs = 0;    // largest step beyond the time between the two reads
  double driftMs = 0;          // largest |position - elapsed|, less the first read's offset
  uint64_t seekErrorFrames = 0;
  int reads = 0;
};

bool measure(const char* output, const Mp3Fixture& fixture, Figures& figures) {
  if (!audioInit(kRate)) return false;
  const AudioStream stream = audioStreamFromMemory(fixture.bytes.data(), fixture.bytes.size());
  if (stream == 0) {
    audioFree();
    return false;
  }
  std::printf("%s: output %s\n", output, audioSilentOutput() ? "silent" : "device");
  audioPlay(stream, false);
  // Let the output settle (a device's queue fills first), then measure.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto start = Clock::now();
  const double startPosition = audioBytesToSeconds(stream, audioPositionBytes(stream));
  double previous = startPosition;
  double previousElapsed = 0;
  double offset = 0;
  bool first = true;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto before = Clock::now();
    const double position = audioBytesToSeconds(stream, audioPositionBytes(stream));
    const auto after = Clock::now();
    const double elapsed = secondsBetween(start, before) / 2 + secondsBetween(start, after) / 2;
    const double drift = (position - startPosition) - elapsed;
    if (first) offset = drift;
    first = false;
    figures.largestStepMs = std::max(figures.largestStepMs, (position - previous) * 1000);
    figures.largestJumpMs =
        std::max(figures.largestJumpMs, ((position - previous) - (elapsed - previousElapsed)) * 1000);
    previousElapsed = elapsed;
    figures.driftMs = std::max(figures.driftMs, std::fabs(drift - offset) * 1000);
    previous = position;
    ++figures.reads;
    if (elapsed >= kPlaySeconds) break;
  }
  // Random seeks while paused, each read straight back.
  audioPause(stream);
  std::mt19937_64 random(12345);
  const uint64_t lengthFrames = audioSecondsToBytes(stream, 12.0) / 4;
  std::uniform_int_distribution<uint64_t> pick(0, lengthFrames - 1);
  for (int i = 0; i < kSeeks; ++i) {
    const uint64_t target = pick(random);
    audioSetPositionBytes(stream, target * 4);
    const uint64_t back = audioPositionBytes(stream) / 4;
    figures.seekErrorFrames = std::max(figures.seekErrorFrames, back > target ? back - target : target - back);
  }
  audioStop();
  audioFree();
  return true;
}

void report(const char* output, const Figures& f) {
  std::printf("%s: %d reads 1 ms apart over %.0f s\n", output, f.reads, kPlaySeconds);
  std::printf("%s: largest step     %8.3f ms  (goal <= 2 ms, ratio %.2f)\n", output, f.largestStepMs,
              f.largestStepMs / 2.0);
  std::printf("%s: largest jump     %8.3f ms  (step less the time between the reads; a late\n"
              "%s:                              wake-up of this thread makes the step above large)\n",
              output, f.largestJumpMs, output);
  std::printf("%s: drift            %8.3f ms  (goal <= 1 ms, ratio %.2f)\n", output, f.driftMs, f.driftMs / 1.0);
  std::printf("%s: seek error       %8llu samples after %d random seeks (goal 0)\n", output,
              static_cast<unsigned long long>(f.seekErrorFrames), kSeeks);
}

}  // namespace

int main(int argc, char** argv) {
  const bool disk = argc > 1 && std::strcmp(argv[1], "--disk") == 0;
  Mp3FixturePlan plan;
  plan.rate = kRate;
  plan.frames = 12 * kRate;
  for (uint64_t s = 1; s < 12; ++s) plan.clicks.push_back(s * kRate);
  const Mp3Fixture fixture = makeMp3Fixture(plan);
  if (!fixture.error.empty()) {
    std::fprintf(stderr, "audio_clock_bench: cannot make the MP3: %s\n", fixture.error.c_str());
    return 1;
  }

  setenv("SDL_AUDIODRIVER", "wirefolk-no-output", 1);
  Figures silent;
  if (!measure("silent", fixture, silent)) {
    std::fprintf(stderr, "audio_clock_bench: the engine did not play the MP3\n");
    return 1;
  }
  report("silent", silent);

  if (disk) {
    const std::string file = std::filesystem::temp_directory_path() /
                             ("wirefolk-audio-bench-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
    Figures device;
    const bool played = measure("disk", fixture, device);
    std::filesystem::remove(file);
    if (!played) {
      std::fprintf(stderr, "audio_clock_bench: the disk output did not play the MP3\n");
      return 1;
    }
    report("disk", device);
  }
  return 0;
}
