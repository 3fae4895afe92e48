// Scan-line and per-pixel painting of the 2D primitives.
#include "tools/scenes/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Paints 2D shapes into a canvas holding scale x scale samples per pixel and averages those
// samples down to pictures. Callers speak in pixels; the shapes convert to samples and paint those
// whose centres they cover, later shapes over earlier ones. Each primitive takes a stamp from the
// canvas's counter and leaves it on its samples. Ink lines paint nothing: they are stored with a
// stamp from the same counter, and visibleInk compares the two, so it has to run after the
// painting that may cover them.
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The first and last pixel whose centre lies in [lo, hi): shapes that
// share an edge never both paint the pixels on it.
int32_t firstPixel(double lo) { return static_cast<int32_t>(std::ceil(lo - 0.5)); }
// Pixel i has its centre at i + 0.5. A span from 2.0 to 5.0 gives pixels 2 to 4, and one starting
// at 5.0 begins with pixel 5.
int32_t lastPixel(double hi) { return static_cast<int32_t>(std::ceil(hi - 0.5)) - 1; }

// The default box is empty, its last pixel lying before its first.
struct PixelBox {
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
};

// Bounds in samples.
PixelBox boxOf(const Canvas& canvas, double minX, double minY, double maxX, double maxY) {
  // Clipping a shape that lies wholly off the canvas leaves the last pixel before the first, so
  // the callers' loops do nothing.
  PixelBox box;
  box.x0 = std::max(firstPixel(minX), 0);
  box.y0 = std::max(firstPixel(minY), 0);
  box.x1 = std::min(lastPixel(maxX), canvas.sampleWidth - 1);
  box.y1 = std::min(lastPixel(maxY), canvas.sampleHeight - 1);
  return box;
}

// Widened before multiplying, so that a large canvas cannot overflow 32 bits.
size_t sampleIndex(const Canvas& canvas, int32_t x, int32_t y) {
  return static_cast<size_t>(y) * static_cast<size_t>(canvas.sampleWidth) + static_cast<size_t>(x);
}

// Paints one sample with the current primitive's stamp.
void paint(Canvas& canvas, int32_t x, int32_t y, uint32_t stamp, Rgb colour) {
  // There is no bounds check, so callers must clip first. The depth buffer is left alone: a flat
  // shape does not hide a mesh drawn after it.
  const size_t i = sampleIndex(canvas, x, y);
  canvas.pixels[i] = colour;
  canvas.stamps[i] = stamp;
}

double toSamples(const Canvas& canvas, double v) { return v * canvas.scale; }
P2 toSamples(const Canvas& canvas, P2 p) { return {p.x * canvas.scale, p.y * canvas.scale}; }

// Brightness across a round body: 1 on its axis, 1 - shade at its rim.
double roundShade(double distanceShare, double shade) {
  // The height of a unit half circle at that distance: a share of 0.6 gives 0.8, and with shade
  // 0.5 a brightness of 0.9. The max keeps rounding just past the rim from taking the root of a
  // negative number.
  const double inside = std::sqrt(std::max(0.0, 1.0 - distanceShare * distanceShare));
  return 1.0 - shade + shade * inside;
}

}  // namespace

Rgb hsv(double hue, double saturation, double value) {
  // Hue is in turns and wraps both ways: -0.25 becomes 0.75.
  double h = hue - std::floor(hue);
  h *= 6.0;
  // A tiny negative hue can round to a whole turn, which would give a sector of 6; held at 5, it
  // still comes out as the red it should be.
  const int sector = std::min(static_cast<int>(h), 5);
  // How far into the sector the hue lies; q falls and t rises with it. At full saturation and
  // value, hue 1/12 gives sector 0, f = 0.5 and the colour (1, 0.5, 0).
  const double f = h - sector;
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - saturation * f);
  const double t = value * (1.0 - saturation * (1.0 - f));
  switch (sector) {
    case 0: return {value, t, p};
    case 1: return {q, value, p};
    case 2: return {p, value, t};
    case 3: return {p, q, value};
    case 4: return {t, p, value};
    default: return {value, p, q};
  }
}

