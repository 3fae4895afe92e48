// Fuzz target: an arbitrary file handed to the tracer as a picture. The
// bytes are written to a picture file and read back through the tracer's
// own source reading (decode, crop and scale to the scene), then traced;
// the polylines must stay inside the picture and encode to a stream the
// validator accepts. Small decoded pictures are also traced as they are,
// which reaches the edge linking with shapes the fitting would smooth away.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "tools/forge/check.h"
#include "tools/forge/show_files.h"
#include "tools/tracer/edge_tracer.h"
#include "tools/tracer/frame_source.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_trace: broken invariant: %s\n", what);
  std::abort();
}

// A small scene keeps one input fast; the tracer's code paths do not depend
// on the size.
constexpr int32_t kWidth = 96;
constexpr int32_t kHeight = 72;
constexpr int kMaxDirectSide = 128;

void traceAndCheck(const cv::Mat& picture) {
  const EdgeFrame frame = tracePicture(picture);
  for (const Polyline& line : frame) {
    require(!line.empty(), "empty polyline");
    for (const PixelPoint& p : line)
      require(p.x >= 0 && p.y >= 0 && p.x < picture.cols && p.y < picture.rows, "point outside the picture");
  }
  const std::vector<uint8_t> stream = encodeStream(picture.cols, picture.rows, {frame, frame});
  const CheckResult result = checkStream(stream);
  if (!result.ok) std::fprintf(stderr, "fuzz_trace: %s at %llu\n", result.rule.c_str(),
                                   static_cast<unsigned long long>(result.offset));
  require(result.ok, "traced frames encode to an invalid stream");
}

}  // namespace

namespace {
std::filesystem::path picturePath;  // the input as a file; .png, so the tracer reads it as a picture
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A header may claim a picture of any size. OpenCV reads its pixel limit
  // (OPENCV_IO_MAX_IMAGE_PIXELS) once, as its library loads, before this
  // runs: scripts/fuzz and the regression test set it in the environment,
  // so that one input cannot make it allocate gigabytes.
  cv::setNumThreads(1);
  const char* tmp = std::getenv("TMPDIR");
  picturePath = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") /
                ("wirefolk_fuzz_trace_" + std::to_string(getpid()) + ".png");
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove(picturePath, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(picturePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return 0;
  }
  std::string error;
  const bool read = readSceneFrames(picturePath, kWidth, kHeight, 1,
                                    [](size_t, const cv::Mat& picture) {
                                      require(picture.cols == kWidth && picture.rows == kHeight, "fitted size");
                                      traceAndCheck(picture);
                                    },
                                    error);
  require(read || !error.empty(), "a failed read without a message");
  if (!read) return 0;
  const cv::Mat raw(1, static_cast<int>(size), CV_8UC1, const_cast<uint8_t*>(data));
  const cv::Mat picture = cv::imdecode(raw, cv::IMREAD_COLOR);
  if (!picture.empty() && picture.cols <= kMaxDirectSide && picture.rows <= kMaxDirectSide) traceAndCheck(picture);
  return 0;
}
