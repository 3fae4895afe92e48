// Capture speed at 1024 x 600: frames per second of the show's own frame
// step alone (rendered, never read back), with the picture read back and
// written as PNG files, and with it piped into ffmpeg for an MP4. The ratios
// say what the read-back and the encoders cost.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/show_loop.h"
#include "tools/capture/capture_output.h"
#include "tools/capture/capture_session.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFps = 60;
double renderFps = 0.0;  // measured rates, for the ratios printed at the end
double pngFps = 0.0;
double mp4Fps = 0.0;

uint64_t nextFrame = 0;

// One frame of the show; after its end the show starts over from scene 0.
void stepShow() {
  if (!runCaptureFrame(nextFrame, kFps)) {
    seekToScene(0);
    nextFrame = 0;
    runCaptureFrame(nextFrame, kFps);
  }
  ++nextFrame;
}

std::string scratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "wirefolk-capture-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

void captureInto(benchmark::State& state, const std::string& name) {
  const std::string folder = scratchFolder();
  if (folder.empty()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  CaptureOptions options;
  options.out = folder + "/" + name;
  options.fps = kFps;
  CapturedSound sound;
  sound.rate = 48000;
  sound.samples.assign(2 * 48000, 0);  // one second of silence
  CaptureOutput output;
  std::string error;
  if (!openCaptureOutput(output, options, sound, error)) {
    state.SkipWithError(error.c_str());
    fs::remove_all(folder);
    return;
  }
  std::vector<uint8_t> rgb;
  for (auto _ : state) {
    stepShow();
    readCaptureFrame(rgb);
    if (!writeCaptureFrame(output, rgb.data(), error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  abandonCaptureOutput(output);
  fs::remove_all(folder);
}

void BM_RenderOnly(benchmark::State& state) {
  for (auto _ : state) stepShow();
  state.SetItemsProcessed(state.iterations());
}

void BM_CapturePng(benchmark::State& state) { captureInto(state, "frames"); }

void BM_CaptureMp4(benchmark::State& state) {
  if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) {
    state.SkipWithError("ffmpeg is not installed");
    return;
  }
  captureInto(state, "show.mp4");
}

BENCHMARK(BM_RenderOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_CapturePng)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_CaptureMp4)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Keeps the frames per second of each benchmark for the ratios.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double seconds = run.GetAdjustedRealTime() /
                             benchmark::GetTimeUnitMultiplier(run.time_unit);
      const double fps = seconds > 0.0 ? 1.0 / seconds : 0.0;
      const std::string name = run.benchmark_name();
      if (name.find("BM_RenderOnly") == 0) renderFps = fps;
      if (name.find("BM_CapturePng") == 0) pngFps = fps;
      if (name.find("BM_CaptureMp4") == 0) mp4Fps = fps;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string error;
  if (!startCaptureShow(1, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  stopCaptureShow();
  std::printf("\nframes per second at 1024 x 600: render only %.1f, PNG %.1f, MP4 %.1f\n",
              renderFps, pngFps, mp4Fps);
  if (renderFps > 0.0 && pngFps > 0.0)
    std::printf("PNG capture runs at %.2f of the render-only rate (%.2fx slower)\n",
                pngFps / renderFps, renderFps / pngFps);
  if (renderFps > 0.0 && mp4Fps > 0.0)
    std::printf("MP4 capture runs at %.2f of the render-only rate (%.2fx slower)\n",
                mp4Fps / renderFps, renderFps / mp4Fps);
  benchmark::Shutdown();
  return 0;
}
