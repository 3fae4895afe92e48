// How well the music position keeps time, read the way the show reads it:
// once per frame, a frame being some work (3-10 ms by default, drawn at
// random) and a 1 ms sleep. One output per run:
//   --output silent  the engine's silent output (SDL is pointed at a driver
//                    that does not exist, so the engine falls back to it)
//   --output pulse   SDL's PulseAudio driver; the server is the caller's
//                    (scripts/bench starts a private one with a null sink)
//
// What is played: an MP3 of the show's length (72.4 s, 48 kHz stereo) made
// with LAME, silent but for clicks at known samples (one each 0.1 s).
// Clicks rather than the soundtrack because the sound server's own count of
// played samples is found by finding them in what the server played. Their
// decoded positions are found by decoding the same MP3, so the encoder's
// delay and smearing are not guessed.
//
// Figures (one JSON line, and readable lines before it):
//   p99 deviation  every read is timestamped with the monotonic clock just
//                  before and after it (the midpoint is its time); a least-
//                  squares line of position against time is fitted through
//                  all reads while the music moves, and the 99th percentile
//                  of |position - line| is reported, in ms. Through
//                  PulseAudio also the same for the clock's offsets from
//                  the server's count at the clicks (below): what is left
//                  when the server's own uneven pace is taken out.
//   drift          against the output's own count of samples played. The
//                  silent output's count is the monotonic clock at the
//                  nominal rate, against which every read has an offset.
//                  Through PulseAudio the count comes from the server: the bench records the
//                  sink's monitor (libpulse-simple) from before playing
//                  starts to after it ends. The monitor holds every sample
//                  the sink rendered, in order, so a click's index in the
//                  recording is the sink's count at that click; the time at
//                  which the sink rendered a recorded sample is found from
//                  the recording's arrival times (a sample arrives no
//                  earlier than it was rendered: the earliest arrival
//                  time less the nominal duration of what follows it,
//                  taken over the next second of reads). For each click
//                  the clock's time of that sample (interpolated between
//                  reads) less the server's time of it is the clock's
//                  offset there. Drift is the change of that offset over
//                  the play along its least-squares line (the jitter of the
//                  single offsets is what the deviation figure measures);
//                  the largest change from the first click's is printed too.
//   seek error     samples: positions read back straight after random seeks,
//                  paused (must be the target exactly) and playing (must lie
//                  between the target and the target plus the samples that
//                  the monotonic clock says could have played meanwhile).
//   start          how long audioInit, the MP3 scan and the first movement
//                  of the position after audioPlay took; through PulseAudio
//                  also the start offset: when the server rendered the first
//                  click less when the clock said it was played (positive:
//                  heard later than the clock says).
//
// The null sink renders ahead of its nominal playing time by its latency,
// and the monitor sees samples when they are rendered (libpulse gives no
// latency for a monitor recording), so the server's times here are when
// samples were rendered, at most the sink's latency early. The recorder
// asks for 2 ms fragments, which also asks the sink for a short latency;
// --no-monitor runs through PulseAudio without it (no drift figure then).
//
// Touches the audio engine's public interface, its MP3 decoder (to find the
// decoded clicks), LAME through the test fixture, and libpulse-simple.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if WIREFOLK_BENCH_PULSE
#include <pulse/error.h>
#include <pulse/simple.h>
#endif

#include "platform/audio.h"
#include "platform/mp3_decoder.h"
#include "tests/platform/mp3_fixture.h"