Rgb scaled(Rgb colour, double factor) {
  return {colour.r * factor, colour.g * factor, colour.b * factor};
}

// Rounds up to the top of its band, so only a brightness of zero or less comes out black.
double shadeBand(double brightness) {
  return std::ceil(std::clamp(brightness, 0.0, 1.0) * kShadeBands) / kShadeBands;
}

// The colour reaches full strength at 5/6, leaving brightness above that for a highlight mixed 30
// percent towards white. A band value of 0.5 paints 0.6 of the colour.
Rgb shadeColour(Rgb colour, double brightness) {
  const double b = shadeBand(brightness);
  constexpr double kHighlight = 5.0 / 6.0;
  if (b <= kHighlight) return scaled(colour, b / kHighlight);
  return mix(colour, Rgb{1.0, 1.0, 1.0}, 0.3);
}

// t is not clamped; 0 gives a and 1 gives b.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Canvas makeCanvas(int32_t width, int32_t height, int32_t scale) {
  Canvas canvas;
  resetCanvas(canvas, width, height, scale);
  return canvas;
}

// Makes a canvas ready for a new picture, dropping its ink and restarting the stamps at 1. That
// leaves stamp 0 for samples nothing has painted, which every ink line shows over.
void resetCanvas(Canvas& canvas, int32_t width, int32_t height, int32_t scale) {
  canvas.ink.clear();
  canvas.nextStamp = 1;
  // An unusable size leaves an empty canvas, over which the painting loops find no samples. The
  // scale is still 1, so dividing by it stays defined.
  if (width <= 0 || height <= 0 || scale <= 0 || scale > 8) {
    canvas.width = canvas.height = canvas.sampleWidth = canvas.sampleHeight = 0;
    canvas.scale = 1;
    canvas.pixels.clear();
    canvas.depth.clear();
    canvas.stamps.clear();
    return;
  }
  canvas.width = width;
  canvas.height = height;
  canvas.scale = scale;
  canvas.sampleWidth = width * scale;
  canvas.sampleHeight = height * scale;
  const size_t count =
      static_cast<size_t>(canvas.sampleWidth) * static_cast<size_t>(canvas.sampleHeight);
  canvas.pixels.assign(count, Rgb{});
  // Infinitely far, so the first surface drawn passes the depth test.
  canvas.depth.assign(count, std::numeric_limits<double>::infinity());
  canvas.stamps.assign(count, 0);
}

// Colours and stamps stay, so meshes drawn next go over the picture so far whatever its depth was.
void clearDepth(Canvas& canvas) {
  std::fill(canvas.depth.begin(), canvas.depth.end(), std::numeric_limits<double>::infinity());
}

// Every picture is exposed a little below full scale: the show lifts all
// line colours to twice their mean lightness, so the mean must sit near a
// third for the lifted colours to stay saturated rather than pastel.
constexpr double kExposure = 0.85;

namespace {

// Rounds half up; the value is never negative, so adding a half and
// truncating is exact rounding, without a library call per sample.
uint8_t toByte(double v) { return static_cast<uint8_t>(clamp01(v * kExposure) * 255.0 + 0.5); }

// The mean of pixel (x, y)'s samples, each clamped first (as a camera's
// sensor would) so one overbright sample cannot light its neighbours.
template <typename Reduce>
double meanOfSamples(const Canvas& canvas, int32_t x, int32_t y, Reduce reduce) {
  double sum = 0.0;
  for (int32_t sy = y * canvas.scale; sy < (y + 1) * canvas.scale; ++sy)
    for (int32_t sx = x * canvas.scale; sx < (x + 1) * canvas.scale; ++sx)
      sum += clamp01(reduce(canvas.pixels[sampleIndex(canvas, sx, sy)]));
  return sum / static_cast<double>(canvas.scale * canvas.scale);
}

}  // namespace

