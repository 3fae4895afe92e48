// Rendering, tracing and checking one scene.
#include "tools/scenes/scene_build.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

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

// The edge thresholds are fixed (kMinEdgeGradient): thresholds taken from
// each picture would move with its content, and a still line could come and
// go as figures pass it.

// Mean HSL lightness the colour lists are stored at. The show gives every
// line twice the mean lightness of all its colours, keeping hue and
// saturation; every scene's mean is exactly this, so the lines are shown at
// kShownLightness. At 0.7 a saturated line has its weakest channel at 0.4:
// oranges, yellows, greens and cyans read vivid on black, while blues,
// violets and reds need the nudge of storedColour to stay bright.
constexpr double kStoredLightness = 0.35;
constexpr double kShownLightness = 2.0 * kStoredLightness;
// The least relative luminance a line may have on screen: a CIE lightness
// L* of 65 is 0.34. Kept a little above, for the show's single-precision
// conversions and the blend of neighbouring colours.
constexpr double kMinShownLuminance = 0.37;
// How far (turns) a hue may move towards a brighter neighbour before the
// colour is paled instead: a deep blue becomes an azure, a violet a
// magenta, a red a coral, each still of its family.
constexpr double kMaxHueNudge = 0.09;
constexpr double kSaturationGain = 3.0;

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

// The most saturation, up to hsl's own, at which hsl is bright enough.
// Luminance falls as saturation rises at every hue whose pure colour is
// darker than grey, so halving finds it.
double brightSaturation(Hsl hsl) {
  if (relativeLuminance(fromHsl(hsl)) >= kMinShownLuminance) return hsl.saturation;
  double low = 0.0, high = hsl.saturation;
  for (int i = 0; i < 30; ++i) {
    const double mid = (low + high) / 2.0;
    hsl.saturation = mid;
    (relativeLuminance(fromHsl(hsl)) >= kMinShownLuminance ? low : high) = mid;
  }
  return low;
}

// A picked colour as stored: at kStoredLightness, at full strength, its hue moved by at most
// kMaxHueNudge towards whichever neighbour lets it keep the most of its
// saturation while the line, shown at kShownLightness, stays at
// kMinShownLuminance or brighter; paled only as far as that still needs.
Vec3 storedColour(const Vec3& picked) {
  Hsl hsl = toHsl(picked);
  hsl.lightness = kShownLightness;
  // A picture's dominant colour comes out paler than the paint it was
  // painted in (flat tones darkened for depth, then averaged); the line
  // takes the paint's full strength back. A nearly grey pick stays nearly
  // grey, since its hue means little.
  hsl.saturation = std::min(1.0, kSaturationGain * hsl.saturation);
  Hsl best = hsl;
  best.saturation = brightSaturation(hsl);
  constexpr int kSteps = 12;
  for (int k = 1; k <= kSteps && best.saturation < hsl.saturation; ++k) {
    for (const double sign : {-1.0, 1.0}) {
      Hsl probe = hsl;
      probe.hue = hsl.hue + sign * kMaxHueNudge * k / kSteps;
      probe.hue -= std::floor(probe.hue);
      probe.saturation = brightSaturation(probe);
      // The nearest hue that keeps nearly all the saturation wins; a
      // further one must keep clearly more.
      if (probe.saturation > best.saturation + 0.02) best = probe;
    }
  }
  best.lightness = kStoredLightness;
  return fromHsl(best);
}

// How far a traced edge or an ink line may stray from its points once
// simplified, in pixels. Traced edges are smoothed first, which takes out
// the samples' steps, so the tolerance can be small: a curve keeps corners
// a few pixels apart (about 1.3 times the square root of its radius) and
// circles look round; rounding each corner to a whole pixel (at most
// 0.71 px, less than the show's jitter) turns the line by a few degrees.
constexpr double kFineTolerance = 0.2;
// Passes of the [1 2 1] / 4 smoothing along a traced edge: two take out
// the steps of the sample grid and round a corner by about a sample.
constexpr int kSmoothingPasses = 2;

// An open end this close to another line (pixels) is a join the edge
// detector left open, at a corner or where three tones meet.
constexpr double kJoinReach = 1.25;

using FinePolyline = std::vector<P2>;

double distanceToSegment(P2 p, P2 a, P2 b, P2* nearest = nullptr) {
  const double abx = b.x - a.x, aby = b.y - a.y;
  const double length2 = abx * abx + aby * aby;
  double t = length2 > 0.0 ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const P2 q = {a.x + t * abx, a.y + t * aby};
  if (nearest) *nearest = q;
  return std::hypot(p.x - q.x, p.y - q.y);
}