namespace {

constexpr uint32_t kRate = 48000;          // Hz, the show's output rate
constexpr double kShowSeconds = 72.4;      // the show's soundtrack
constexpr uint64_t kClickEvery = kRate / 10;  // frames between clicks, the first included
constexpr uint64_t kBytesPerFrame = 4;     // 16-bit stereo
constexpr size_t kRecordChunkFrames = 96;  // 2 ms per monitor read
using Clock = std::chrono::steady_clock;

struct Options {
  bool pulse = false;
  bool monitor = true;                    // record the sink's monitor (pulse only)
  bool monitorAfterInit = false;          // connect the recorder only once the output is open
  std::string monitorSource = "@DEFAULT_MONITOR@";
  double seconds = kShowSeconds;
  double workMinMs = 3, workMaxMs = 10;   // a frame's work, before its 1 ms sleep
  int seeks = 200;                        // of each kind, paused and playing
  std::string dumpPath;                   // --dump: every read as "time_s frame" lines
};

Clock::time_point origin;

double secondsNow() { return std::chrono::duration<double>(Clock::now() - origin).count(); }

struct Read {
  double time = 0;     // s since origin, midpoint of the read
  uint64_t frame = 0;  // position read
};

// The monitor of the sink, recorded on its own thread: every sample, and
// after each 2 ms chunk the time it arrived and the total frames by then.
struct Arrival {
  double time = 0;
  uint64_t frames = 0;
};

struct Recorder {
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> frames{0};
  std::vector<int16_t> samples;  // interleaved L R
  std::vector<Arrival> arrivals;
  std::string error;
};

#if WIREFOLK_BENCH_PULSE
void recordMonitor(Recorder& recorder, const std::string& source) {
  const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(-1);
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(kRecordChunkFrames * kBytesPerFrame);
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "audio_clock_bench", PA_STREAM_RECORD, source.c_str(),
                                    "sink monitor", &format, nullptr, &attr, &error);
  if (stream == nullptr) {
    recorder.error = std::string("cannot record ") + source + ": " + pa_strerror(error);
    recorder.stop = true;
    return;
  }
  std::vector<int16_t> chunk(2 * kRecordChunkFrames);
  while (!recorder.stop) {
    if (pa_simple_read(stream, chunk.data(), chunk.size() * sizeof(int16_t), &error) < 0) {
      recorder.error = std::string("reading the monitor failed: ") + pa_strerror(error);
      break;
    }
    const double now = secondsNow();
    recorder.samples.insert(recorder.samples.end(), chunk.begin(), chunk.end());
    const uint64_t total = recorder.frames + kRecordChunkFrames;
    recorder.arrivals.push_back({now, total});
    recorder.frames = total;
  }
  pa_simple_free(stream);
}
#endif

// With wait, returns once the recording runs (0.3 s of it arrived).
bool startRecorder(Recorder& recorder, const std::string& source, bool wait) {
#if WIREFOLK_BENCH_PULSE
  recorder.samples.reserve(static_cast<size_t>((kShowSeconds + 10) * kRate * 2));
  recorder.thread = std::thread(recordMonitor, std::ref(recorder), source);
  if (!wait) return true;
  // Recording must run before playing starts; wait for 0.3 s of it.
  const double deadline = secondsNow() + 10;
  while (!recorder.stop && recorder.frames < 3 * kRate / 10 && secondsNow() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (recorder.frames >= 3 * kRate / 10) return true;
  if (recorder.error.empty()) recorder.error = "the monitor gave no samples within 10 s";
  recorder.stop = true;
  recorder.thread.join();
  return false;
#else
  (void)source;
  (void)wait;
  recorder.error = "built without libpulse-simple";
  return false;
#endif
}

// Clicks of the MP3 as the engine's decoder hands them out, in output frames.
std::vector<uint64_t> decodedClicks(const Mp3Fixture& fixture, std::string& error) {
  Mp3Decoder decoder;
  if (!mp3Open(decoder, fixture.bytes.data(), fixture.bytes.size(), kRate, error)) return {};
  std::vector<int16_t> pcm(2 * decoder.lengthFrames);
  const size_t got = mp3Read(decoder, pcm.data(), decoder.lengthFrames);
  mp3Close(decoder);
  pcm.resize(2 * got);
  return findClicks(pcm);
}

// Least-squares line through (times[i], values[i]): value = mean + slope *
// (time - meanTime).
struct Line {
  double meanTime = 0;
  double mean = 0;
  double slope = 0;
  double at(double time) const { return mean + slope * (time - meanTime); }
};

Line fitLine(const std::vector<double>& times, const std::vector<double>& values) {
  Line line;
  const double n = static_cast<double>(times.size());
  for (size_t i = 0; i < times.size(); ++i) {
    line.meanTime += times[i] / n;
    line.mean += values[i] / n;
  }
  double stt = 0, stv = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    stt += (times[i] - line.meanTime) * (times[i] - line.meanTime);
    stv += (times[i] - line.meanTime) * (values[i] - line.mean);
  }
  line.slope = stt > 0 ? stv / stt : 0;
  return line;
}

