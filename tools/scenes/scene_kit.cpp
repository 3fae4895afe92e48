// Shared helpers of the scene painters.
#include "tools/scenes/scene_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// Clamps x's place between the edges to 0..1, then bends it with a cubic whose slope is zero at
// both ends, so a motion driven by it starts and stops without a jerk. The edges must differ,
// since their difference is the divisor. For edges 0.5 and 1.0, x = 0.75 gives u = 0.5 and the
// result 0.5.
double smooth(double edge0, double edge1, double x) {
  const double u = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

// Unsigned arithmetic wraps, so the result is the same on every platform. Input 0 stays 0 through
// every step and gives exactly 0.0; the divisor is the largest 32-bit value, so 1.0 can occur too.
// Changing a constant moves every layout built on this hash.
double hash01(uint32_t n) {
  uint32_t x = n * 0x9E3779B1u;
  x ^= x >> 15;
  x *= 0x85EBCA77u;
  x ^= x >> 13;
  x *= 0xC2B2AE3Du;
  x ^= x >> 16;
  return static_cast<double>(x) / 4294967295.0;
}

// Mind the order of the arguments: level comes before saturation here, but after it in hsv.
Rgb tone(double hue, double level, double saturation) { return hsv(hue, saturation, level); }

void ground(Canvas& c, double y, Rgb colour) {
  const std::array<P2, 4> g = {P2{0, y}, P2{W(c), y}, P2{W(c), H(c)}, P2{0, H(c)}};
  fillPolygon(c, g, colour);
}

// Picture y grows downwards, so both flights are subtracted. The pose's own lift is a share of its
// height, while the lift argument is in pixels: at h = 400 a pose lift of 0.1 raises the hip by
// 40. The hip is worked out once, so bending the legs afterwards does not set the feet back on the
// ground.
Pose placed(Pose pose, double x, double groundY, double h, double lift) {
  pose.height = h;
  pose.hip = {x, groundY - hipHeight(pose) - pose.lift * h - lift};
  return pose;
}

// The number of segments follows the larger radius: 64 pixels gives 134, while very small rings
// keep 12 and large ones stop at 256.
void inkEllipse(Canvas& c, P2 centre, double rx, double ry, double angle) {
  // Segments about 3 pixels long: smooth at any size once simplified.
  const int segments = std::clamp(static_cast<int>(kTau * std::max(rx, ry) / 3.0), 12, 256);
  std::vector<P2> ring;
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (int i = 0; i < segments; ++i) {
    const double a = kTau * i / segments;
    const double x = rx * std::cos(a), y = ry * std::sin(a);
    // The point is turned about the origin before it is moved to the centre; with y downwards a
    // positive angle turns the ellipse clockwise.
    ring.push_back({centre.x + x * ca - y * sa, centre.y + x * sa + y * ca});
  }
  inkPolyline(c, ring, true);
}

void inkLine(Canvas& c, P2 a, P2 b) {
  const std::array<P2, 2> line = {a, b};
  inkPolyline(c, line);
}

// The product of sine and cosine stays within -1..1, so the line runs between baseY - amplitude
// and baseY and never dips below baseY.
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

namespace {

// A star outline of `points` points: tips outer pixels from the centre,
// the notches between them inner, the first tip straight up.
void inkStarOutline(Canvas& c, P2 at, int points, double outer, double inner) {
  std::vector<P2> outline;
  for (int k = 0; k < 2 * points; ++k) {
    const double a = kPi * k / points;
    const double r = k % 2 == 0 ? outer : inner;
    outline.push_back({at.x + r * std::sin(a), at.y - r * std::cos(a)});
  }
  inkPolyline(c, outline, true);
}

}  // namespace

void starMark(Canvas& c, P2 at, double brightness, double beats, double phase) {
  // 0..1 over each beat, swelling and fading smoothly.
  const double twinkle = 0.5 + 0.5 * std::cos(kTau * (beats + phase));
  if (brightness < 0.3) {
    // A ring 4 pixels across, four corners: with the show's line width it
    // is a round dot (three corners showed as a little triangle).
    const double r = 2.0;
    const std::array<P2, 4> ring = {P2{at.x, at.y - r}, P2{at.x + r, at.y}, P2{at.x, at.y + r},
                                    P2{at.x - r, at.y}};
    inkPolyline(c, ring, true);
  } else if (brightness < 0.72) {
    // The upright arm 9 to 16 pixels long, the level one under half as long.
    const double arm = 4.5 + 2.0 * (brightness - 0.3) / 0.42 + 1.5 * twinkle;
    inkLine(c, {at.x, at.y - arm}, {at.x, at.y + arm});
    inkLine(c, {at.x - 0.45 * arm, at.y}, {at.x + 0.45 * arm, at.y});
  } else if (brightness < 0.9) {
    // Narrow tips round a tight waist, so it reads as a sparkle, not a
    // diamond; the tips lengthen as it twinkles.
    inkStarOutline(c, at, 4, 5.5 + 1.5 * twinkle, 1.8);
  } else {
    inkStarOutline(c, at, 5, kStarReach - 0.8 * (1.0 - twinkle), 3.9);
  }
}

double starBrightness(uint32_t seed, uint32_t i) {
  return std::fmod(hash01(seed * 613u + 5u) + 0.6180339887 * static_cast<double>(i), 1.0);
}

void starField(Canvas& c, uint32_t count, uint32_t seed, double beats, double maxY) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = seed * 7919u + i * 3u;
    // Kept kStarReach and a few pixels more inside the picture (clear of
    // its top rows) and above maxY;
    // each star in its own share of the width, so they spread across the
    // sky instead of bunching.
    const double across = (static_cast<double>(i) + 0.15 + 0.7 * hash01(key)) / count;
    const P2 at = {12.0 + across * (W(c) - 24.0), 14.0 + hash01(key + 1) * (maxY - 26.0)};
    starMark(c, at, starBrightness(seed, i), beats, hash01(key + 3));
  }
}

