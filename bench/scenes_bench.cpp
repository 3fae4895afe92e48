// The scene generator: painting speed in pictures per second, the share of
// each picture's time spent tracing, and the whole scene set on one and on
// two threads (what the build runs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tools/scenes/scene_build.h"
#include "tools/tracer/edge_tracer.h"
#include "tools/tracer/scene_sizes.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Painting alone, over a whole clip of the given scene.
void BM_PaintClip(benchmark::State& state) {
  const auto scene = static_cast<uint32_t>(state.range(0));
  const uint32_t pictures = sceneShape(scene).frameCount + 1;
  uint32_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderScenePicture(scene, k));
    k = (k + 1) % pictures;
  }
  state.counters["pictures_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintClip)->Arg(6)->Arg(16)->Arg(26)->Arg(36)->Unit(benchmark::kMillisecond);

// Painting then tracing; trace_share is the tracer's part of the total.
void BM_PaintAndTrace(benchmark::State& state) {
  const auto scene = static_cast<uint32_t>(state.range(0));
  const uint32_t pictures = sceneShape(scene).frameCount + 1;
  uint32_t k = 0;
  double paint = 0.0, trace = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const cv::Mat picture = renderScenePicture(scene, k);
    paint += secondsSince(start);
    const auto traced = Clock::now();
    benchmark::DoNotOptimize(tracePicture(picture));
    trace += secondsSince(traced);
    k = (k + 1) % pictures;
  }
  state.counters["pictures_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["trace_share"] = trace / (paint + trace);
}
BENCHMARK(BM_PaintAndTrace)->Arg(6)->Arg(16)->Arg(26)->Arg(36)->Unit(benchmark::kMillisecond);

// All 42 scenes, files made and checked in memory, on `threads` workers
// taking the longest clips first, as the build does.
void BM_WholeSceneSet(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  std::vector<uint32_t> order;
  for (uint32_t n = 1; n <= kSceneCount; ++n) order.push_back(n);
  std::stable_sort(order.begin(), order.end(), [](uint32_t a, uint32_t b) {
    return sceneShape(a).frameCount > sceneShape(b).frameCount;
  });
  uint64_t pictures = 0;
  for (uint32_t n : order) pictures += sceneShape(n).frameCount + 1;
  for (auto _ : state) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
      for (size_t i = next.fetch_add(1); i < order.size(); i = next.fetch_add(1)) {
        std::vector<SceneFile> files;
        std::string error;
        if (!generateScene(order[i], files, error)) ok = false;
        benchmark::DoNotOptimize(files);
      }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    if (!ok) state.SkipWithError("a scene failed");
  }
  state.counters["pictures_per_s"] = benchmark::Counter(
      static_cast<double>(pictures) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeSceneSet)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