// Smooths the inner points of a traced edge along its length; a closed
// edge (its last point repeats its first) is smoothed all round, an open
// one keeps its ends.
void smoothFine(FinePolyline& line) {
  const size_t n = line.size();
  if (n < 3) return;
  const bool closed = line.front().x == line.back().x && line.front().y == line.back().y;
  FinePolyline before;
  for (int pass = 0; pass < kSmoothingPasses; ++pass) {
    before = line;
    for (size_t i = 0; i < n; ++i) {
      size_t previous = i - 1;
      size_t next = i + 1;
      if (i == 0 || i + 1 == n) {
        if (!closed) continue;
        // The repeated point stands for one point between n - 2 and 1.
        previous = n - 2;
        next = 1;
      }
      line[i] = {(before[previous].x + 2.0 * before[i].x + before[next].x) / 4.0,
                 (before[previous].y + 2.0 * before[i].y + before[next].y) / 4.0};
    }
  }
}

// Douglas-Peucker on exact points; the ends always stay.
void simplifyFine(FinePolyline& line, double tolerance) {
  const size_t n = line.size();
  if (n < 3) return;
  std::vector<uint8_t> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  std::vector<std::pair<size_t, size_t>> ranges = {{0, n - 1}};
  while (!ranges.empty()) {
    const auto [first, last] = ranges.back();
    ranges.pop_back();
    if (last <= first + 1) continue;
    double farthest = -1.0;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
      const double d = distanceToSegment(line[i], line[first], line[last]);
      if (d > farthest) {
        farthest = d;
        at = i;
      }
    }
    if (farthest <= tolerance) continue;
    keep[at] = 1;
    ranges.emplace_back(first, at);
    ranges.emplace_back(at, last);
  }
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i)
    if (keep[i] != 0) line[kept++] = line[i];
  line.resize(kept);
}

// Extends each open end that stops within kJoinReach of another line (or
// of a far part of its own) to the nearest point of that line.
void closeJoins(std::vector<FinePolyline>& lines) {
  auto reach = [&](size_t self, bool atStart) -> std::optional<P2> {
    const FinePolyline& line = lines[self];
    const P2 end = atStart ? line.front() : line.back();
    double best = kJoinReach;
    std::optional<P2> found;
    for (size_t k = 0; k < lines.size(); ++k) {
      const FinePolyline& other = lines[k];
      for (size_t i = 0; i + 1 < other.size(); ++i) {
        // Its own first or last segments run on from the end itself.
        if (k == self && (atStart ? i < 2 : i + 3 > other.size())) continue;
        P2 q;
        const double d = distanceToSegment(end, other[i], other[i + 1], &q);
        if (d > 1e-9 && d < best) {
          best = d;
          found = q;
        }
      }
    }
    return found;
  };
  std::vector<std::pair<std::optional<P2>, std::optional<P2>>> joins(lines.size());
  for (size_t k = 0; k < lines.size(); ++k) {
    const FinePolyline& line = lines[k];
    if (line.size() < 2) continue;
    const bool closed = line.front().x == line.back().x && line.front().y == line.back().y;
    if (closed) continue;
    joins[k] = {reach(k, true), reach(k, false)};
  }
  for (size_t k = 0; k < lines.size(); ++k) {
    if (joins[k].first) lines[k].insert(lines[k].begin(), *joins[k].first);
    if (joins[k].second) lines[k].push_back(*joins[k].second);
  }
}

// Exact points (picture pixels) to a stream polyline: the stream pixel each
// point lies in (the convention of traced edge pixels), repeats dropped.
void appendRounded(const FinePolyline& fine, int32_t width, int32_t height, EdgeFrame& frame) {
  Polyline line;
  for (const P2& p : fine) {
    const PixelPoint q = {
        std::clamp(static_cast<int32_t>(std::floor(p.x * kStreamScale)), 0, width - 1),
        std::clamp(static_cast<int32_t>(std::floor(p.y * kStreamScale)), 0, height - 1)};
    if (line.empty() || line.back().x != q.x || line.back().y != q.y) line.push_back(q);
  }
  if (line.size() >= 2) frame.push_back(std::move(line));
}