std::vector<P2> emberStreak(P2 base, double size, uint32_t k, uint32_t count, double beats) {
  const uint32_t key = 3401u + 7u * k;
  // Each ember its own lane across the fire (the golden ratio spreads any
  // number of them evenly), drifting outwards as it climbs.
  const double lane = 1.1 * (std::fmod(0.3 + 0.6180339887 * k, 1.0) - 0.5);
  // Where the ember is at the share s of its life: it leaves the flame
  // 1.2 of the size up and climbs 1.7 more, swaying on its way.
  const auto along = [&](double s) {
    return P2{base.x + size * (lane * (1.0 + 0.5 * s) + 0.25 * std::sin(kTau * (0.8 * s + hash01(key + 1)))),
              base.y - size * (1.2 + 1.7 * s)};
  };
  const double stagger = count > 0 ? static_cast<double>(k) / count : 0.0;
  const double s = std::fmod(beats / kEmberLife + stagger + 10.0, 1.0);
  // The streak's length shrinks with age, a share of the size: 0.26 (13
  // pixels at a size of 50) on leaving the flame, 0.08 (4) at the end.
  // Measured along the way back, which sways, so a sideways swing never
  // stretches it out again.
  const double length = size * (0.08 + 0.18 * (1.0 - s));
  std::vector<P2> streak = {along(s)};
  double walked = 0.0, u = s;
  P2 at = streak.front();
  while (walked < length) {
    u -= 0.002;
    const P2 next = along(u);
    const double step = std::hypot(next.x - at.x, next.y - at.y);
    if (walked < 0.5 * length && walked + step >= 0.5 * length) streak.push_back(next);
    walked += step;
    at = next;
  }
  streak.push_back(at);
  return streak;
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
  // Both stems have the same length and offset from their heads, so the beam runs parallel to the
  // line between the heads.
  inkLine(c, top, secondTop);
}