cv::Mat toPicture(const Canvas& canvas) {
  cv::Mat picture(canvas.height, canvas.width, CV_8UC3);
  const double share = 1.0 / static_cast<double>(canvas.scale * canvas.scale);
  // One pass over each pixel's samples for all three channels.
  for (int32_t y = 0; y < canvas.height; ++y) {
    auto* row = picture.ptr<uint8_t>(y);
    for (int32_t x = 0; x < canvas.width; ++x) {
      double r = 0.0, g = 0.0, b = 0.0;
      for (int32_t sy = y * canvas.scale; sy < (y + 1) * canvas.scale; ++sy) {
        // The samples of one row lie side by side, so one lookup serves a whole run of them.
        const Rgb* sample = &canvas.pixels[sampleIndex(canvas, x * canvas.scale, sy)];
        for (int32_t k = 0; k < canvas.scale; ++k) {
          r += clamp01(sample[k].r);
          g += clamp01(sample[k].g);
          b += clamp01(sample[k].b);
        }
      }
      // OpenCV keeps colour pictures in the order blue, green, red.
      row[3 * x + 0] = toByte(b * share);
      row[3 * x + 1] = toByte(g * share);
      row[3 * x + 2] = toByte(r * share);
    }
  }
  return picture;
}

// The tone is the strongest channel, taken for each sample before averaging. A pixel half red and
// half blue therefore reads 217, the same as a wholly red one, where the strongest of the averaged
// channels would give 108.
cv::Mat toTonePicture(const Canvas& canvas) {
  cv::Mat picture(canvas.height, canvas.width, CV_8UC1);
  for (int32_t y = 0; y < canvas.height; ++y) {
    auto* row = picture.ptr<uint8_t>(y);
    for (int32_t x = 0; x < canvas.width; ++x)
      row[x] = toByte(meanOfSamples(canvas, x, y, [](const Rgb& c) { return std::max({c.r, c.g, c.b}); }));
  }
  return picture;
}

// No averaging: one byte per sample, so the result is scale times larger each way than the
// picture.
cv::Mat toToneSamples(const Canvas& canvas) {
  cv::Mat samples(canvas.sampleHeight, canvas.sampleWidth, CV_8UC1);
  for (int32_t y = 0; y < canvas.sampleHeight; ++y) {
    auto* row = samples.ptr<uint8_t>(y);
    const Rgb* from = &canvas.pixels[sampleIndex(canvas, 0, y)];
    for (int32_t x = 0; x < canvas.sampleWidth; ++x) row[x] = toByte(std::max({from[x].r, from[x].g, from[x].b}));
  }
  return samples;
}

void inkPolyline(Canvas& canvas, std::span<const P2> points, bool closed) {
  if (points.size() < 2) return;
  // The points stay in pixels. The stamp places the line in the painting order, after everything
  // drawn so far.
  InkLine line{{points.begin(), points.end()}, canvas.nextStamp++};
  // Repeating the first point makes the closing side an ordinary segment for visibleInk.
  if (closed) line.points.push_back(points.front());
  canvas.ink.push_back(std::move(line));
}