// Overlap gaps. Where a shape passes in front of another's outline, that
// outline stops a little short of the shape instead of running into its
// outline: the break says which of the two is in front, where two lines of
// one weight meeting in a T (or a knot of limbs) read as wire seen through.
// An outline point is dropped when a shape painted later than both sides
// of it, and of another tone than either, lies within kOverlapGapReach on both
// sides of the outline: it crosses the outline, so it stands in front of
// it. A shape on one side only leaves the outline whole: a stripe painted
// inside a silhouette ends at the silhouette, a foot stands on a ground
// line, a neck of the body's tone joins its head.
// kOverlapGapReach (scene_build.h) is the gap's length.
// How far a crossing shape must reach past the outline on each side, and
// how far either side is sampled from it (pixels).
constexpr double kGapMargin = 1.0;
constexpr double kGapSideProbe = 1.5;
// Grey levels by which a crossing shape differs from both sides: a part of
// a side's own tone is not another shape.
constexpr int kGapToneStep = 16;
// Pieces shorter than this (pixels) left between two gaps are dropped.
constexpr double kGapLeastPiece = 4.0;

struct SampleMaps {
  const cv::Mat& tone;    // CV_8UC1
  const cv::Mat& stamps;  // CV_32SC1
  int32_t scale;          // samples per pixel
};

// Whether the traced sample point `at` (index i of line) lies where a
// later shape crosses its outline.
bool behindCrossing(const SampleMaps& maps, const Polyline& line, size_t i) {
  const int32_t w = maps.tone.cols, h = maps.tone.rows;
  const size_t n = line.size();
  const size_t span = static_cast<size_t>(maps.scale);
  const PixelPoint& from = line[i >= span ? i - span : 0];
  const PixelPoint& to = line[std::min(n - 1, i + span)];
  const double tx = to.x - from.x, ty = to.y - from.y, length = std::hypot(tx, ty);
  if (length <= 0.0) return false;
  const double nx = -ty / length, ny = tx / length;
  const PixelPoint& p = line[i];
  auto clampedAt = [&](double x, double y) {
    return cv::Point{std::clamp(static_cast<int32_t>(std::lround(x)), 0, w - 1),
                     std::clamp(static_cast<int32_t>(std::lround(y)), 0, h - 1)};
  };
  const double probe = kGapSideProbe * maps.scale;
  const cv::Point a = clampedAt(p.x + nx * probe, p.y + ny * probe);
  const cv::Point b = clampedAt(p.x - nx * probe, p.y - ny * probe);
  const int32_t sideStamp = std::max(maps.stamps.at<int32_t>(a), maps.stamps.at<int32_t>(b));
  const int toneA = maps.tone.at<uint8_t>(a), toneB = maps.tone.at<uint8_t>(b);
  const double reach = kOverlapGapReach * maps.scale, margin = kGapMargin * maps.scale;
  const int32_t step = maps.scale;  // one look per pixel
  const int32_t r = static_cast<int32_t>(reach);
  bool ahead = false, behind = false;
  for (int32_t dy = -r; dy <= r; dy += step) {
    const int32_t y = p.y + dy;
    if (y < 0 || y >= h) continue;
    const auto* stampRow = maps.stamps.ptr<int32_t>(y);
    const auto* toneRow = maps.tone.ptr<uint8_t>(y);
    for (int32_t dx = -r; dx <= r; dx += step) {
      const int32_t x = p.x + dx;
      if (x < 0 || x >= w || dx * dx + dy * dy > reach * reach) continue;
      if (stampRow[x] <= sideStamp) continue;
      const int t = toneRow[x];
      if (std::abs(t - toneA) < kGapToneStep || std::abs(t - toneB) < kGapToneStep) continue;
      const double side = dx * nx + dy * ny;
      if (side > margin) ahead = true;
      if (side < -margin) behind = true;
      if (ahead && behind) return true;
    }
  }
  return false;
}

// A traced outline (sample points) with its points behind crossing shapes
// taken out: the pieces left, each at least kGapLeastPiece long. A closed
// outline that loses points opens where it lost them.
std::vector<Polyline> withOverlapGaps(const SampleMaps& maps, const Polyline& line) {
  const size_t n = line.size();
  std::vector<uint8_t> hidden(n, 0);
  bool any = false;
  // Looked at once a pixel (traced points come once a sample); the points
  // between take the nearer look's answer.
  const size_t stride = static_cast<size_t>(std::max(1, maps.scale));
  for (size_t i = 0; i < n; i += stride) {
    if (!behindCrossing(maps, line, i)) continue;
    any = true;
    const size_t from = i >= stride / 2 ? i - stride / 2 : 0;
    for (size_t k = from; k < std::min(n, i + stride - stride / 2); ++k) hidden[k] = 1;
  }
  if (!any) return {line};
  const bool closed = n > 2 && line.front() == line.back();
  // A closed outline is walked from a hidden point, so no piece runs
  // across its seam in two parts.
  size_t first = 0;
  size_t count = n;
  if (closed) {
    count = n - 1;  // the repeated point stands for the first
    while (hidden[first] == 0) ++first;
  }
  std::vector<Polyline> pieces;
  Polyline piece;
  const double least = kGapLeastPiece * maps.scale;
  auto finish = [&] {
    double length = 0.0;
    for (size_t i = 1; i < piece.size() && length < least; ++i)
      length += std::hypot(piece[i].x - piece[i - 1].x, piece[i].y - piece[i - 1].y);
    if (length >= least) pieces.push_back(std::move(piece));
    piece.clear();
  };
  for (size_t k = 0; k < count; ++k) {
    const size_t i = (first + k) % count;
    if (hidden[i] != 0) {
      finish();
      continue;
    }
    piece.push_back(line[i]);
  }
  finish();
  return pieces;
}

