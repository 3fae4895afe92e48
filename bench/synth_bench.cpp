// Speed of the soundtrack synthesiser: rendering the shipped score as a
// multiple of real time (the goal is at least 100x on one core), and the
// stages after it (mastering, MP3 encoding).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/synth/audio_files.h"
#include "tools/synth/mastering.h"
#include "tools/synth/score.h"
#include "tools/synth/song_render.h"

namespace {

const synth::Score& shippedScore() {
  static const synth::Score score = [] {
    std::ifstream file(WIREFOLK_SYNTH_SCORE, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    synth::Score s;
    std::string error;
    if (!synth::parseScore(text, "score.txt", s, error)) s.lengthSamples = 0;
    return s;
  }();
  return score;
}

double pieceSeconds() { return static_cast<double>(shippedScore().lengthSamples) / 48000.0; }

// Reports "xRealTime": seconds of audio per second of processing, measured
// in CPU time of the one thread, so that other work on a shared machine does
// not count against the synthesiser (the wall time is printed beside it).
void reportRealTime(benchmark::State& state) {
  state.counters["xRealTime"] = benchmark::Counter(pieceSeconds() * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_RenderSong(benchmark::State& state) {
  if (shippedScore().lengthSamples == 0) {
    state.SkipWithError("the score does not parse");
    return;
  }
  synth::StereoBuffer out;
  for (auto _ : state) {
    synth::renderSong(shippedScore(), out);
    benchmark::DoNotOptimize(out.left.data());
  }
  reportRealTime(state);
}
BENCHMARK(BM_RenderSong)->Unit(benchmark::kMillisecond);

void BM_Master(benchmark::State& state) {
  if (shippedScore().lengthSamples == 0) {
    state.SkipWithError("the score does not parse");
    return;
  }
  synth::StereoBuffer raw;
  synth::renderSong(shippedScore(), raw);
  for (auto _ : state) {
    state.PauseTiming();
    synth::StereoBuffer mix = raw;
    state.ResumeTiming();
    synth::MasterReport report;
    std::string error;
    benchmark::DoNotOptimize(synth::masterSoundtrack(mix, synth::MasterTargets{}, report, error));
  }
  reportRealTime(state);
}
BENCHMARK(BM_Master)->Unit(benchmark::kMillisecond);

void BM_EncodeMp3(benchmark::State& state) {
  if (shippedScore().lengthSamples == 0) {
    state.SkipWithError("the score does not parse");
    return;
  }
  synth::StereoBuffer mix;
  synth::renderSong(shippedScore(), mix);
  synth::MasterReport report;
  std::string error;
  synth::masterSoundtrack(mix, synth::MasterTargets{}, report, error);
  std::vector<uint8_t> mp3;
  for (auto _ : state) benchmark::DoNotOptimize(synth::encodeMp3(mix, synth::Mp3Settings{}, mp3, error));
  reportRealTime(state);
}
BENCHMARK(BM_EncodeMp3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