std::vector<std::vector<P2>> visibleInk(const Canvas& canvas, double minLength) {
  std::vector<std::vector<P2>> pieces;
  // Each segment is walked in steps of at most a quarter pixel; a step
  // shows when it lies on the picture and the sample under it was last
  // painted before the line was drawn. The pieces keep every step: the
  // tracer's simplification thins them like any other outline.
  constexpr double kStep = 0.25;
  for (const InkLine& line : canvas.ink) {
    std::vector<P2> piece;
    double pieceLength = 0.0;
    // Ends the current piece, keeping it only if it has two points and is long enough. The clear
    // also makes the vector usable again after the move.
    auto flush = [&] {
      if (piece.size() >= 2 && pieceLength >= minLength) pieces.push_back(std::move(piece));
      piece.clear();
      pieceLength = 0.0;
    };
    auto shows = [&](P2 p) {
      // Written as a negated test so that a NaN coordinate counts as off the picture too.
      if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < canvas.width && p.y < canvas.height)) return false;
      // A point just short of the edge can round up to the full width when scaled; the min keeps
      // it on the last sample.
      const int32_t sx = std::min(static_cast<int32_t>(p.x * canvas.scale), canvas.sampleWidth - 1);
      const int32_t sy = std::min(static_cast<int32_t>(p.y * canvas.scale), canvas.sampleHeight - 1);
      // A line stamped 4 shows over a shape stamped 3 and is hidden where one stamped 5 was
      // painted later.
      return canvas.stamps[sampleIndex(canvas, sx, sy)] <= line.stamp;
    };
    for (size_t i = 0; i + 1 < line.points.size(); ++i) {
      const P2 a = line.points[i], b = line.points[i + 1];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      // A segment one pixel long takes four steps. At least one is taken, so two equal points do
      // not divide by zero below.
      const int steps = std::max(1, static_cast<int>(std::ceil(length / kStep)));
      // The first segment includes its start; later ones start where the last ended.
      for (int s = i == 0 ? 0 : 1; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        const P2 p = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        if (!shows(p)) {
          // A hidden step breaks the line, and the next one that shows starts a new piece.
          flush();
          continue;
        }
        if (!piece.empty()) pieceLength += std::hypot(p.x - piece.back().x, p.y - piece.back().y);
        piece.push_back(p);
      }
    }
    // Without this the end of one line would be lost, as each line starts with a new piece.
    flush();
  }
  return pieces;
}

void fillGradient(Canvas& canvas, Rgb top, Rgb bottom) {
  // The gradient covers every sample, so it hides all ink drawn before it.
  const uint32_t stamp = canvas.nextStamp++;
  for (int32_t y = 0; y < canvas.sampleHeight; ++y) {
    // Divided by one less than the height, so the last row reaches the bottom colour exactly; a
    // single row takes the top colour.
    const double t =
        canvas.sampleHeight > 1 ? static_cast<double>(y) / (canvas.sampleHeight - 1) : 0.0;
    const Rgb c = mix(top, bottom, t);
    for (int32_t x = 0; x < canvas.sampleWidth; ++x) paint(canvas, x, y, stamp, c);
  }
}

// Fills by the even-odd rule: a sample is inside when an odd number of edges lie to one side of
// it, so where an outline overlaps itself twice over a hole appears.
void fillPolygon(Canvas& canvas, std::span<const P2> outline, Rgb colour) {
  if (outline.size() < 3) return;
  const uint32_t stamp = canvas.nextStamp++;
  std::vector<P2> points(outline.size());
  for (size_t i = 0; i < outline.size(); ++i) points[i] = toSamples(canvas, outline[i]);
  double minY = points[0].y, maxY = points[0].y;
  for (const P2& p : points) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // Only the rows of this box are used, hence the full width; each span is clipped in x on its
  // own.
  const PixelBox rows = boxOf(canvas, 0.0, minY, static_cast<double>(canvas.sampleWidth), maxY);
  std::vector<double> crossings;
  for (int32_t y = rows.y0; y <= rows.y1; ++y) {
    const double sy = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const P2& a = points[i];
      const P2& b = points[(i + 1) % points.size()];
      // Half-open in y so a vertex on the scan line counts once.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
        crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    // Edges are visited in outline order, so their crossings must be sorted before they can be
    // paired as entry and exit.
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Rounded by the same half-open rule as the rows, so two polygons sharing a side do not both
      // paint a sample on it.
      const int32_t x0 = std::max(firstPixel(crossings[i]), 0);
      const int32_t x1 = std::min(lastPixel(crossings[i + 1]), canvas.sampleWidth - 1);
      for (int32_t x = x0; x <= x1; ++x) paint(canvas, x, y, stamp, colour);
    }
  }
}

