// Rendering, tracing and checking one scene.
#include "tools/scenes/scene_build.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "tools/common/scene_files.h"
#include "tools/forge/show_files.h"
#include "tools/scenes/raster.h"
#include "tools/scenes/scene_list.h"
#include "tools/tracer/edge_tracer.h"
#include "tools/tracer/frame_colour.h"
#include "tools/tracer/point_sampler.h"

namespace {
// Samples per pixel along each axis when a picture is painted: the edges
// come out anti-aliased, so the traced outlines follow the shapes' true
// curves instead of their pixel staircases.
constexpr int32_t kSupersample = 3;

// Simplification tolerance for the default show's pictures, in pixels: the
// tracer's own, which keeps every outline within a pixel of its edge and
// straightens the last half-pixel steps of anti-aliased curves. The edge
// thresholds are fixed (see tracePicture): thresholds taken from each
// picture would move with its content, and a still line could come and go
// as figures pass it.
constexpr double kSceneTraceTolerance = kTraceTolerance;

// Mean HSL lightness the colour lists are stored at. The show gives every
// line twice the mean lightness of all its colours, keeping hue and
// saturation; every scene's mean is exactly this, so the lines are shown at
// kShownLightness. 0.7 there is light enough that a blue line keeps most
// of its saturation and still stands out on black, and dark enough that
// reds and greens stay colours rather than pastels.
constexpr double kStoredLightness = 0.35;
constexpr double kShownLightness = 2.0 * kStoredLightness;
// The least relative luminance a line may have on screen: darker lines (a
// saturated blue or violet at the shown lightness) sink into the black.
// Kept a little above the 0.25 the lines need, for the show's single-
// precision conversions and the blend of neighbouring colours.
constexpr double kMinShownLuminance = 0.27;

struct Hsl {
  double hue = 0.0;  // turns
  double lightness = 0.0;
  double saturation = 0.0;
};

Hsl toHsl(const Vec3& c) {
  const double r = c.x, g = c.y, b = c.z;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  Hsl hsl{0.0, (high + low) / 2.0, 0.0};
  const double delta = high - low;
  if (delta <= 0.0) return hsl;
  hsl.saturation = hsl.lightness < 0.5 ? delta / (high + low) : delta / (2.0 - high - low);
  double hue = high == r ? (g - b) / delta : high == g ? 2.0 + (b - r) / delta : 4.0 + (r - g) / delta;
  hue /= 6.0;
  hsl.hue = hue < 0.0 ? hue + 1.0 : hue;
  return hsl;
}

Vec3 fromHsl(const Hsl& hsl) {
  const double l = hsl.lightness, s = hsl.saturation;
  const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double p = 2.0 * l - q;
  auto channel = [&](double t) {
    t -= std::floor(t);
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
  };
  return {static_cast<float>(channel(hsl.hue + 1.0 / 3.0)), static_cast<float>(channel(hsl.hue)),
          static_cast<float>(channel(hsl.hue - 1.0 / 3.0))};
}

double linearised(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const Vec3& c) {
  return 0.2126 * linearised(c.x) + 0.7152 * linearised(c.y) + 0.0722 * linearised(c.z);
}

// A picked colour as stored: its hue, at kStoredLightness, with as much of
// its saturation as keeps the line, once shown at kShownLightness, at
// kMinShownLuminance or brighter. Paler is brighter for blues and violets;
// the hue stays.
Vec3 storedColour(const Vec3& picked) {
  Hsl hsl = toHsl(picked);
  hsl.lightness = kShownLightness;
  // Luminance falls as saturation rises at every hue whose pure colour is
  // darker than grey, so halving finds the most saturated colour allowed.
  if (relativeLuminance(fromHsl(hsl)) < kMinShownLuminance) {
    double low = 0.0, high = hsl.saturation;
    for (int i = 0; i < 30; ++i) {
      const double mid = (low + high) / 2.0;
      Hsl probe = hsl;
      probe.saturation = mid;
      (relativeLuminance(fromHsl(probe)) >= kMinShownLuminance ? low : high) = mid;
    }
    hsl.saturation = low;
  }
  hsl.lightness = kStoredLightness;
  return fromHsl(hsl);
}

// Ink lines as stream polylines: whole pixels (the pixel each point lies
// in, as for traced edge pixels), no repeated points, simplified like the
// traced outlines.
void appendInk(const std::vector<std::vector<P2>>& ink, int32_t width, int32_t height,
               EdgeFrame& frame) {
  for (const std::vector<P2>& piece : ink) {
    Polyline line;
    for (const P2& p : piece) {
      const PixelPoint q = {std::clamp(static_cast<int32_t>(std::floor(p.x)), 0, width - 1),
                            std::clamp(static_cast<int32_t>(std::floor(p.y)), 0, height - 1)};
      if (line.empty() || line.back().x != q.x || line.back().y != q.y) line.push_back(q);
    }
    if (line.size() < 2) continue;
    simplifyPolyline(line, kSceneTraceTolerance);
    frame.push_back(std::move(line));
  }
}

// The part of a picture the finale dissolves: everything painted brighter
// than the black behind it.
constexpr uint8_t kSubjectTone = 24;

}  // namespace

