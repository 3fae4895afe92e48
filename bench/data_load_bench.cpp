// Start-up scene loading (42 streams indexed, 42 palettes read) against a
// plain copy of the same bytes into fresh buffers. The loader should cost a
// small multiple of the copy: it copies once, scans twice and sizes the
// jitter arrays, with no per-point work. Both are timed in the same
// iterations; the counter "load_per_copy" is the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "data/edge_animation.h"
#include "data/palette.h"
#include "data/resource.h"

namespace {

using Clock = std::chrono::steady_clock;

void loadAllScenes() {
  palettes.clear();
  for (uint32_t i = 0; i < kSceneCount; ++i) {
    EdgeAnimation& animation = edgeAnimations[i];
    animation.reset();
    loadResource("IDR_SCEN" + std::to_string(i + 1) + "KANTSMART", animation.stream);
    animation.buildFrameIndex();
    loadScenePalette(i + 1);
  }
}

size_t copyAllScenes(std::vector<std::vector<uint8_t>>& buffers) {
  size_t bytes = 0;
  for (uint32_t i = 0; i < kSceneCount; ++i) {
    for (const char* kind : {"KANTSMART", "COLOR"}) {
      const EmbeddedResource* r = findResource("IDR_SCEN" + std::to_string(i + 1) + kind);
      std::vector<uint8_t> copy(r->size);
      std::memcpy(copy.data(), r->data, r->size);
      bytes += copy.size();
      buffers.push_back(std::move(copy));
    }
  }
  return bytes;
}

void BM_SceneLoadingVersusCopy(benchmark::State& state) {
  double loadSeconds = 0.0;
  double copySeconds = 0.0;
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::vector<uint8_t>> buffers;
    buffers.reserve(2 * kSceneCount);
    const Clock::time_point start = Clock::now();
    bytes = copyAllScenes(buffers);
    benchmark::DoNotOptimize(buffers.data());
    const Clock::time_point copied = Clock::now();
    loadAllScenes();
    benchmark::DoNotOptimize(edgeAnimations[kSceneCount - 1].frameStarts.data());
    const Clock::time_point loaded = Clock::now();
    copySeconds += std::chrono::duration<double>(copied - start).count();
    loadSeconds += std::chrono::duration<double>(loaded - copied).count();
    benchmark::ClobberMemory();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["copy_ms"] = copySeconds / iterations * 1e3;
  state.counters["load_ms"] = loadSeconds / iterations * 1e3;
  state.counters["load_per_copy"] = copySeconds > 0.0 ? loadSeconds / copySeconds : 0.0;
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_SceneLoadingVersusCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
