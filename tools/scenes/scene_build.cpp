// Rendering, tracing and checking one scene.
#include "tools/scenes/scene_build.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "tools/forge/check.h"
#include "tools/forge/show_files.h"
#include "tools/scenes/raster.h"
#include "tools/scenes/scene_list.h"
#include "tools/tracer/edge_tracer.h"
#include "tools/tracer/frame_colour.h"
#include "tools/tracer/point_sampler.h"
#include "tools/tracer/scene_trace.h"

namespace {
// Simplification tolerance for the default show's pictures, in pixels. The
// rendered shapes are clean, so the tracer's usual 1-pixel tolerance leaves
// too few points for a lively jitter; 0.4 keeps about 2,500 points a picture
// and the streams well under 50 MB.
constexpr double kSceneTraceTolerance = 0.4;

// Mean HSL lightness the colour lists are stored at. The show gives every
// line twice the mean lightness of all its colours, keeping hue and
// saturation; 0.3 makes that 0.6, where saturated hues are at their most
// vivid (the pictures' own colours would lift the lines to pastel).
constexpr double kStoredLightness = 0.3;

// Scales a scene's colours together so their mean lightness is
// kStoredLightness. Scaling red, green and blue by one factor scales the
// lightness by it and, below lightness 0.5, keeps hue and saturation.
std::vector<Vec3> atStoredLightness(std::vector<Vec3> colours) {
  double sum = 0.0;
  double brightest = 0.0;
  for (const Vec3& c : colours) {
    const double high = std::max({c.x, c.y, c.z});
    const double low = std::min({c.x, c.y, c.z});
    sum += (high + low) * 0.5;
    brightest = std::max(brightest, high);
  }
  if (colours.empty() || sum <= 0.0) return colours;
  double factor = kStoredLightness * static_cast<double>(colours.size()) / sum;
  if (brightest * factor > 1.0) factor = 1.0 / brightest;
  for (Vec3& c : colours) {
    c.x = static_cast<float>(c.x * factor);
    c.y = static_cast<float>(c.y * factor);
    c.z = static_cast<float>(c.z * factor);
  }
  return colours;
}
}  // namespace

cv::Mat renderScenePicture(uint32_t sceneNumber, uint32_t picture) {
  const SceneShape shape = sceneShape(sceneNumber);
  if (shape.frameCount == 0 || picture > shape.frameCount) return {};
  Canvas canvas = makeCanvas(shape.width, shape.height);
  paintScene(canvas, sceneNumber, picture, shape.frameCount + 1);
  return toPicture(canvas);
}

bool generateScene(uint32_t sceneNumber, std::vector<GeneratedFile>& files, std::string& error,
                   SceneStats* stats, const PictureVisitor& visit) {
  const SceneShape shape = sceneShape(sceneNumber);
  if (shape.frameCount == 0) {
    error = "scene must be a number from 1 to " + std::to_string(kSceneCount) + ", not " +
            std::to_string(sceneNumber);
    return false;
  }
  const uint32_t pictures = shape.frameCount + 1;
  std::vector<EdgeFrame> frames(pictures);
  std::vector<FrameColour> colours(pictures);
  cv::Mat last;
  for (uint32_t k = 0; k < pictures; ++k) {
    const cv::Mat picture = renderScenePicture(sceneNumber, k);
    frames[k] = tracePicture(picture, kSceneTraceTolerance);
    if (visit) visit(k, picture, frames[k]);
    colours[k] = dominantColour(picture);
    if (k + 1 == pictures) last = picture;
  }

  std::vector<GeneratedFile> made;
  made.push_back({streamFileName(sceneNumber), encodeStream(shape.width, shape.height, frames)});
  made.push_back({colourListFileName(sceneNumber), encodeColourList(atStoredLightness(smoothFrameColours(colours)))});
  if (sceneNumber == kFinaleSceneNumber) {
    // The finale samples the outline at full detail, as the tracer does for
    // footage, so the points follow the edges pixel by pixel.
    const EdgeFrame outline = linkEdges(detectEdges(last));
    std::vector<PixelPoint> points;
    if (!samplePointSet(outline, shape.width, shape.height, kFinalePointCount, points, error))
      return false;
    made.push_back({pointSetFileName(), encodePointSet(shape.width, shape.height, points)});
  }
  for (const GeneratedFile& file : made) {
    const std::optional<DataKind> kind = dataKindFromName(file.name);
    const CheckResult result =
        kind ? checkData(*kind, file.bytes) : CheckResult{false, 0, "unknown file kind"};
    if (!result.ok) {
      error = "internal error: " + file.name + " breaks its format at offset " +
              std::to_string(result.offset) + ": " + result.rule;
      return false;
    }
  }
  if (stats) {
    *stats = SceneStats{pictures, 0, 0};
    for (const EdgeFrame& frame : frames) {
      stats->polylines += frame.size();
      for (const Polyline& line : frame) stats->points += line.size();
    }
  }
  for (GeneratedFile& file : made) files.push_back(std::move(file));
  return true;
}

cv::Mat drawOutlines(const EdgeFrame& frame, int32_t width, int32_t height) {
  cv::Mat out(height, width, CV_8UC3, cv::Scalar(0, 0, 0));
  for (const Polyline& line : frame) {
    if (line.size() == 1) out.at<cv::Vec3b>(line[0].y, line[0].x) = {255, 255, 255};
    for (size_t i = 1; i < line.size(); ++i)
      cv::line(out, {line[i - 1].x, line[i - 1].y}, {line[i].x, line[i].y},
               cv::Scalar(255, 255, 255), 1, cv::LINE_8);
  }
  return out;
}

uint64_t fnv1a64(std::span<const uint8_t> bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash;
}