void fillEllipse(Canvas& canvas, P2 centreInPixels, double rxInPixels, double ryInPixels,
                 double angle, Rgb colour, double shade) {
  if (rxInPixels <= 0.0 || ryInPixels <= 0.0) return;
  const uint32_t stamp = canvas.nextStamp++;
  const P2 centre = toSamples(canvas, centreInPixels);
  const double rx = toSamples(canvas, rxInPixels), ry = toSamples(canvas, ryInPixels);
  // The longer radius in both directions covers the ellipse at any angle.
  const double reach = std::max(rx, ry);
  const PixelBox box =
      boxOf(canvas, centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach);
  const double c = std::cos(angle), s = std::sin(angle);
  for (int32_t y = box.y0; y <= box.y1; ++y) {
    for (int32_t x = box.x0; x <= box.x1; ++x) {
      const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
      // Turns the offset back by the angle and divides by the radii, so the ellipse becomes a unit
      // circle. With radii 10 and 5 and no angle, (6, 3) gives 0.72 and is inside, while (6, 4.5)
      // gives 1.17 and is not.
      const double u = (dx * c + dy * s) / rx;
      const double v = (-dx * s + dy * c) / ry;
      const double d2 = u * u + v * v;
      if (d2 > 1.0) continue;
      paint(canvas, x, y, stamp,
            shade > 0.0 ? shadeColour(colour, roundShade(std::sqrt(d2), shade)) : colour);
    }
  }
}

void fillCapsule(Canvas& canvas, P2 aInPixels, P2 bInPixels, double raInPixels, double rbInPixels,
                 Rgb colour, double shade) {
  // One radius may be zero, which makes a limb tapering to a point.
  if (raInPixels <= 0.0 && rbInPixels <= 0.0) return;
  const uint32_t stamp = canvas.nextStamp++;
  const P2 a = toSamples(canvas, aInPixels), b = toSamples(canvas, bInPixels);
  const double ra = toSamples(canvas, raInPixels), rb = toSamples(canvas, rbInPixels);
  const double reach = std::max(ra, rb);
  const PixelBox box = boxOf(canvas, std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach,
                             std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach);
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double length2 = ex * ex + ey * ey;
  for (int32_t y = box.y0; y <= box.y1; ++y) {
    for (int32_t x = box.x0; x <= box.x1; ++x) {
      const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
      // The nearest place on the axis, 0 at a and 1 at b. Clamping it rounds the ends; when both
      // ends coincide it stays 0 and the shape is a disc of radius ra.
      const double t = length2 > 0.0 ? std::clamp((px * ex + py * ey) / length2, 0.0, 1.0) : 0.0;
      const double dx = px - t * ex, dy = py - t * ey;
      // The radius changes evenly along the axis: from 10 to 4 it is 7 halfway.
      const double r = ra + (rb - ra) * t;
      // Skips the tip of a taper, where d / r below would divide by zero.
      if (r <= 0.0) continue;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > r) continue;
      paint(canvas, x, y, stamp, shade > 0.0 ? shadeColour(colour, roundShade(d / r, shade)) : colour);
    }
  }
}

void strokePolyline(Canvas& canvas, std::span<const P2> points, double radius, Rgb colour,
                    double shade) {
  // A single point has no segment to draw, so it becomes a dot.
  if (points.size() == 1) fillEllipse(canvas, points[0], radius, radius, 0.0, colour, shade);
  // Each segment is a capsule with its own stamp; their round ends overlap at the joints, so
  // corners show no gap.
  for (size_t i = 0; i + 1 < points.size(); ++i)
    fillCapsule(canvas, points[i], points[i + 1], radius, radius, colour, shade);
}
