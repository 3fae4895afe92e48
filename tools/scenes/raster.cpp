// Scan-line and per-pixel painting of the 2D primitives.
#include "tools/scenes/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The first and last pixel whose centre lies in [lo, hi): shapes that
// share an edge never both paint the pixels on it.
int32_t firstPixel(double lo) { return static_cast<int32_t>(std::ceil(lo - 0.5)); }
int32_t lastPixel(double hi) { return static_cast<int32_t>(std::ceil(hi - 0.5)) - 1; }

struct PixelBox {
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
};

PixelBox boxOf(const Canvas& canvas, double minX, double minY, double maxX, double maxY) {
  PixelBox box;
  box.x0 = std::max(firstPixel(minX), 0);
  box.y0 = std::max(firstPixel(minY), 0);
  box.x1 = std::min(lastPixel(maxX), canvas.width - 1);
  box.y1 = std::min(lastPixel(maxY), canvas.height - 1);
  return box;
}

Rgb& at(Canvas& canvas, int32_t x, int32_t y) {
  return canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) +
                       static_cast<size_t>(x)];
}

// Brightness across a round body: 1 on its axis, 1 - shade at its rim.
double roundShade(double distanceShare, double shade) {
  const double inside = std::sqrt(std::max(0.0, 1.0 - distanceShare * distanceShare));
  return 1.0 - shade + shade * inside;
}

}  // namespace

Rgb hsv(double hue, double saturation, double value) {
  double h = hue - std::floor(hue);
  h *= 6.0;
  const int sector = std::min(static_cast<int>(h), 5);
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

double shadeBand(double brightness) {
  return std::ceil(std::clamp(brightness, 0.0, 1.0) * kShadeBands) / kShadeBands;
}

Rgb shadeColour(Rgb colour, double brightness) {
  const double b = shadeBand(brightness);
  constexpr double kHighlight = 5.0 / 6.0;
  if (b <= kHighlight) return scaled(colour, b / kHighlight);
  return mix(colour, Rgb{1.0, 1.0, 1.0}, 0.3);
}

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Canvas makeCanvas(int32_t width, int32_t height) {
  Canvas canvas;
  if (width <= 0 || height <= 0) return canvas;
  canvas.width = width;
  canvas.height = height;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  canvas.pixels.assign(count, Rgb{});
  canvas.depth.assign(count, std::numeric_limits<double>::infinity());
  return canvas;
}

void clearDepth(Canvas& canvas) {
  std::fill(canvas.depth.begin(), canvas.depth.end(), std::numeric_limits<double>::infinity());
}

// Every picture is exposed a little below full scale: the show lifts all
// line colours to twice their mean lightness, so the mean must sit near a
// third for the lifted colours to stay saturated rather than pastel.
constexpr double kExposure = 0.85;

cv::Mat toPicture(const Canvas& canvas) {
  cv::Mat picture(canvas.height, canvas.width, CV_8UC3);
  for (int32_t y = 0; y < canvas.height; ++y) {
    auto* row = picture.ptr<uint8_t>(y);
    for (int32_t x = 0; x < canvas.width; ++x) {
      const Rgb& c = canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) +
                                   static_cast<size_t>(x)];
      const auto byte = [](double v) {
        return static_cast<uint8_t>(std::lround(clamp01(v * kExposure) * 255.0));
      };
      row[3 * x + 0] = byte(c.b);
      row[3 * x + 1] = byte(c.g);
      row[3 * x + 2] = byte(c.r);
    }
  }
  return picture;
}

void fillGradient(Canvas& canvas, Rgb top, Rgb bottom) {
  for (int32_t y = 0; y < canvas.height; ++y) {
    const double t = canvas.height > 1 ? static_cast<double>(y) / (canvas.height - 1) : 0.0;
    const Rgb c = mix(top, bottom, t);
    for (int32_t x = 0; x < canvas.width; ++x) at(canvas, x, y) = c;
  }
}

void fillPolygon(Canvas& canvas, std::span<const P2> outline, Rgb colour) {
  if (outline.size() < 3) return;
  double minY = outline[0].y, maxY = outline[0].y;
  for (const P2& p : outline) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const PixelBox rows = boxOf(canvas, 0.0, minY, static_cast<double>(canvas.width), maxY);
  std::vector<double> crossings;
  for (int32_t y = rows.y0; y <= rows.y1; ++y) {
    const double sy = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < outline.size(); ++i) {
      const P2& a = outline[i];
      const P2& b = outline[(i + 1) % outline.size()];
      // Half-open in y so a vertex on the scan line counts once.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
        crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const int32_t x0 = std::max(firstPixel(crossings[i]), 0);
      const int32_t x1 = std::min(lastPixel(crossings[i + 1]), canvas.width - 1);
      for (int32_t x = x0; x <= x1; ++x) at(canvas, x, y) = colour;
    }
  }
}

void fillEllipse(Canvas& canvas, P2 centre, double rx, double ry, double angle, Rgb colour,
                 double shade) {
  if (rx <= 0.0 || ry <= 0.0) return;
  const double reach = std::max(rx, ry);
  const PixelBox box =
      boxOf(canvas, centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach);
  const double c = std::cos(angle), s = std::sin(angle);
  for (int32_t y = box.y0; y <= box.y1; ++y) {
    for (int32_t x = box.x0; x <= box.x1; ++x) {
      const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
      const double u = (dx * c + dy * s) / rx;
      const double v = (-dx * s + dy * c) / ry;
      const double d2 = u * u + v * v;
      if (d2 > 1.0) continue;
      at(canvas, x, y) = shade > 0.0 ? shadeColour(colour, roundShade(std::sqrt(d2), shade)) : colour;
    }
  }
}

void fillCapsule(Canvas& canvas, P2 a, P2 b, double ra, double rb, Rgb colour, double shade) {
  if (ra <= 0.0 && rb <= 0.0) return;
  const double reach = std::max(ra, rb);
  const PixelBox box = boxOf(canvas, std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach,
                             std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach);
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double length2 = ex * ex + ey * ey;
  for (int32_t y = box.y0; y <= box.y1; ++y) {
    for (int32_t x = box.x0; x <= box.x1; ++x) {
      const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
      const double t = length2 > 0.0 ? std::clamp((px * ex + py * ey) / length2, 0.0, 1.0) : 0.0;
      const double dx = px - t * ex, dy = py - t * ey;
      const double r = ra + (rb - ra) * t;
      if (r <= 0.0) continue;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > r) continue;
      at(canvas, x, y) = shade > 0.0 ? shadeColour(colour, roundShade(d / r, shade)) : colour;
    }
  }
}

void strokePolyline(Canvas& canvas, std::span<const P2> points, double radius, Rgb colour,
                    double shade) {
  if (points.size() == 1) fillEllipse(canvas, points[0], radius, radius, 0.0, colour, shade);
  for (size_t i = 0; i + 1 < points.size(); ++i)
    fillCapsule(canvas, points[i], points[i + 1], radius, radius, colour, shade);
}
