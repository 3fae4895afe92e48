// Line-art measurements of a show. The doubled-line test indexes the 1-px
// samples of a frame in a coarse grid of buckets, so every sample looks only
// at the few buckets its normal band can reach. The colour figures run the
// show's own normalisation and frame-colour code on copies of the lists.
#include "tools/scenes/show_metrics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "data/palette.h"
#include "render/scene_renderer.h"
#include "tools/common/whole_file.h"
#include "tools/forge/check.h"

namespace {

// One step along a polyline.
struct LineSample {
  double x = 0.0;
  double y = 0.0;
  double tx = 0.0;  // unit tangent; (0, 0) for a one-point polyline
  double ty = 0.0;
  double arc = 0.0;   // pixels from the polyline's first point
  uint32_t line = 0;  // polyline index within its frame
};

// Half the chord that gives a sample its direction, in pixels of arc: long
// enough to smooth the steps of a traced line between grid points (its
// segments are a few pixels long), short enough to follow its bends.
constexpr double kTangentHalfChordPixels = 2.0;

// A polyline's distinct points and the arc length at each of them.
struct ArcPolyline {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> arc;  // pixels from the first point, increasing

  // The point at arc length a, clamped to the polyline's ends.
  void pointAt(double a, double& px, double& py) const {
    if (a <= 0.0) {
      px = x.front();
      py = y.front();
      return;
    }
    if (a >= arc.back()) {
      px = x.back();
      py = y.back();
      return;
    }
    const size_t i =
        static_cast<size_t>(std::upper_bound(arc.begin(), arc.end(), a) - arc.begin()) - 1;
    const double f = (a - arc[i]) / (arc[i + 1] - arc[i]);
    px = x[i] + f * (x[i + 1] - x[i]);
    py = y[i] + f * (y[i + 1] - y[i]);
  }
};

// Samples of every polyline of frame, at most 1 px apart along each one.
void sampleFrame(const EdgeFrame& frame, double gridScale, std::vector<LineSample>& samples) {
  samples.clear();
  ArcPolyline walk;
  for (size_t lineIndex = 0; lineIndex < frame.size(); ++lineIndex) {
    const Polyline& polyline = frame[lineIndex];
    if (polyline.empty()) continue;
    const auto line = static_cast<uint32_t>(lineIndex);
    // Repeated points add no length and no direction: drop them.
    walk.x.assign(1, polyline.front().x / gridScale);
    walk.y.assign(1, polyline.front().y / gridScale);
    walk.arc.assign(1, 0.0);
    for (size_t i = 1; i < polyline.size(); ++i) {
      const double x = polyline[i].x / gridScale, y = polyline[i].y / gridScale;
      const double length = std::hypot(x - walk.x.back(), y - walk.y.back());
      if (length == 0.0) continue;
      walk.x.push_back(x);
      walk.y.push_back(y);
      walk.arc.push_back(walk.arc.back() + length);
    }
    const size_t first = samples.size();
    for (size_t i = 0; i + 1 < walk.x.size(); ++i) {
      const double length = walk.arc[i + 1] - walk.arc[i];
      const double steps = std::ceil(length);
      for (double k = 0.0; k < steps; k += 1.0) {
        const double f = k / steps;
        samples.push_back({walk.x[i] + f * (walk.x[i + 1] - walk.x[i]),
                           walk.y[i] + f * (walk.y[i + 1] - walk.y[i]), 0.0, 0.0,
                           walk.arc[i] + f * length, line});
      }
    }
    samples.push_back({walk.x.back(), walk.y.back(), 0.0, 0.0, walk.arc.back(), line});
    // A polyline that never moves keeps its one sample without direction.
    if (walk.x.size() < 2) continue;
    for (size_t k = first; k < samples.size(); ++k) {
      LineSample& s = samples[k];
      double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
      walk.pointAt(s.arc - kTangentHalfChordPixels, ax, ay);
      walk.pointAt(s.arc + kTangentHalfChordPixels, bx, by);
      double length = std::hypot(bx - ax, by - ay);
      if (length == 0.0) {
        // A chord that closes on itself (a hairpin): fall back to the
        // segment the sample lies on.
        const size_t i = static_cast<size_t>(
            std::upper_bound(walk.arc.begin(), walk.arc.end() - 1, s.arc) - walk.arc.begin()) - 1;
        ax = walk.x[i];
        ay = walk.y[i];
        bx = walk.x[i + 1];
        by = walk.y[i + 1];
        length = std::hypot(bx - ax, by - ay);
      }
      s.tx = (bx - ax) / length;
      s.ty = (by - ay) / length;
    }
  }
}

// Buckets of kBucketPixels x kBucketPixels covering a frame's samples, as
// sample indices grouped per bucket (compressed rows).
constexpr double kBucketPixels = 4.0;

struct SampleGrid {
  double originX = 0.0;
  double originY = 0.0;
  int64_t columns = 0;
  int64_t rows = 0;
  std::vector<uint32_t> starts;  // columns * rows + 1 offsets into order
  std::vector<uint32_t> order;   // sample indices, bucket by bucket