ScenePicture paintScenePicture(uint32_t sceneNumber, uint32_t picture) {
  const SceneShape shape = sceneShape(sceneNumber);
  if (shape.frameCount == 0 || picture > shape.frameCount) return {};
  // One canvas per thread, reused from picture to picture.
  thread_local Canvas canvas;
  resetCanvas(canvas, shape.width, shape.height, kSupersample);
  paintScene(canvas, sceneNumber, picture, shape.frameCount + 1);
  return {toPicture(canvas), toTonePicture(canvas), visibleInk(canvas)};
}

cv::Mat renderScenePicture(uint32_t sceneNumber, uint32_t picture) {
  return paintScenePicture(sceneNumber, picture).colour;
}

EdgeFrame traceScenePicture(const ScenePicture& picture) {
  if (picture.tone.empty()) return {};
  EdgeFrame frame = tracePicture(picture.tone, kSceneTraceTolerance, kMinEdgeGradient);
  appendInk(picture.ink, picture.tone.cols, picture.tone.rows, frame);
  return frame;
}

cv::Mat subjectMask(const ScenePicture& picture) {
  cv::Mat mask;
  if (!picture.tone.empty()) cv::compare(picture.tone, kSubjectTone, mask, cv::CMP_GT);
  return mask;
}

bool generateScene(uint32_t sceneNumber, std::vector<SceneFile>& files, std::string& error,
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
  ScenePicture last;
  for (uint32_t k = 0; k < pictures; ++k) {
    ScenePicture picture = paintScenePicture(sceneNumber, k);
    frames[k] = traceScenePicture(picture);
    if (visit) visit(k, picture.colour, frames[k]);
    colours[k] = dominantColour(picture.colour);
    if (k + 1 == pictures) last = std::move(picture);
  }

  std::vector<PixelPoint> points;
  if (sceneNumber == kFinaleSceneNumber) {
    // The finale's points fill the waving figure's silhouette, so the
    // figure itself dissolves into them.
    if (!sampleFilledPointSet(subjectMask(last), kFinalePointCount, points, error)) return false;
  }
  std::vector<SceneFile> made;
  if (!assembleSceneFiles(sceneNumber, shape.width, shape.height, frames,
                          storedColours(smoothFrameColours(colours)),
                          sceneNumber == kFinaleSceneNumber ? &points : nullptr, made, error))
    return false;
  if (stats) {
    *stats = SceneStats{pictures, 0, 0};
    for (const EdgeFrame& frame : frames) {
      stats->polylines += frame.size();
      for (const Polyline& line : frame) stats->points += line.size();
    }
  }
  for (SceneFile& file : made) files.push_back(std::move(file));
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

std::vector<Vec3> storedColours(const std::vector<Vec3>& picked) {
  std::vector<Vec3> stored;
  stored.reserve(picked.size());
  for (const Vec3& c : picked) stored.push_back(storedColour(c));
  return stored;
}

uint64_t fnv1a64(std::span<const uint8_t> bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash;
}
