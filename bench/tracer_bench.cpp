// Tracer speed at the show's picture size on one core, against OpenCV's
// Canny alone on the same pictures (the floor for any Canny-based tracer),
// and the whole `trace` of 150 frames of video into the longest scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// Blur, adaptive thresholds, Canny, thinning, linking, simplification, and
// the frame's bytes in a stream.
size_t traceAndEncode(const cv::Mat& grey) {
  std::vector<EdgeFrame> frames(1);
  frames[0] = tracePicture(grey);
  return encodeStream(grey.cols, grey.rows, frames).size();
}

void BM_TracePicture(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<cv::Mat>& pictures = greyPictures();
  size_t i = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    bytes += traceAndEncode(pictures[i++ % pictures.size()]);
    benchmark::DoNotOptimize(bytes);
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

// Seconds per picture of one pass of step over the bench pictures.
template <class Step>
double secondsPerPicture(Step step) {
  const std::vector<cv::Mat>& pictures = greyPictures();
  const auto start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 4; ++pass)
    for (const cv::Mat& picture : pictures) step(picture);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / (4.0 * static_cast<double>(pictures.size()));
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The ratios to Canny alone. On a shared machine the speed drifts between
// benchmarks, so the three are timed in turns, a few dozen pictures each,
// and each ratio is the median of its rounds.
void printRatios() {
  cv::setNumThreads(1);
  cv::Mat edges;
  size_t sink = 0;
  auto canny = [&](const cv::Mat& grey) {
    cv::Canny(grey, edges, 60.0, 120.0);
    sink += edges.total();
  };
  auto detect = [&](const cv::Mat& grey) { sink += detectEdges(grey).total(); };
  auto trace = [&](const cv::Mat& grey) { sink += traceAndEncode(grey); };
  secondsPerPicture(canny);
  secondsPerPicture(detect);
  secondsPerPicture(trace);
  std::vector<double> cannySeconds, whole, linking, detector;
  for (int round = 0; round < 60; ++round) {
    const double c = secondsPerPicture(canny);
    const double d = secondsPerPicture(detect);
    const double t = secondsPerPicture(trace);
    cannySeconds.push_back(c);
    whole.push_back(t / c);
    linking.push_back((t - d) / c);
    detector.push_back((d - c) / c);
  }
  benchmark::DoNotOptimize(sink);
  const double c = median(cannySeconds);
  std::printf("\n%dx%d, one core, medians of %zu interleaved rounds: Canny alone %.3f ms a picture\n", kWidth,
              kHeight, cannySeconds.size(), 1000.0 * c);
  std::printf("linking + simplification + encoding add %.0f%% of Canny's time (goal: at most 50%%)\n",
              100.0 * median(linking));
  std::printf("blur + gradients + adaptive thresholds add %.0f%%; whole tracer / Canny alone = %.2f\n",
              100.0 * median(detector), median(whole));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  printRatios();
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