// Least-squares line of frame against time; the residuals, in ms.
std::vector<double> residualsMs(const std::vector<Read>& reads) {
  std::vector<double> times, frames;
  for (const Read& r : reads) {
    times.push_back(r.time);
    frames.push_back(static_cast<double>(r.frame));
  }
  const Line line = fitLine(times, frames);
  std::vector<double> out;
  for (size_t i = 0; i < times.size(); ++i)
    out.push_back(std::fabs(frames[i] - line.at(times[i])) / kRate * 1000);
  return out;
}

// Change over [first, last] time of the least-squares line through (time,
// value) pairs: the trend of an offset without its frame-to-frame jitter.
double trendChange(const std::vector<double>& times, const std::vector<double>& values) {
  if (times.empty()) return 0;
  return fitLine(times, values).slope * (times.back() - times.front());
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

// The time at which the reads' position passed frame, interpolated between
// the two reads around it; NaN if the reads never pass it.
double clockTimeOf(const std::vector<Read>& reads, uint64_t frame) {
  const auto after = std::lower_bound(reads.begin(), reads.end(), frame,
                                      [](const Read& r, uint64_t f) { return r.frame < f; });
  if (after == reads.begin() || after == reads.end()) return NAN;
  const Read& a = *(after - 1);
  const Read& b = *after;
  const double share = static_cast<double>(frame - a.frame) / static_cast<double>(b.frame - a.frame);
  return a.time + share * (b.time - a.time);
}

// When the sink rendered recorded frame `index`: no later than each arrival
// that holds it, less the nominal duration of the frames after it in that
// arrival; the earliest such bound over the following second of arrivals.
double renderTimeOf(const std::vector<Arrival>& arrivals, uint64_t index) {
  const auto first = std::upper_bound(arrivals.begin(), arrivals.end(), index,
                                      [](uint64_t i, const Arrival& a) { return i < a.frames; });
  double best = INFINITY;
  for (auto it = first; it != arrivals.end() && it->frames <= index + kRate; ++it)
    best = std::min(best, it->time - static_cast<double>(it->frames - index) / kRate);
  return best;
}

struct Figures {
  size_t reads = 0;
  double p99DeviationMs = NAN, maxDeviationMs = NAN;
  double p99ServerDeviationMs = NAN;  // of the offsets against the server off their line (pulse)
  double driftMs = NAN;          // against the output's own count: change of the fitted offset
  double largestChangeMs = NAN;  // largest change of the offset from the first one, jitter included
  double startOffsetMs = NAN;    // server's time of the first click less the clock's (pulse)
  uint64_t seekErrorPaused = 0, seekErrorPlaying = 0;
  double initMs = 0, scanMs = 0, firstMoveMs = 0;
  size_t clicksHeard = 0, clicksMade = 0;
  std::string note;
};

// Seeks to random frames and reads each straight back: while paused the
// read must be the target; while playing it may have moved on by what could
// have played between the seek and the read.
void measureSeeks(AudioStream stream, uint64_t lengthFrames, const Options& options, Figures& figures) {
  std::mt19937_64 random(12345);
  std::uniform_int_distribution<uint64_t> pick(0, lengthFrames - 2 * kRate);
  audioPause(stream);
  for (int i = 0; i < options.seeks; ++i) {
    const uint64_t target = pick(random);
    audioSetPositionBytes(stream, target * kBytesPerFrame);
    const uint64_t back = audioPositionBytes(stream) / kBytesPerFrame;
    figures.seekErrorPaused =
        std::max(figures.seekErrorPaused, back > target ? back - target : target - back);
  }
  audioPlay(stream, false);
  for (int i = 0; i < options.seeks; ++i) {
    const uint64_t target = pick(random);
    const double before = secondsNow();
    audioSetPositionBytes(stream, target * kBytesPerFrame);
    const uint64_t back = audioPositionBytes(stream) / kBytesPerFrame;
    const double after = secondsNow();
    const uint64_t mayPlay = static_cast<uint64_t>(std::ceil((after - before) * kRate)) + 1;
    const uint64_t error = back < target ? target - back : back > target + mayPlay ? back - target - mayPlay : 0;
    figures.seekErrorPlaying = std::max(figures.seekErrorPlaying, error);
    // Let the output take a period or two before the next seek.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  audioStop();
}

void measurePulseDrift(const std::vector<Read>& reads, const std::vector<uint64_t>& made, Recorder& recorder,
                       Figures& figures) {
  const std::vector<uint64_t> heard = findClicks(recorder.samples);
  figures.clicksHeard = heard.size();
  figures.clicksMade = made.size();
  if (heard.size() != made.size()) {
    figures.note = "the monitor holds " + std::to_string(heard.size()) + " clicks, the MP3 " +
                   std::to_string(made.size());
    return;
  }
  std::vector<double> offsets;  // s: clock's time of each click less the server's
  std::vector<double> times;    // s: the server's time of each click
  for (size_t k = 0; k < made.size(); ++k) {
    const double clockTime = clockTimeOf(reads, made[k]);
    const double serverTime = renderTimeOf(recorder.arrivals, heard[k]);
    if (std::isnan(clockTime) || !std::isfinite(serverTime)) continue;
    offsets.push_back(clockTime - serverTime);
    times.push_back(serverTime);
  }
  if (offsets.size() < 2) {
    figures.note = "too few clicks both read and recorded";
    return;
  }
  figures.startOffsetMs = -offsets.front() * 1000;
  double drift = 0;
  for (double o : offsets) drift = std::max(drift, std::fabs(o - offsets.front()));
  figures.largestChangeMs = drift * 1000;
  figures.driftMs = std::fabs(trendChange(times, offsets)) * 1000;
  // The clock against the server's own count, whatever the server's pace
  // against the monotonic clock: the offsets off their fitted line.
  std::vector<double> off;
  const Line line = fitLine(times, offsets);
  for (size_t k = 0; k < offsets.size(); ++k) off.push_back(std::fabs(offsets[k] - line.at(times[k])) * 1000);
  figures.p99ServerDeviationMs = percentile(off, 0.99);
  std::printf("pulse: offset of the clock against the server at every 10th click (ms, + clock late):");
  for (size_t k = 0; k < offsets.size(); k += 10)
    std::printf("%s%.2f", k % 120 == 0 ? "\npulse:   " : " ", offsets[k] * 1000);
  std::printf("\n");
}

bool measure(const Options& options, const Mp3Fixture& fixture, const std::vector<uint64_t>& clicks,
             Figures& figures, std::string& error) {
  const char* name = options.pulse ? "pulse" : "silent";
  Recorder recorder;
  const bool recording = options.pulse && options.monitor;
  if (recording && !options.monitorAfterInit && !startRecorder(recorder, options.monitorSource, true)) {
    error = recorder.error;
    return false;
  }
  double t = secondsNow();
  if (!audioInit(kRate)) {
    error = "audioInit failed";
    return false;
  }
  figures.initMs = (secondsNow() - t) * 1000;
  if (audioSilentOutput() == options.pulse) {
    error = options.pulse ? "no PulseAudio output opened (the engine fell back to its silent output)"
                          : "an output device opened where none should";
    audioFree();
    return false;
  }
  if (recording && options.monitorAfterInit && !startRecorder(recorder, options.monitorSource, false)) {
    error = recorder.error;
    audioFree();
    return false;
  }
  t = secondsNow();
  const AudioStream stream = audioStreamFromMemory(fixture.bytes.data(), fixture.bytes.size());
  figures.scanMs = (secondsNow() - t) * 1000;
  if (stream == 0) {
    error = "the engine cannot open the MP3";
    audioFree();
    return false;
  }
  std::mt19937_64 random(777);
  std::uniform_real_distribution<double> work(options.workMinMs, options.workMaxMs);
  std::vector<Read> reads;
  reads.reserve(static_cast<size_t>(options.seconds * 1000));
  const double played = secondsNow();
  audioPlay(stream, false);
  uint64_t last = 0;
  bool moved = false;
  while (audioActivity(stream) == kAudioPlaying) {
    const double before = secondsNow();
    const uint64_t frame = audioPositionBytes(stream) / kBytesPerFrame;
    const double after = secondsNow();
    if (!moved && frame > 0) {
      moved = true;
      figures.firstMoveMs = (before - played) * 1000;
    }
    if (frame < last) std::printf("%s: the position went back from %llu to %llu\n", name,
                                  static_cast<unsigned long long>(last), static_cast<unsigned long long>(frame));
    last = frame;
    reads.push_back({(before + after) / 2, frame});
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(work(random)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (before - played > options.seconds + 30) break;  // a clock that never ends
  }
  const uint64_t endFrame = audioPositionBytes(stream) / kBytesPerFrame;
  // The server renders ahead; let the end reach the monitor.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (recording) {
    recorder.stop = true;
    recorder.thread.join();
  }

  // Only the reads while the music moves: not those before the first
  // movement nor at the end.
  std::vector<Read> moving;
  for (const Read& r : reads)
    if (r.frame > 0 && r.frame < endFrame) moving.push_back(r);
  figures.reads = moving.size();
  if (moving.size() < 10) {
    error = "the position hardly moved (" + std::to_string(moving.size()) + " reads while playing)";
    audioFree();
    return false;
  }
  if (!options.dumpPath.empty()) {
    if (FILE* dump = std::fopen(options.dumpPath.c_str(), "w")) {
      for (const Read& r : reads)
        std::fprintf(dump, "%.6f %llu\n", r.time - played, static_cast<unsigned long long>(r.frame));
      std::fclose(dump);
    }
  }
  const std::vector<double> residuals = residualsMs(moving);
  figures.p99DeviationMs = percentile(residuals, 0.99);
  figures.maxDeviationMs = percentile(residuals, 1.0);
  if (!options.pulse) {
    // The silent output's own count is the monotonic clock at the nominal
    // rate: the offset of each read from it.
    double drift = 0;
    const Read& first = moving.front();
    std::vector<double> times, offsets;
    for (const Read& r : moving) {
      const double offset = static_cast<double>(r.frame - first.frame) / kRate - (r.time - first.time);
      drift = std::max(drift, std::fabs(offset));
      times.push_back(r.time);
      offsets.push_back(offset);
    }
    figures.largestChangeMs = drift * 1000;
    figures.driftMs = std::fabs(trendChange(times, offsets)) * 1000;
  } else if (recording) {
    if (!recorder.error.empty()) figures.note = recorder.error;
    else measurePulseDrift(moving, clicks, recorder, figures);
  } else {
    figures.note = "no monitor recorded (--no-monitor)";
  }
  measureSeeks(stream, endFrame, options, figures);
  audioFree();
  return true;
}

void jsonNumber(const char* key, double v, bool comma = true) {
  if (std::isfinite(v)) std::printf("\"%s\": %.4f", key, v);
  else std::printf("\"%s\": null", key);
  if (comma) std::printf(", ");
}

void report(const Options& options, const Figures& f) {
  const char* o = options.pulse ? "pulse" : "silent";
  std::printf("%s: %zu reads, a frame's work %.0f-%.0f ms and a 1 ms sleep apart\n", o, f.reads,
              options.workMinMs, options.workMaxMs);
  std::printf("%s: audioInit %.1f ms, MP3 scan %.1f ms, position moved %.1f ms after audioPlay\n", o, f.initMs,
              f.scanMs, f.firstMoveMs);
  std::printf("%s: p99 deviation from the fitted line %8.3f ms (largest %.3f ms; goal <= 1 ms)\n", o,
              f.p99DeviationMs, f.maxDeviationMs);
  std::printf("%s: drift against the output's count %8.3f ms over the play (fitted; goal <= 1 ms); "
              "largest change %.3f ms with jitter\n",
              o, f.driftMs, f.largestChangeMs);
  if (options.pulse) {
    std::printf("%s: p99 deviation from the server's count %8.3f ms (offsets at the clicks off their line)\n", o,
                f.p99ServerDeviationMs);
    std::printf("%s: clicks recorded %zu of %zu\n", o, f.clicksHeard, f.clicksMade);
    std::printf("%s: start offset %.3f ms (the server rendered the first click this much later than the clock "
                "reached it; negative: earlier)\n",
                o, f.startOffsetMs);
  }
  std::printf("%s: seek error %llu samples paused, %llu playing, after %d random seeks each (goal 0)\n", o,
              static_cast<unsigned long long>(f.seekErrorPaused), static_cast<unsigned long long>(f.seekErrorPlaying),
              options.seeks);
  if (!f.note.empty()) std::printf("%s: %s\n", o, f.note.c_str());
  std::printf("{\"output\": \"%s\", \"reads\": %zu, ", o, f.reads);
  jsonNumber("p99_deviation_ms", f.p99DeviationMs);
  jsonNumber("max_deviation_ms", f.maxDeviationMs);
  jsonNumber("p99_deviation_server_ms", f.p99ServerDeviationMs);
  jsonNumber("drift_ms", f.driftMs);
  jsonNumber("largest_change_ms", f.largestChangeMs);
  jsonNumber("start_offset_ms", f.startOffsetMs);
  jsonNumber("init_ms", f.initMs);
  jsonNumber("first_move_ms", f.firstMoveMs);
  std::printf("\"seek_error_samples\": %llu, \"note\": \"%s\"}\n",
              static_cast<unsigned long long>(std::max(f.seekErrorPaused, f.seekErrorPlaying)), f.note.c_str());
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--output" && hasValue) {
      const std::string v = argv[++i];
      if (v != "silent" && v != "pulse") return false;
      options.pulse = v == "pulse";
    } else if (arg == "--no-monitor") {
      options.monitor = false;
    } else if (arg == "--monitor-after-init") {
      options.monitorAfterInit = true;
    } else if (arg == "--dump" && hasValue) {
      options.dumpPath = argv[++i];
    } else if (arg == "--monitor" && hasValue) {
      options.monitorSource = argv[++i];
    } else if (arg == "--seconds" && hasValue) {
      options.seconds = std::atof(argv[++i]);
      if (!(options.seconds >= 3 && options.seconds <= 600)) return false;
    } else if (arg == "--frame-ms" && hasValue) {
      // "A-B": a frame's work drawn from A to B ms; "A": always A ms.
      const std::string v = argv[++i];
      const size_t dash = v.find('-');
      options.workMinMs = std::atof(v.substr(0, dash).c_str());
      options.workMaxMs = dash == std::string::npos ? options.workMinMs : std::atof(v.substr(dash + 1).c_str());
      if (!(options.workMinMs >= 0 && options.workMaxMs >= options.workMinMs && options.workMaxMs <= 1000))
        return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: audio_clock_bench [--output silent|pulse] [--seconds S] [--frame-ms A[-B]]\n"
                 "                         [--monitor SOURCE [--monitor-after-init] | --no-monitor]\n"
                 "                         [--dump FILE]\n");
    return 2;
  }
  origin = Clock::now();
  Mp3FixturePlan plan;
  plan.rate = kRate;
  plan.frames = static_cast<uint64_t>(options.seconds * kRate);
  for (uint64_t at = kClickEvery; at < plan.frames; at += kClickEvery) plan.clicks.push_back(at);
  const Mp3Fixture fixture = makeMp3Fixture(plan);
  if (!fixture.error.empty()) {
    std::fprintf(stderr, "audio_clock_bench: cannot make the MP3: %s\n", fixture.error.c_str());
    return 1;
  }
  std::string error;
  const std::vector<uint64_t> clicks = decodedClicks(fixture, error);
  if (clicks.size() != plan.clicks.size()) {
    std::fprintf(stderr, "audio_clock_bench: the decoded MP3 holds %zu clicks, not %zu %s\n", clicks.size(),
                 plan.clicks.size(), error.c_str());
    return 1;
  }

  if (options.pulse) {
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  } else {
    setenv("SDL_AUDIODRIVER", "wirefolk-no-output", 1);
  }
  Figures figures;
  if (!measure(options, fixture, clicks, figures, error)) {
    std::fprintf(stderr, "audio_clock_bench: %s: %s\n", options.pulse ? "pulse" : "silent", error.c_str());
    return 1;
  }
  report(options, figures);
  return 0;
}