  int64_t column(double x) const {
    return static_cast<int64_t>(std::floor((x - originX) / kBucketPixels));
  }
  int64_t row(double y) const {
    return static_cast<int64_t>(std::floor((y - originY) / kBucketPixels));
  }
};

void buildGrid(const std::vector<LineSample>& samples, SampleGrid& grid) {
  double minX = samples.front().x, maxX = minX, minY = samples.front().y, maxY = minY;
  for (const LineSample& s : samples) {
    minX = std::min(minX, s.x);
    maxX = std::max(maxX, s.x);
    minY = std::min(minY, s.y);
    maxY = std::max(maxY, s.y);
  }
  grid.originX = minX;
  grid.originY = minY;
  grid.columns = grid.column(maxX) + 1;
  grid.rows = grid.row(maxY) + 1;
  const auto buckets = static_cast<size_t>(grid.columns * grid.rows);
  grid.starts.assign(buckets + 1, 0);
  auto bucketOf = [&grid](const LineSample& s) {
    return static_cast<size_t>(grid.row(s.y) * grid.columns + grid.column(s.x));
  };
  for (const LineSample& s : samples) ++grid.starts[bucketOf(s) + 1];
  for (size_t b = 0; b < buckets; ++b) grid.starts[b + 1] += grid.starts[b];
  grid.order.resize(samples.size());
  std::vector<uint32_t> fill(grid.starts.begin(), grid.starts.end() - 1);
  for (size_t i = 0; i < samples.size(); ++i)
    grid.order[fill[bucketOf(samples[i])]++] = static_cast<uint32_t>(i);
}

// A neighbour sample on the normal lies within half a step of the point
// where the normal meets its line; a little slack for rounding.
constexpr double kAlongSlackPixels = 0.5 + 1e-6;

bool isDoubled(const std::vector<LineSample>& samples, const SampleGrid& grid, size_t index,
               double minParallelCosine) {
  const LineSample& p = samples[index];
  if (p.tx == 0.0 && p.ty == 0.0) return false;
  const double reach = kDoubledFarPixels + kAlongSlackPixels;
  const int64_t c0 = std::max<int64_t>(0, grid.column(p.x - reach));
  const int64_t c1 = std::min<int64_t>(grid.columns - 1, grid.column(p.x + reach));
  const int64_t r0 = std::max<int64_t>(0, grid.row(p.y - reach));
  const int64_t r1 = std::min<int64_t>(grid.rows - 1, grid.row(p.y + reach));
  for (int64_t r = r0; r <= r1; ++r) {
    for (int64_t c = c0; c <= c1; ++c) {
      const auto bucket = static_cast<size_t>(r * grid.columns + c);
      for (uint32_t k = grid.starts[bucket]; k < grid.starts[bucket + 1]; ++k) {
        const LineSample& q = samples[grid.order[k]];
        if (q.tx == 0.0 && q.ty == 0.0) continue;
        if (q.line == p.line && std::abs(q.arc - p.arc) <= kOwnArcPixels) continue;
        const double vx = q.x - p.x;
        const double vy = q.y - p.y;
        const double along = std::abs(vx * p.tx + vy * p.ty);
        if (along > kAlongSlackPixels) continue;
        const double across = std::abs(vy * p.tx - vx * p.ty);
        if (across < kDoubledNearPixels || across >= kDoubledFarPixels) continue;
        // Either way round: the two sides of a traced tube run opposite.
        if (std::abs(p.tx * q.tx + p.ty * q.ty) >= minParallelCosine) return true;
      }
    }
  }
  return false;
}

double shareOf(uint64_t part, uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// sRGB transfer curve, component in 0..1.
double linearise(double component) {
  return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

std::string faultText(const std::filesystem::path& path, const CheckResult& check) {
  return path.string() + ": offset " + std::to_string(check.offset) + ": " + check.rule;
}

}  // namespace

double gridScaleOf(int32_t height) {
  return height > kMeasuringHeight ? static_cast<double>(height) / kMeasuringHeight : 1.0;
}

bool isSmallMark(const Polyline& polyline, double gridScale) {
  if (polyline.empty()) return true;
  int32_t minX = polyline.front().x, maxX = minX, minY = polyline.front().y, maxY = minY;
  for (const PixelPoint& p : polyline) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // Widened to 64 bits: coordinates come from outside data.
  const int64_t across = std::max(int64_t{maxX} - minX, int64_t{maxY} - minY) + 1;
  return static_cast<double>(across) / gridScale <= kSmallMarkPixels;
}

SmallMarkCount smallMarkShare(std::span<const EdgeFrame> frames, double gridScale) {
  SmallMarkCount count;
  for (const EdgeFrame& frame : frames) {
    for (const Polyline& polyline : frame) {
      count.points += polyline.size();
      if (isSmallMark(polyline, gridScale)) count.smallPoints += polyline.size();
    }
  }
  count.share = shareOf(count.smallPoints, count.points);
  return count;
}

DoubledLineCount doubledLineShare(std::span<const EdgeFrame> frames, double gridScale) {
  const double minParallelCosine = std::cos(kParallelDegrees * std::numbers::pi / 180.0);
  DoubledLineCount count;
  std::vector<LineSample> samples;
  SampleGrid grid;
  for (const EdgeFrame& frame : frames) {
    sampleFrame(frame, gridScale, samples);
    if (samples.empty()) continue;
    buildGrid(samples, grid);
    count.samples += samples.size();
    for (size_t i = 0; i < samples.size(); ++i)
      if (isDoubled(samples, grid, i, minParallelCosine)) ++count.doubled;
  }
  count.share = shareOf(count.doubled, count.samples);
  return count;
}

double relativeLuminance(const Vec3& colour) {
  auto clamped = [](float c) { return std::clamp(static_cast<double>(c), 0.0, 1.0); };
  return 0.2126 * linearise(clamped(colour.x)) + 0.7152 * linearise(clamped(colour.y)) +
         0.0722 * linearise(clamped(colour.z));
}

std::vector<std::vector<Vec3>> shownLineColours(std::span<const ScenePalette> lists,
                                                std::span<const uint32_t> drawableRows) {
  // The show normalises its global palettes in place; run that on a copy
  // and put back whatever the process had there.
  std::vector<ScenePalette> saved;
  saved.swap(palettes);
  palettes.assign(lists.begin(), lists.end());
  normalisePaletteLightness();
  std::vector<ScenePalette> normalised;
  normalised.swap(palettes);
  palettes.swap(saved);

  const size_t scenes = std::min(normalised.size(), drawableRows.size());
  std::vector<std::vector<Vec3>> shown(scenes);
  for (size_t i = 0; i < scenes; ++i) {
    shown[i].reserve(drawableRows[i]);
    for (uint32_t row = 0; row < drawableRows[i]; ++row)
      shown[i].push_back(pickFrameColour(normalised[i], row));
  }
  return shown;
}

std::vector<std::vector<double>> shownLineLuminance(std::span<const ScenePalette> lists,
                                                    std::span<const uint32_t> drawableRows) {
  const std::vector<std::vector<Vec3>> colours = shownLineColours(lists, drawableRows);
  std::vector<std::vector<double>> luminance(colours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    luminance[i].reserve(colours[i].size());
    for (const Vec3& colour : colours[i]) luminance[i].push_back(relativeLuminance(colour));
  }
  return luminance;
}

FinaleCoverage finaleCoverage(std::span<const PixelPoint> points, const cv::Mat& mask,
                              double gridScale) {
  FinaleCoverage coverage;
  coverage.points = points.size();
  if (mask.empty() || mask.type() != CV_8UC1) return coverage;
  // Distance from every pixel to the nearest subject pixel (0 on the subject).
  cv::Mat background = mask == 0;
  cv::Mat distance;
  cv::distanceTransform(background, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
  for (const PixelPoint& p : points) {
    if (p.x < 0 || p.y < 0) continue;
    const double x = std::floor(p.x / gridScale), y = std::floor(p.y / gridScale);
    if (x >= mask.cols || y >= mask.rows) continue;
    // Exact for the small distances that matter here; a hair of slack for
    // the float the transform stores.
    if (distance.at<float>(static_cast<int>(y), static_cast<int>(x)) <= kFinaleOutlinePixels + 1e-4)
      ++coverage.covered;
  }
  coverage.share = shareOf(coverage.covered, coverage.points);
  return coverage;
}

cv::Mat brightSubjectMask(const cv::Mat& picture) {
  if (picture.empty() || picture.depth() != CV_8U) return {};
  cv::Mat brightest;
  if (picture.channels() == 1) {
    brightest = picture;
  } else {
    std::vector<cv::Mat> channels;
    cv::split(picture, channels);
    brightest = channels[0].clone();
    for (size_t c = 1; c < channels.size(); ++c) cv::max(brightest, channels[c], brightest);
  }
  return brightest > kSubjectBrightness;
}

bool decodeStreamFrames(std::span<const uint8_t> bytes, SceneData& scene, std::string& error) {
  DecodedStream stream;
  if (!decodeStream(bytes, stream, error)) return false;
  if (stream.drawableFrames() == 0) {
    error = "stream has no drawable frame";
    return false;
  }
  scene.width = stream.width;
  scene.height = stream.height;
  scene.drawableFrames = stream.drawableFrames();
  scene.frames = std::move(stream.frames);
  return true;
}

bool loadShowData(const std::filesystem::path& folder, ShowData& show, std::string& error) {
  std::vector<uint8_t> bytes;
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    SceneData& scene = show.scenes[n - 1];
    const std::filesystem::path streamPath = folder / ("IDR_SCEN" + std::to_string(n) + "KANTSMART");
    if (!readWholeFile(streamPath, bytes, error)) return false;
    std::string fault;
    if (!decodeStreamFrames(bytes, scene, fault)) {
      error = streamPath.string() + ": " + fault;
      return false;
    }
    const std::filesystem::path colourPath = folder / ("IDR_SCEN" + std::to_string(n) + "COLOR");
    if (!readWholeFile(colourPath, bytes, error)) return false;
    if (const CheckResult check = checkColourList(bytes); !check.ok) {
      error = faultText(colourPath, check);
      return false;
    }
    scene.colours = decodeColourList(bytes);
  }

  const std::filesystem::path pointPath = folder / "IDR_SCEN42FRAME";
  if (!readWholeFile(pointPath, bytes, error)) return false;
  DecodedPointSet pointSet;
  if (std::string fault; !decodePointSet(bytes, pointSet, fault)) {
    error = pointPath.string() + ": " + fault;
    return false;
  }
  show.finaleWidth = pointSet.width;
  show.finaleHeight = pointSet.height;
  show.finalePoints = std::move(pointSet.points);
  return true;
}