// The part of a picture the finale dissolves: everything painted brighter
// than the black behind it.
constexpr uint8_t kSubjectTone = 24;

}  // namespace

ScenePicture scenePictureOf(const Canvas& canvas) {
  cv::Mat stamps(canvas.sampleHeight, canvas.sampleWidth, CV_32SC1);
  for (int32_t y = 0; y < canvas.sampleHeight; ++y) {
    auto* row = stamps.ptr<int32_t>(y);
    const uint32_t* from = &canvas.stamps[static_cast<size_t>(y) * static_cast<size_t>(canvas.sampleWidth)];
    for (int32_t x = 0; x < canvas.sampleWidth; ++x)
      row[x] = static_cast<int32_t>(std::min<uint32_t>(from[x], INT32_MAX));
  }
  return {toPicture(canvas), toTonePicture(canvas), toToneSamples(canvas), canvas.scale,
          std::move(stamps), visibleInk(canvas)};
}

ScenePicture paintScenePicture(uint32_t sceneNumber, uint32_t picture) {
  const SceneShape shape = sceneShape(sceneNumber);
  if (shape.frameCount == 0 || picture > shape.frameCount) return {};
  // One canvas per thread, reused from picture to picture.
  thread_local Canvas canvas;
  resetCanvas(canvas, shape.width, shape.height, kSupersample);
  paintScene(canvas, sceneNumber, picture, shape.frameCount + 1);
  return scenePictureOf(canvas);
}

cv::Mat renderScenePicture(uint32_t sceneNumber, uint32_t picture) {
  return paintScenePicture(sceneNumber, picture).colour;
}

EdgeFrame traceScenePicture(const ScenePicture& picture) {
  if (picture.tone.empty()) return {};
  const int32_t width = picture.tone.cols * kStreamScale, height = picture.tone.rows * kStreamScale;
  std::vector<FinePolyline> lines;
  if (!picture.toneSamples.empty() && picture.toneScale > 0) {
    // Unsimplified edge samples; a sample's centre lies at (i + 0.5) / scale.
    const double scale = picture.toneScale;
    std::vector<Polyline> pieces;
    const bool gaps = picture.stampSamples.size() == picture.toneSamples.size() &&
                      picture.stampSamples.type() == CV_32SC1;
    const SampleMaps maps{picture.toneSamples, picture.stampSamples, picture.toneScale};
    for (const Polyline& whole : tracePicture(picture.toneSamples, 0.0, kMinEdgeGradient)) {
      if (!gaps) {
        pieces.push_back(whole);
        continue;
      }
      for (Polyline& piece : withOverlapGaps(maps, whole)) pieces.push_back(std::move(piece));
    }
    for (const Polyline& traced : pieces) {
      FinePolyline line;
      line.reserve(traced.size());
      for (const PixelPoint& p : traced) line.push_back({(p.x + 0.5) / scale, (p.y + 0.5) / scale});
      smoothFine(line);
      simplifyFine(line, kFineTolerance);
      lines.push_back(std::move(line));
    }
  }
  for (const std::vector<P2>& ink : picture.ink) {
    FinePolyline line = ink;
    simplifyFine(line, kFineTolerance);
    lines.push_back(std::move(line));
  }
  closeJoins(lines);
  EdgeFrame frame;
  for (const FinePolyline& line : lines) appendRounded(line, width, height, frame);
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
    // Sampled on the stream's grid, like the outlines they replace.
    cv::Mat silhouette;
    cv::resize(subjectMask(last), silhouette, cv::Size(kStreamWidth, kStreamHeight), 0.0, 0.0,
               cv::INTER_NEAREST);
    if (!sampleFilledPointSet(silhouette, kFinalePointCount, points, error)) return false;
  }
  std::vector<SceneFile> made;
  if (!assembleSceneFiles(sceneNumber, shape.width * kStreamScale, shape.height * kStreamScale, frames,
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
