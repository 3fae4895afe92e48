// Shared helpers of the scene painters.
#include "tools/scenes/scene_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

double smooth(double edge0, double edge1, double x) {
  const double u = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

double hash01(uint32_t n) {
  uint32_t x = n * 0x9E3779B1u;
  x ^= x >> 15;
  x *= 0x85EBCA77u;
  x ^= x >> 13;
  x *= 0xC2B2AE3Du;
  x ^= x >> 16;
  return static_cast<double>(x) / 4294967295.0;
}

Rgb tone(double hue, double level, double saturation) { return hsv(hue, saturation, level); }

void ground(Canvas& c, double y, Rgb colour) {
  const std::array<P2, 4> g = {P2{0, y}, P2{W(c), y}, P2{W(c), H(c)}, P2{0, H(c)}};
  fillPolygon(c, g, colour);
}

Pose placed(Pose pose, double x, double groundY, double h, double lift) {
  pose.height = h;
  pose.hip = {x, groundY - hipHeight(pose) - pose.lift * h - lift};
  return pose;
}

void inkEllipse(Canvas& c, P2 centre, double rx, double ry, double angle) {
  // Segments about 3 pixels long: smooth at any size once simplified.
  const int segments = std::clamp(static_cast<int>(kTau * std::max(rx, ry) / 3.0), 12, 256);
  std::vector<P2> ring;
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (int i = 0; i < segments; ++i) {
    const double a = kTau * i / segments;
    const double x = rx * std::cos(a), y = ry * std::sin(a);
    ring.push_back({centre.x + x * ca - y * sa, centre.y + x * sa + y * ca});
  }
  inkPolyline(c, ring, true);
}

void inkLine(Canvas& c, P2 a, P2 b) {
  const std::array<P2, 2> line = {a, b};
  inkPolyline(c, line);
}

void hills(Canvas& c, double shift, double baseY, double amplitude, double wavelength, Rgb colour) {
  std::vector<P2> outline;
  for (int x = 0; x <= c.width; x += 6)
    outline.push_back({static_cast<double>(x),
                       baseY - amplitude * (0.5 + 0.5 * std::sin((x + shift) / wavelength) *
                                                      std::cos((x + shift) / (wavelength * 2.7)))});
  outline.push_back({W(c), H(c)});
  outline.push_back({0, H(c)});
  fillPolygon(c, outline, colour);
}

namespace {
// Rows of a hatched shadow, pixels apart: wide enough apart that two rows
// never read as one doubled line.
constexpr double kHatchSpacing = 5.0;
// Shadows fainter than this (a share of the floor's value) are not drawn.
constexpr double kLeastShadow = 0.1;
}  // namespace

void floorWithShadow(Canvas& c, double contactY, double depth, P2 shadowCentre, double rx, double ry,
                     Rgb floor, Rgb shadow) {
  ground(c, contactY - depth, floor);
  // The shadow keeps inside the floor band: strokes that reached past the
  // floor's back edge would run into it.
  const double flat = std::min(ry, 0.8 * depth);
  const P2 centre = {shadowCentre.x, std::max(shadowCentre.y, contactY - depth + flat + 3.0)};
  // How much darker than the floor the shadow is: a thing high above its
  // floor casts a fainter shadow, hatched shorter.
  const double floorValue = std::max({floor.r, floor.g, floor.b});
  const double shadowValue = std::max({shadow.r, shadow.g, shadow.b});
  const double strength =
      floorValue > 0.0 ? std::clamp((floorValue - shadowValue) / floorValue, 0.0, 1.0) : 0.0;
  if (strength < kLeastShadow || rx <= 0.0 || flat <= 0.0) return;
  const double reach = 0.4 + 0.6 * strength;
  // Rows kHatchSpacing apart from the middle out, each the ellipse's width
  // at its height; the thing, painted after, hides the strokes under it.
  for (int k = 0;; ++k) {
    const double dy = k * kHatchSpacing;
    if (dy > 0.85 * flat && k > 0) break;
    const double half = rx * reach * std::sqrt(std::max(0.0, 1.0 - (dy / flat) * (dy / flat)));
    if (half < 4.0) break;
    for (const double sign : {1.0, -1.0}) {
      if (k == 0 && sign < 0.0) continue;
      const double y = centre.y + sign * dy;
      inkLine(c, {centre.x - half, y}, {centre.x + half, y});
    }
  }
}

void starField(Canvas& c, uint32_t count, uint32_t seed, double beats, double maxY) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = seed * 7919u + i * 3u;
    const P2 at = {8.0 + hash01(key) * (W(c) - 16.0), 8.0 + hash01(key + 1) * (maxY - 16.0)};
    // Arms of 4 to 8 pixels: long enough to stay a cross at any twinkle.
    const double arm = 4.75 + 2.5 * hash01(key + 2) + 0.75 * std::cos(kTau * (beats + hash01(key + 3)));
    inkLine(c, {at.x - arm, at.y}, {at.x + arm, at.y});
    inkLine(c, {at.x, at.y - arm}, {at.x, at.y + arm});
  }
}

void musicNote(Canvas& c, P2 head, double radius, Rgb colour, bool pair) {
  const double stem = radius * 3.6;
  const P2 top = {head.x + radius * 0.85, head.y - stem};
  fillEllipse(c, head, radius * 1.15, radius * 0.85, -0.35, colour, 0.0);
  inkLine(c, {top.x, head.y - radius * 0.3}, top);
  if (!pair) {
    const std::array<P2, 3> flag = {top, P2{top.x + radius * 1.2, top.y + radius * 1.3},
                                    P2{top.x + radius * 0.9, top.y + radius * 2.4}};
    inkPolyline(c, flag);
    return;
  }
  const P2 second = {head.x + radius * 3.4, head.y - radius * 0.6};
  const P2 secondTop = {second.x + radius * 0.85, second.y - stem};
  fillEllipse(c, second, radius * 1.15, radius * 0.85, -0.35, colour, 0.0);
  inkLine(c, {secondTop.x, second.y - radius * 0.3}, secondTop);
  inkLine(c, top, secondTop);
}
