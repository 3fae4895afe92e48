// Tracer speed at the show's picture size on one core, against OpenCV's
// Canny alone on the same pictures (the floor for any Canny-based tracer),
// and the whole `trace` of 150 frames of video into the longest scene.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "picture_maker.h"
#include "tools/tracer/edge_tracer.h"
#include "tools/tracer/frame_source.h"
#include "tools/tracer/scene_trace.h"
#include "tools/tracer/trace_quality.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 474;
constexpr int kHeight = 354;

// A mix of clean and noisy generated pictures, as BGR and as grey.
const std::vector<cv::Mat>& benchPictures() {
  static const std::vector<cv::Mat> pictures = [] {
    std::vector<cv::Mat> made;
    for (uint64_t seed = 1; seed <= 8; ++seed)
      made.push_back(makeShapesPicture(kWidth, kHeight, seed, seed % 2 == 0 ? 5.0 : 0.0));
    return made;
  }();
  return pictures;
}

const std::vector<cv::Mat>& greyPictures() {
  static const std::vector<cv::Mat> pictures = [] {
    std::vector<cv::Mat> grey;
    for (const cv::Mat& p : benchPictures()) {
      cv::Mat g;
      cv::cvtColor(p, g, cv::COLOR_BGR2GRAY);
      grey.push_back(g);
    }
    return grey;
  }();
  return pictures;
}

void BM_CannyAlone(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<cv::Mat>& pictures = greyPictures();
  cv::Mat edges;
  size_t i = 0;
  for (auto _ : state) {
    cv::Canny(pictures[i++ % pictures.size()], edges, 60.0, 120.0);
    benchmark::DoNotOptimize(edges.data);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CannyAlone)->Unit(benchmark::kMillisecond);

// The tracer's detector: light blur, gradients, adaptive thresholds, Canny.
void BM_DetectEdges(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<cv::Mat>& pictures = greyPictures();
  size_t i = 0;
  for (auto _ : state) {
    const cv::Mat edges = detectEdges(pictures[i++ % pictures.size()]);
    benchmark::DoNotOptimize(edges.data);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DetectEdges)->Unit(benchmark::kMillisecond);

// Blur, adaptive thresholds, Canny, thinning, linking and simplification.
void BM_TracePicture(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<cv::Mat>& pictures = greyPictures();
  size_t i = 0;
  size_t points = 0;
  for (auto _ : state) {
    const EdgeFrame frame = tracePicture(pictures[i++ % pictures.size()]);
    for (const Polyline& line : frame) points += line.size();
    benchmark::DoNotOptimize(points);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TracePicture)->Unit(benchmark::kMillisecond);

// The whole command on 150 frames of 640 x 360 video: decoding twice,
// fitting, tracing and colouring 142 frames, encoding, checking, writing.
void BM_TraceVideo150Frames(benchmark::State& state) {
  cv::setNumThreads(1);
  const fs::path folder = fs::temp_directory_path() / "wirefolk_tracer_bench";
  fs::create_directories(folder);
  const fs::path video = folder / "clip.avi";
  {
    cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0,
                           cv::Size(640, 360));
    if (!writer.isOpened()) {
      state.SkipWithError("cannot write the test video");
      return;
    }
    for (int i = 0; i < 150; ++i) {
      cv::Mat frame = makeShapesPicture(640, 360, static_cast<uint64_t>(1 + i / 10), 3.0);
      cv::circle(frame, cv::Point(40 + 3 * i, 180), 30, cv::Scalar(40, 220, 250), cv::FILLED);
      writer.write(frame);
    }
  }
  TraceRequest request;
  request.sceneNumber = 26;  // 142 frames, the longest scene
  request.input = video;
  request.outputFolder = folder / "out";
  request.showProgress = false;
  std::string error;
  for (auto _ : state) {
    if (!traceScene(request, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  state.counters["frames_per_s"] = benchmark::Counter(142.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
  fs::remove_all(folder);
}
BENCHMARK(BM_TraceVideo150Frames)->Unit(benchmark::kMillisecond)->Iterations(2);

// Keeps the mean time per iteration of every run so main can print ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.iterations > 0)
        seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto canny = reporter.seconds.find("BM_CannyAlone");
  const auto detect = reporter.seconds.find("BM_DetectEdges");
  const auto trace = reporter.seconds.find("BM_TracePicture");
  const auto end = reporter.seconds.end();
  if (canny != end && detect != end && trace != end && canny->second > 0.0) {
    std::printf("\n%dx%d, one core: Canny alone %.0f pictures/s, detector %.0f pictures/s, tracer %.0f pictures/s\n",
                kWidth, kHeight, 1.0 / canny->second, 1.0 / detect->second, 1.0 / trace->second);
    std::printf("tracer time / Canny alone = %.2f (goal: at most 1.50)\n", trace->second / canny->second);
    std::printf("linking + simplification add %.0f%% of Canny's time; blur + thresholds add %.0f%%\n",
                100.0 * (trace->second - detect->second) / canny->second,
                100.0 * (detect->second - canny->second) / canny->second);
  }
  double points = 0.0, pixels = 0.0;
  for (const cv::Mat& picture : benchPictures()) {
    const TraceQuality q = measurePictureTrace(picture, kTraceTolerance);
    points += static_cast<double>(q.linkedPoints);
    pixels += static_cast<double>(q.edgePixels);
  }
  if (pixels > 0.0) std::printf("points per edge pixel before simplification: %.3f\n", points / pixels);
  benchmark::Shutdown();
  return 0;
}
