// Objects: things that turn, tick, spin, beat and bounce, each drawn flat in
// a few tones of its hue with thin parts in ink.
#include "tools/scenes/scenes_objects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/scenes/mesh.h"
#include "tools/scenes/scene_kit.h"

namespace {

using Outline = std::vector<P2>;

// p turned by angle (radians, clockwise on screen since y points down) about `about`.
P2 turned(P2 p, P2 about, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  const double dx = p.x - about.x, dy = p.y - about.y;
  return {about.x + dx * cs - dy * sn, about.y + dx * sn + dy * cs};
}

// Vertices about every 3 pixels along an arc of radius r: smooth once traced.
int arcSteps(double r, double sweep) {
  return std::clamp(static_cast<int>(std::ceil(std::abs(sweep) * r / 3.0)), 2, 400);
}

// The points of an elliptical arc from angle a0 to a1 (radians, y down).
Outline arcPoints(P2 centre, double rx, double ry, double a0, double a1, double angle = 0.0) {
  Outline points;
  const int steps = arcSteps(std::max(rx, ry), a1 - a0);
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + (a1 - a0) * i / steps;
    points.push_back(turned({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)}, centre, angle));
  }
  return points;
}

Outline ellipseOutline(P2 centre, double rx, double ry, double angle = 0.0) {
  Outline points = arcPoints(centre, rx, ry, 0.0, kTau, angle);
  points.pop_back();  // the last point repeats the first
  return points;
}

// Corner cutting, a few rounds: a closed polygon of a few corners becomes a
// smooth closed curve inside it.
Outline rounded(const Outline& corners, int rounds = 4) {
  Outline points = corners;
  for (int r = 0; r < rounds; ++r) {
    Outline next;
    for (size_t i = 0; i < points.size(); ++i) {
      const P2 a = points[i], b = points[(i + 1) % points.size()];
      next.push_back({0.75 * a.x + 0.25 * b.x, 0.75 * a.y + 0.25 * b.y});
      next.push_back({0.25 * a.x + 0.75 * b.x, 0.25 * a.y + 0.75 * b.y});
    }
    points = std::move(next);
  }
  return points;
}

void fill(Canvas& c, const Outline& outline, Rgb colour) { fillPolygon(c, outline, colour); }
void disc(Canvas& c, P2 centre, double r, Rgb colour) { fillEllipse(c, centre, r, r, 0.0, colour, 0.0); }
void ink(Canvas& c, const Outline& points, bool closed = false) { inkPolyline(c, points, closed); }

// A one-way pulse: 0 before `at`, jumping to 1 there and dying away over
// `decay` (in the same units), so a thump shows on the picture after it lands.
double thump(double x, double at, double decay) {
  if (x < at) return 0.0;
  return std::exp(-(x - at) / decay);
}

// How far the floor under the die and the ball reaches behind the spot
// they touch down on, in pixels: room for their shadows to lie on it, well
// inside the floor. A narrow band left the shadow hanging from the floor's
// back edge, and it read as pasted under the floor rather than on it.
constexpr double kFloorDepth = 24.0;
// How much of a shadow's darkness is gone at the top of a hop: it fades
// as well as shrinks while the thing that casts it rises.
constexpr double kShadowFade = 0.55;

// ---- teapot ----

// A point of the pot's own frame (x towards the spout, y down, z towards the
// viewer when the pot faces sideways) seen after the pot turns by yaw.
struct PotView {
  P2 centre;
  double yaw = 0.0;
  P2 at(double x, double y) const { return {centre.x + x * std::cos(yaw), centre.y + y}; }
  double depth(double x) const { return x * std::sin(yaw); }
};

// A tube along a centreline in the pot's plane, radius r0 at its start and
// r1 at its end: overlapping round segments of one tone, so one outline.
void potTube(Canvas& c, const PotView& view, const Outline& line, double r0, double r1, Rgb colour) {
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double s0 = static_cast<double>(i) / static_cast<double>(line.size() - 1);
    const double s1 = static_cast<double>(i + 1) / static_cast<double>(line.size() - 1);
    fillCapsule(c, view.at(line[i].x, line[i].y), view.at(line[i + 1].x, line[i + 1].y),
                r0 + (r1 - r0) * s0, r0 + (r1 - r0) * s1, colour, 0.0);
  }
}

// ---- die ----

// Orthographic view of a unit-scale solid: world y up, the viewer on +z.
P2 project(V3 p, P2 centre, double scale) { return {centre.x + p.x * scale, centre.y - p.y * scale}; }

// ---- gears ----

// How far meshing gears' centres stand beyond the sum of their pitch radii,
// in modules: with the short teeth below, a tip clears the other gear's
// root by about half a module.
constexpr double kMeshClearance = 0.3;
// How far teeth reach beyond the pitch circle and root below it, in
// modules: short, stout teeth, so that the thin ones a gap wide enough to
// trace needs stay trapezoids rather than spikes.
constexpr double kAddendum = 0.8;
constexpr double kDedendum = 1.0;
// Half a tooth's thickness at the pitch circle, as a share of the pitch:
// much less than half the gap, so a tooth sits in the other gear's gap
// with a black band of about 8 pixels either side (teeth closer than that
// traced as one zigzag line shared by both gears).
constexpr double kToothHalf = 0.17;
// Flank slope against the radius: the straight-sided stand-in for an
// involute of this pressure angle.
constexpr double kFlankSlope = 0.15;  // tan(8.5 degrees)

struct GearSpec {
  int teeth = 12;
  double pitchRadius = 50.0;  // pixels; the module (pitchRadius * 2 / teeth) is shared by meshing gears
  P2 centre;
  Rgb body;
  Rgb hub;
};

// The toothed outline of a gear turned by angle (a tooth centred there):
// each tooth a trapezoid whose flanks lean in at the pressure angle from a
// broad root to a flat tip, the gaps between floored by the root circle.
Outline gearOutline(const GearSpec& g, double angle) {
  const double pitch = kTau / g.teeth;                  // radians per tooth
  const double module = 2.0 * g.pitchRadius / g.teeth;  // pixels
  const double tipR = g.pitchRadius + kAddendum * module, rootR = g.pitchRadius - kDedendum * module;
  const double halfAtPitch = kToothHalf * pitch * g.pitchRadius;  // pixels
  // A tooth's half-width at radius r, as an angle.
  const auto halfAngle = [&](double r) { return (halfAtPitch + (g.pitchRadius - r) * kFlankSlope) / r; };
  Outline points;
  const auto at = [&](double r, double a) { return P2{g.centre.x + r * std::cos(a), g.centre.y + r * std::sin(a)}; };
  for (int k = 0; k < g.teeth; ++k) {
    const double mid = angle + k * pitch;
    const double rootHalf = halfAngle(rootR), tipHalf = halfAngle(tipR);
    // The floor of the gap before this tooth.
    const double gap0 = mid - pitch + rootHalf, gap1 = mid - rootHalf;
    const int floorSteps = arcSteps(rootR, gap1 - gap0);
    for (int i = 0; i < floorSteps; ++i) points.push_back(at(rootR, gap0 + (gap1 - gap0) * i / floorSteps));
    // Up the leading flank, across the tip, down the trailing flank.
    constexpr int kFlankSteps = 6;
    for (int i = 0; i < kFlankSteps; ++i) {
      const double r = rootR + (tipR - rootR) * i / kFlankSteps;
      points.push_back(at(r, mid - halfAngle(r)));
    }
    const int tipSteps = arcSteps(tipR, 2.0 * tipHalf);
    for (int i = 0; i <= tipSteps; ++i) points.push_back(at(tipR, mid - tipHalf + 2.0 * tipHalf * i / tipSteps));
    for (int i = kFlankSteps - 1; i >= 0; --i) {
      const double r = rootR + (tipR - rootR) * i / kFlankSteps;
      points.push_back(at(r, mid + halfAngle(r)));
    }
  }
  return points;
}

// A gear: its toothed body, then spokes (the web between the hub and the
// rim cut into windows) or a ring of lightening holes, the hub, and the
// axle hole with a key notch so the hub is seen to turn.
void paintGear(Canvas& c, const GearSpec& g, double angle, int spokes, int holes) {
  fill(c, gearOutline(g, angle), g.body);
  const double module = 2.0 * g.pitchRadius / g.teeth;
  const double rootR = g.pitchRadius - kDedendum * module;
  const double hubR = (spokes > 0 || holes > 0 ? 0.3 : 0.5) * g.pitchRadius;
  if (spokes > 0) {
    // Windows between the spokes: annular sectors from just outside the
    // hub to the inside of the rim, their corners rounded.
    const double inner = hubR + 6.0, outer = rootR - 12.0;
    const double spokeHalf = 8.0;  // pixels
    for (int i = 0; i < spokes; ++i) {
      const double a0 = angle + kTau * i / spokes + spokeHalf / inner + 0.5 * kTau / spokes;
      const double a1 = angle + kTau * (i + 1) / spokes - spokeHalf / inner + 0.5 * kTau / spokes;
      const double b0 = angle + kTau * i / spokes + spokeHalf / outer + 0.5 * kTau / spokes;
      const double b1 = angle + kTau * (i + 1) / spokes - spokeHalf / outer + 0.5 * kTau / spokes;
      Outline window;
      for (int k = 0; k <= 6; ++k) {
        const double a = b0 + (b1 - b0) * k / 6.0;
        window.push_back({g.centre.x + outer * std::cos(a), g.centre.y + outer * std::sin(a)});
      }
      for (int k = 6; k >= 0; --k) {
        const double a = a0 + (a1 - a0) * k / 6.0;
        window.push_back({g.centre.x + inner * std::cos(a), g.centre.y + inner * std::sin(a)});
      }
      fill(c, rounded(window, 3), Rgb{});
    }
  }
  // Lightening holes between the hub and the teeth turn with the gear.
  const double holeOrbit = 0.5 * (hubR + rootR);
  const double holeR = 0.3 * (rootR - hubR);
  for (int i = 0; i < holes; ++i) {
    const double a = angle + kTau * (i + 0.5) / holes;
    disc(c, {g.centre.x + holeOrbit * std::cos(a), g.centre.y + holeOrbit * std::sin(a)}, holeR, Rgb{});
  }
  disc(c, g.centre, hubR, g.hub);
  const double axleR = std::max(8.0, 0.11 * g.pitchRadius);
  disc(c, g.centre, axleR, Rgb{});
  const P2 notchOut = {g.centre.x + (axleR + 5.0) * std::cos(angle), g.centre.y + (axleR + 5.0) * std::sin(angle)};
  fillCapsule(c, g.centre, notchOut, 4.5, 4.5, Rgb{}, 0.0);
}

// ---- spinning top ----

// Radius of the top's body (pixels) at height h above its tip: a steel
// point, a cone swelling out to the widest round (no corner there: both
// sides meet it level), a dome above narrowing to the handle.
constexpr double kTopPoint = 24.0, kTopWaist = 96.0, kTopCrown = 172.0;  // heights, pixels
constexpr double kTopWidest = 140.0;                                       // pixels
double topRadius(double h) {
  if (h <= kTopPoint) return 10.0 * std::max(h, 0.0) / kTopPoint;
  if (h <= kTopWaist) {
    const double u = (h - kTopPoint) / (kTopWaist - kTopPoint);
    return 10.0 + (kTopWidest - 10.0) * std::sin(kPi / 2 * u);
  }
  const double v = std::min(1.0, (h - kTopWaist) / (kTopCrown - kTopWaist));
  return 22.0 + (kTopWidest - 22.0) * std::pow(std::cos(kPi / 2 * v), 0.75);
}

}  // namespace

void teapot(Canvas& c, double t, double beats) {
  const double hue = 0.0;
  const Rgb bodyTone = hsv(hue, 0.8, 0.95);
  const Rgb partTone = hsv(hue, 0.85, 0.58);
  const Rgb knobTone = hsv(hue, 0.7, 1.0);
  // The pot swings to and fro about its upright axis: far enough for the
  // spout and handle to foreshorten and pass in front of and behind the
  // body, never so far that the handle hides behind it.
  const double yaw = 0.5 * std::sin(kTau * t);
  const PotView view{{W(c) * 0.5 - 6.0, H(c) * 0.56}, yaw};
  const P2 centre = view.centre;
  // The table it stands on: a floor band from behind the pot's flat foot
  // down to the bottom, the pot's shadow on it.
  const double footY = centre.y + 96.0;
  const Rgb tableTone = hsv(hue, 0.5, 0.3);
  floorWithShadow(c, footY, kFloorDepth, {centre.x, footY}, 150.0, 14.0, tableTone, hsv(hue, 0.6, 0.12));

  // Spout: a centreline from inside the belly up and out to the lip, the
  // spout a body-toned shape round it that flares where it leaves the
  // belly, so the two share one outline with a smooth join (a tube of
  // another tone laid over the belly's edge read as stuck on).
  Outline spout;
  for (int i = 0; i <= 20; ++i) {
    const double s = i / 20.0;
    spout.push_back({84.0 + 119.0 * s, 34.0 - 116.0 * std::pow(s, 1.5) + 18.0 * s * (1.0 - s)});
  }
  // Handle: a loop out from the shoulder round to the lower belly, its
  // ends sunk a few pixels into the belly and painted in the body's tone,
  // so handle and body share one outline where they join (a darker tube
  // laid over the belly showed its ends as stuck on), and its eye wide
  // enough to stay an open hole when the turn foreshortens it.
  Outline handle;
  for (int i = 0; i <= 24; ++i) {
    const double a = -2.3 + 4.6 * i / 24.0;
    handle.push_back({-150.0 - 52.0 * std::cos(a), 4.0 + 56.0 * std::sin(a)});
  }
  const bool spoutInFront = view.depth(1.0) >= 0.0;
  auto paintSpout = [&] {
    Outline sides[2];
    for (size_t i = 0; i < spout.size(); ++i) {
      const size_t i0 = i == 0 ? 0 : i - 1, i1 = std::min(i + 1, spout.size() - 1);
      const double dx = spout[i1].x - spout[i0].x, dy = spout[i1].y - spout[i0].y;
      const double len = std::hypot(dx, dy);
      const double s = static_cast<double>(i) / static_cast<double>(spout.size() - 1);
      const double half = 10.0 + 30.0 * std::pow(1.0 - s, 2.2);  // pixels, flaring into the belly
      for (int side = 0; side < 2; ++side) {
        const double k = side == 0 ? half : -half;
        sides[side].push_back(view.at(spout[i].x - dy / len * k, spout[i].y + dx / len * k));
      }
    }
    Outline shape = sides[0];
    shape.insert(shape.end(), sides[1].rbegin(), sides[1].rend());
    fill(c, shape, bodyTone);
    // The open mouth at the lip, a tone darker.
    const P2 lip = view.at(spout.back().x, spout.back().y);
    fillEllipse(c, lip, 11.0 * std::max(0.6, std::cos(yaw)), 7.0, -0.5, partTone, 0.0);
  };
  auto paintHandle = [&] { potTube(c, view, handle, 9.0, 9.0, bodyTone); };
  if (!spoutInFront) paintSpout();
  if (spoutInFront) paintHandle();

  // Body: a squat round belly, flat where it stands and where the lid sits.
  Outline body;
  const P2 belly = {centre.x, centre.y + 14.0};
  for (const P2& p : ellipseOutline(belly, 132.0, 98.0))
    body.push_back({p.x, std::clamp(p.y, centre.y - 68.0, footY)});
  fill(c, body, bodyTone);
  // Lid: a rim and a dome in one tone, the knob on top brighter.
  const double lidY = centre.y - 68.0;
  const std::array<P2, 4> rim = {P2{centre.x - 80, lidY + 2}, P2{centre.x + 80, lidY + 2},
                                 P2{centre.x + 80, lidY - 9}, P2{centre.x - 80, lidY - 9}};
  fillPolygon(c, rim, partTone);
  fill(c, arcPoints({centre.x, lidY - 8}, 64.0, 40.0, kPi, kTau), partTone);
  fillEllipse(c, {centre.x, lidY - 54}, 18.0, 14.0, 0.0, knobTone, 0.0);
  fillCapsule(c, {centre.x, lidY - 48}, {centre.x, lidY - 40}, 9.0, 9.0, knobTone, 0.0);

  if (spoutInFront) paintSpout();
  if (!spoutInFront) paintHandle();

  // Steam: two ink wisps curling up from the spout's mouth, each leaving
  // the lip and drifting up over a beat and a half as the next one rises.
  // Each a loose S that widens as it rises (steam spreading out), not
  // a tight squiggle, which read as a scribble over the lip.
  const P2 lip = view.at(spout.back().x, spout.back().y);
  for (int w = 0; w < 2; ++w) {
    const double phase = std::fmod(beats / 1.5 + 0.5 * w, 1.0);
    Outline wisp;
    for (int i = 0; i <= 14; ++i) {
      const double s = i / 14.0;
      // The two one above the other, never crossing: each climbs 44
      // pixels over its life while it is 18 to 28 pixels tall.
      const double rise = 8.0 + 44.0 * phase + (18.0 + 10.0 * phase) * s;
      const double spread = 3.0 + 9.0 * s;
      wisp.push_back({lip.x + 4.0 + spread * std::sin(kTau * (s * 0.75 + 0.5 * w - 0.6 * phase)), lip.y - rise});
    }
    ink(c, wisp);
  }
}

void heartBeat(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.85;
  // Lub-dub: a strong thump on the beat, a lighter one a third of a beat later.
  const double phase = beats - std::floor(beats);
  const double lub = thump(phase, 0.0, 0.14) + thump(phase, 1.0, 0.14);
  const double dub = thump(phase, 0.3, 0.12);
  const double size = 1.0 + 0.09 * lub + 0.06 * dub;
  const P2 centre = {W(c) * 0.5, H(c) * 0.51};
  const double k = 9.0 * size;  // pixels per unit of the heart curve
  Outline heart;
  const int steps = 260;
  for (int i = 0; i < steps; ++i) {
    const double a = kTau * i / steps;
    const double s = std::sin(a);
    const double x = 16.0 * s * s * s;
    const double y = 13.0 * std::cos(a) - 5.0 * std::cos(2 * a) - 2.0 * std::cos(3 * a) - std::cos(4 * a);
    heart.push_back({centre.x + k * x, centre.y - k * (y + 2.0)});
  }
  // A pulse trace across the picture behind the heart, as on a monitor,
  // scrolling left, with a spike (a small rise, the sharp peak, a dip and
  // a slow swell) on every beat; it stops a margin short of the sides, the
  // whole heart and trace framed alike. The trace breaks a clear gap short
  // of the heart's outline on either side, and the spikes die down to a
  // flat line as they near the heart (at its fullest swell), so no spike
  // is ever cut off at or fused onto the outline.
  constexpr double kTracePeriod = 150.0;  // pixels between spikes: one scrolls past per beat
  constexpr double kGap = 16.0, kCalm = 24.0, kRamp = 56.0;  // pixels
  const double traceY = centre.y + 36.0;
  // Half the heart's width along the trace's row, at scale k: the widest
  // crossing of the outline with that row.
  const auto halfWidthAt = [&](double scale) {
    double half = 0.0;
    for (int i = 0; i < steps; ++i) {
      const auto point = [&](int j) {
        const double a = kTau * j / steps;
        const double sn = std::sin(a);
        const double y = 13.0 * std::cos(a) - 5.0 * std::cos(2 * a) - 2.0 * std::cos(3 * a) - std::cos(4 * a);
        return P2{scale * 16.0 * sn * sn * sn, centre.y - scale * (y + 2.0)};
      };
      const P2 a = point(i), b = point(i + 1);
      if ((a.y - traceY) * (b.y - traceY) > 0.0 || a.y == b.y) continue;
      half = std::max(half, std::abs(a.x + (b.x - a.x) * (traceY - a.y) / (b.y - a.y)));
    }
    return half;
  };
  const double half = halfWidthAt(k), widest = halfWidthAt(9.0 * 1.15);
  const double traceEnd = W(c) * 0.5 - 14.0;  // pixels from the centre
  for (int side = -1; side <= 1; side += 2) {
    Outline trace;
    for (double d = half + kGap; d <= traceEnd; d += 2.0) {
      const double x = centre.x + side * d;
      const double u = std::fmod(x / kTracePeriod + beats + 100.0, 1.0);  // 0..1 along one period
      const auto bump = [u](double at, double widthShare) {
        const double e = (u - at) / widthShare;
        return std::exp(-e * e);
      };
      // Calm near the heart and again towards the trace's outer end, so
      // the line leaves the picture flat rather than stopping mid-spike
      // (a spike cut at the end read as a stray hook).
      const double calm = smooth(widest + kCalm, widest + kCalm + kRamp, d) *
                          (1.0 - smooth(traceEnd - kRamp - kCalm, traceEnd - kCalm, d));
      trace.push_back({x, traceY - calm * (9.0 * bump(0.3, 0.04) + 58.0 * bump(0.42, 0.018) -
                                           20.0 * bump(0.455, 0.015) + 12.0 * bump(0.62, 0.06))});
    }
    if (side < 0) std::reverse(trace.begin(), trace.end());
    ink(c, trace);
  }
  fill(c, heart, hsv(hue, 0.75, 0.72));
  // Two small hearts low in the corners below the trace, beating half a
  // beat after the big one like an echo, and rising and sinking a little:
  // the picture is a heart among hearts rather than a lone icon.
  for (int side = -1; side <= 1; side += 2) {
    const double echo = thump(std::fmod(phase + 0.5, 1.0), 0.0, 0.14);
    const double small = 2.1 * (1.0 + 0.12 * echo);
    const P2 at = {centre.x + side * W(c) * 0.34,
                   H(c) * 0.8 + 5.0 * std::sin(kPi * (beats + (side > 0 ? 1.0 : 0.0)) / 2.0)};
    Outline little;
    for (P2 p : heart)
      little.push_back({at.x + (p.x - centre.x) * small / k, at.y + (p.y - centre.y) * small / k});
    fill(c, little, hsv(hue, 0.7, side < 0 ? 0.95 : 0.5));
  }
  // A gloss on the left lobe: one ink stroke following the lobe's round
  // top a little inside the outline (a filled crescent traced as a
  // clumsy bar).
  ink(c, arcPoints({centre.x - 7.4 * k, centre.y - 8.4 * k}, 4.3 * k, 4.3 * k, kPi * 1.02, kPi * 1.42));
  // Pulse strokes fly out from each lobe after the lub.
  const double out = std::min(phase, 0.55) / 0.55;
  if (phase < 0.55) {
    for (int side = -1; side <= 1; side += 2) {
      for (int i = 0; i < 3; ++i) {
        const double a = -0.2 + 0.45 * i;  // radians above the outward horizontal
        const P2 dir = {side * std::cos(a), -std::sin(a)};
        const P2 from = {centre.x + side * 8.0 * k, centre.y - 9.0 * k};
        // Starting well clear of the lobe (a stroke touching the outline read
        // as a kink in it), ending where the picture's top still clears the
        // highest stroke.
        const double r0 = 9.0 * k + 14.0 + 16.0 * out, r1 = r0 + 18.0 * (1.0 - out) + 8.0;
        inkLine(c, {from.x + dir.x * r0, from.y + dir.y * r0}, {from.x + dir.x * r1, from.y + dir.y * r1});
      }
    }
  }
}

void gears(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.1;
  const Rgb bright = hsv(hue, 0.85, 0.98), dim = hsv(hue, 0.85, 0.6);
  // One module of 14 pixels for all three: few, stout teeth.
  GearSpec big{14, 98.0, {W(c) * 0.5 - 42.0, H(c) * 0.5 + 21.0}, bright, dim};
  GearSpec upper{9, 63.0, {}, dim, bright};
  GearSpec lower{7, 49.0, {}, dim, bright};
  const double toUpper = -0.68, toLower = 0.56;  // directions from the big gear's centre
  const double clearance = kMeshClearance * 2.0 * big.pitchRadius / big.teeth;
  const double dUpper = big.pitchRadius + upper.pitchRadius + clearance;
  const double dLower = big.pitchRadius + lower.pitchRadius + clearance;
  upper.centre = {big.centre.x + dUpper * std::cos(toUpper), big.centre.y + dUpper * std::sin(toUpper)};
  lower.centre = {big.centre.x + dLower * std::cos(toLower), big.centre.y + dLower * std::sin(toLower)};
  // Meshing gears turn in the inverse ratio of their teeth, each placed so a
  // tooth of one faces a gap of the other on the line between their centres.
  const double a = kTau * 0.3 * t + 0.1;
  auto meshed = [&](const GearSpec& g, double toward) {
    return toward + kPi - kPi / g.teeth - (a - toward) * big.teeth / g.teeth;
  };
  paintGear(c, big, a, 5, 0);
  paintGear(c, upper, meshed(upper, toUpper), 0, 4);
  paintGear(c, lower, meshed(lower, toLower), 0, 0);
}

void dice(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.6;
  // One hop per beat; in the air the die rolls a quarter turn, alternately
  // about the two level axes, and it lands on the beat.
  const double hop = std::floor(beats);
  const double p = beats - hop;
  // The rolls are quarter turns about the die's own level axes, and only
  // then is it turned about the upright: turned first, the rolls tipped it
  // onto an edge, and it landed on the beat balanced on one instead of
  // lying flat on a face.
  Mat3 rolls;
  for (int k = 0; k < static_cast<int>(hop); ++k)
    rolls = (k % 2 == 0 ? rotateX(kPi / 2) : rotateZ(-kPi / 2)) * rolls;
  const double roll = smooth(0.05, 0.95, p) * kPi / 2;
  rolls = (static_cast<int>(hop) % 2 == 0 ? rotateX(roll) : rotateZ(-roll)) * rolls;
  const Mat3 turn = rotateY(0.2) * rolls;
  const Mat3 view = rotateX(0.5) * rotateY(-0.62);
  const Mat3 pose = view * turn;

  // The die stands on a level floor seen from a little above: its lowest
  // corner in the world (y up), not on the screen, rests on the floor's
  // plane, so whichever corner or edge touches down lies on the floor,
  // the corners behind it higher up the picture, none below or above it.
  const double scale = 70.0;  // pixels per half side
  constexpr double kHopHeight = 44.0;  // pixels
  const double lift = 4.0 * p * (1.0 - p) * kHopHeight;
  double lowest = 1e9;
  for (int i = 0; i < 8; ++i) {
    const V3 corner = turn * V3{(i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0};
    lowest = std::min(lowest, corner.y);
  }
  // Where the floor's point straight under the die shows.
  const P2 spot = {W(c) * 0.5, H(c) * 0.83};
  const V3 up = view * V3{0.0, 1.0, 0.0};
  const double rise = -lowest + lift / scale;  // the die's centre above the floor, half sides
  const P2 centre = {spot.x + up.x * rise * scale, spot.y - up.y * rise * scale};

  // The floor reaches from behind the die's farthest contact to the
  // bottom; on it the shadow, a flattened disc straight under the die,
  // shrinking and fading as the die rises.
  const double spread = 1.0 - 0.3 * lift / kHopHeight;
  const Rgb floorTone = hsv(hue, 0.5, 0.2);
  const double floorDepth = 1.9 * scale * up.z;  // pixels from the spot to the floor's back edge
  floorWithShadow(c, spot.y, floorDepth, spot, 1.55 * scale * spread, 1.55 * scale * up.z * spread, floorTone,
                  mix(Rgb{}, floorTone, kShadowFade * lift / kHopHeight));

  struct Face {
    V3 normal, u, v;
    int pips;
  };
  // Opposite faces add up to seven; each axis has its own tone.
  const std::array<Face, 6> faces = {{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 1},
                                      {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 6},
                                      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 2},
                                      {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 5},
                                      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 3},
                                      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 4}}};
  // Pips in the face's own plane on a grid a little over half a half side
  // out, small enough to leave clear face between neighbours even where
  // the face is foreshortened to a third.
  constexpr double kPipGrid = 0.55, kPipRadius = 0.17;  // half sides
  static const std::array<std::vector<P2>, 6> layouts = {{
      {{0, 0}},
      {{-1, -1}, {1, 1}},
      {{-1, -1}, {0, 0}, {1, 1}},
      {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
      {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}},
      {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}},
  }};
  const auto faceQuad = [&](const Face& f) {
    const V3 n = pose * f.normal, u = pose * f.u, v = pose * f.v;
    Outline quad;
    for (const P2 corner : {P2{-1, -1}, P2{1, -1}, P2{1, 1}, P2{-1, 1}})
      quad.push_back(project(n + u * corner.x + v * corner.y, centre, scale));
    return quad;
  };
  const auto faceLevel = [](const Face& f) {
    return std::abs(f.normal.x) > 0 ? 1.0 : (std::abs(f.normal.y) > 0 ? 0.68 : 0.4);
  };
  // A face nearly edge-on is a sliver a few pixels wide along the outline,
  // whose two close edges traced as a kinking, wobbling line. Every facing
  // part is first painted in the tone of the face turned most to the
  // viewer, so a sliver merges into its neighbour and only broad faces get
  // their own tone, and every face shown in its own tone shows its pips.
  constexpr double kSliver = 0.2;  // n.z below which a face is a sliver
  const Face* broadest = &faces[0];
  for (const Face& f : faces)
    if ((pose * f.normal).z > (pose * broadest->normal).z) broadest = &f;
  for (const Face& f : faces)
    if ((pose * f.normal).z > 0.0) fill(c, faceQuad(f), hsv(hue, 0.75, faceLevel(*broadest)));
  for (const Face& f : faces) {
    const V3 n = pose * f.normal;
    if (n.z < kSliver) continue;
    const V3 u = pose * f.u, v = pose * f.v;
    fill(c, faceQuad(f), hsv(hue, 0.75, faceLevel(f)));
    for (const P2& at : layouts[static_cast<size_t>(f.pips - 1)]) {
      Outline pip;
      for (int i = 0; i < 40; ++i) {
        const double a = kTau * i / 40;
        pip.push_back(project(n + u * (kPipGrid * at.x + kPipRadius * std::cos(a)) +
                                  v * (kPipGrid * at.y + kPipRadius * std::sin(a)),
                              centre, scale));
      }
      fill(c, pip, Rgb{});
    }
  }
  // A sliver painted in its broad neighbour's tone leaves no tone edge
  // between them, so the broad face lost the edge along that side (the
  // front face ran on into a barely turned top). Ink that shared edge: the
  // two faces' normals meet it at their sum, and it runs along their cross
  // product.
  for (const Face& f : faces) {
    if ((pose * f.normal).z < kSliver) continue;
    for (const Face& g : faces) {
      const double gz = (pose * g.normal).z;
      if (gz <= 0.0 || gz >= kSliver) continue;
      const V3 a = f.normal, b = g.normal;
      if (std::abs(dot(a, b)) > 0.5) continue;  // the opposite face
      const V3 along = cross(a, b);
      const V3 mid = a + b;
      ink(c, {project(pose * (mid + along), centre, scale), project(pose * (mid - along), centre, scale)});
    }
  }
}

void basketball(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.05;
  const double floorY = H(c) * 0.92;
  // A ball over half the picture's height, bouncing no higher than keeps
  // its top a clear band below the picture's top edge.
  const double r = 108.0, bounce = 86.0;
  // One bounce per beat: touching down on the beat, squashed for a moment.
  const double p = beats - std::floor(beats);
  const double fromContact = std::min(p, 1.0 - p);
  const double height = 4.0 * p * (1.0 - p) * bounce;
  const double squash = 1.0 - 0.06 * std::max(0.0, 1.0 - fromContact / 0.09);
  const double ry = r * squash, rx = r / std::sqrt(squash);
  const P2 centre = {W(c) * 0.5, floorY - ry - height};

  const double spread = 1.0 - 0.45 * height / bounce;
  const Rgb floorTone = hsv(hue, 0.6, 0.4);
  floorWithShadow(c, floorY, kFloorDepth, {centre.x, floorY}, 106.0 * spread, 14.0 * spread, floorTone,
                  mix(hsv(hue, 0.7, 0.14), floorTone, kShadowFade * height / bounce));
  // The court: a boundary line along the floor, and the seams between its
  // boards running back to a point far above the picture's middle, so the
  // floor reads as a court seen from just above it. Seams stop short of
  // the shadow so its outline stays whole.
  inkLine(c, {0.0, floorY + 14.0}, {W(c), floorY + 14.0});
  const double farY = floorY - kFloorDepth, nearY = H(c);
  const double vanishX = W(c) * 0.5, vanishY = farY - 900.0;
  for (int k = -9; k <= 9; ++k) {
    const double nearX = vanishX + k * 72.0;
    const double farX = vanishX + (nearX - vanishX) * (farY - vanishY) / (nearY - vanishY);
    if (std::abs(nearX - centre.x) < 106.0 + 24.0) continue;
    inkLine(c, {farX, farY}, {nearX, nearY});
  }

  fillEllipse(c, centre, rx, ry, 0.0, hsv(hue, 0.85, 0.95), 0.0);

  // The seams as the ball is always drawn: a line across each way through
  // the middle and a curve either side bowing in towards it, each meeting
  // the outline square on. They turn with the ball, a quarter turn per beat.
  const double spin = -kTau * 0.25 * beats + 0.35;
  auto seam = [&](auto&& pointAt) {
    Outline line;
    for (int i = 0; i <= 40; ++i) {
      const P2 q = turned(pointAt(-1.0 + 2.0 * i / 40.0), {0.0, 0.0}, spin);
      line.push_back({centre.x + q.x * rx, centre.y + q.y * ry});
    }
    ink(c, line);
  };
  seam([](double s) { return P2{0.1 * (1.0 - s * s), s}; });
  seam([](double s) { return P2{s, -0.1 * (1.0 - s * s)}; });
  for (int side = -1; side <= 1; side += 2) {
    seam([side](double s) {
      const double y = 0.78 * s;
      return P2{side * (0.626 - 0.3 * (1.0 - s * s)), y};
    });
  }
}

void helix(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.78;
  const double amplitude = 82.0, ribbon = 9.0;  // pixels
  const double turnLength = 330.0;              // pixels per full turn along the axis
  const double spin = kTau * 0.7 * t;
  const P2 centre = {W(c) * 0.5, H(c) * 0.5};
  // The axis lies nearly level, leaning a little, so the whole molecule,
  // both ends included, spans the wide frame with a margin all round.
  const double tilt = -kPi / 2.0 + 0.25;
  const double top = -248.0, bottom = 248.0;
  const std::array<Rgb, 2> tones = {hsv(hue, 0.7, 0.98), hsv(hue, 0.75, 0.58)};
  auto strandX = [&](int s, double y) { return amplitude * std::sin(kTau * y / turnLength + spin + s * kPi); };
  auto strandDepth = [&](int s, double y) { return std::cos(kTau * y / turnLength + spin + s * kPi); };
  auto at = [&](double x, double y) { return turned({centre.x + x, centre.y + y}, centre, tilt); };
  // The rungs first, each from one strand's centreline to the other's: both
  // strands then paint over the ends, so a rung shows only in the gap
  // between them and never across a strand. Back halves next, near halves
  // over them.
  // None within a ribbon's width and more of a strand's end, where a rung
  // met the round cap and read as running on through it.
  for (double y = top + 2.5 * ribbon; y < bottom - 2.5 * ribbon; y += 24.0) {
    const double x0 = strandX(0, y), x1 = strandX(1, y);
    if (std::abs(x1 - x0) < 2.5 * ribbon) continue;
    inkLine(c, at(x0, y), at(x1, y));
  }
  // Where the strands meet at an end of the molecule, their round ends lay
  // one over the other and the back one's showed beside the front one's as
  // a doubled rim. There the back strand ends under the front one instead:
  // where it crosses it, if it does within kEndReach of the end, or else
  // as soon as its end clears the front one's.
  constexpr double kEndReach = 7.0;  // pixels along the axis
  const auto apartAt = [&](double y) { return std::abs(strandX(0, y) - strandX(1, y)); };
  const auto endOfBack = [&](double end, double inward) {
    double last = end;
    for (double d = 0.0; d <= kEndReach; d += 0.25)
      if (apartAt(end + inward * d) <= 0.1 * ribbon) last = end + inward * (d + 0.25);
    if (last != end) return last;
    for (double d = 0.0; d <= kEndReach; d += 0.25)
      if (apartAt(end + inward * d) >= 2.0 * ribbon) return end + inward * d;
    return end + inward * kEndReach;
  };
  std::array<double, 2> from = {top, top}, to = {bottom, bottom};
  if (apartAt(top) < 2.0 * ribbon || apartAt(top + kEndReach) <= 0.1 * ribbon) {
    const double cut = endOfBack(top, 1.0);
    from[strandDepth(0, cut) < strandDepth(1, cut) ? 0 : 1] = cut;
  }
  if (apartAt(bottom) < 2.0 * ribbon || apartAt(bottom - kEndReach) <= 0.1 * ribbon) {
    const double cut = endOfBack(bottom, -1.0);
    to[strandDepth(0, cut) < strandDepth(1, cut) ? 0 : 1] = cut;
  }
  for (int layer = 0; layer < 2; ++layer) {
    for (int s = 0; s < 2; ++s) {
      Outline run;
      auto flush = [&] {
        if (!run.empty()) strokePolyline(c, run, ribbon, tones[static_cast<size_t>(s)], 0.0);
        run.clear();
      };
      const size_t si = static_cast<size_t>(s);
      std::vector<double> heights = {from[si]};
      for (double y = top + 3.0; y < to[si]; y += 3.0)
        if (y > from[si]) heights.push_back(y);
      heights.push_back(to[si]);
      for (const double y : heights) {
        const bool near = strandDepth(s, y) >= 0.0;
        if (near != (layer == 1)) {
          if (!run.empty()) run.push_back(at(strandX(s, y), y));
          flush();
          continue;
        }
        run.push_back(at(strandX(s, y), y));
      }
      flush();
    }
  }
}

// A numeral's pen strokes in a cell 1 wide and 1.6 tall, y down: the
// clock's 12, 3, 6 and 9.
std::vector<Outline> digitStrokes(char digit) {
  // Arcs in cell units: a fixed count of vertices, a few pixels apart at
  // the numerals' size (arcPoints spaces them by the radius in pixels).
  const auto arcPoints = [](P2 centre, double rx, double ry, double a0, double a1) {
    constexpr int kSteps = 24;
    Outline points;
    for (int i = 0; i <= kSteps; ++i) {
      const double a = a0 + (a1 - a0) * i / kSteps;
      points.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
    }
    return points;
  };
  switch (digit) {
    case '1': return {{{0.25, 0.3}, {0.6, 0.0}, {0.6, 1.6}}};
    case '2': {
      Outline s = arcPoints({0.5, 0.45}, 0.48, 0.45, kPi, kTau + 0.55);
      s.push_back({0.0, 1.6});
      s.push_back({1.0, 1.6});
      return {s};
    }
    case '3': {
      Outline s = arcPoints({0.5, 0.4}, 0.45, 0.4, kPi + 0.5, kTau + kPi / 2);
      const Outline lower = arcPoints({0.5, 1.2}, 0.5, 0.4, -kPi / 2, kPi - 0.5);
      s.insert(s.end(), lower.begin() + 1, lower.end());
      return {s};
    }
    case '6':
    case '9': {
      Outline loop = arcPoints({0.5, 1.1}, 0.5, 0.5, 0.0, kTau);
      Outline stem = arcPoints({1.0, 1.1}, 1.0, 1.1, kPi, 1.5 * kPi - 0.15);
      if (digit == '9') {
        for (Outline* s : {&loop, &stem})
          for (P2& p : *s) p = {1.0 - p.x, 1.6 - p.y};
      }
      return {loop, stem};
    }
    default: return {};
  }
}

void clockFace(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.12;
  // A wall clock: the face in the head of a tall wooden case, and below it,
  // behind a window in the case, a pendulum swinging from side to side
  // once a beat, ticking as it passes the middle. The case's top is 10% of
  // the height clear of the picture's top, its foot as far from the bottom.
  const double r = 84.0;
  const double caseHalf = r + 20.0, caseBottom = H(c) * 0.9;
  const P2 centre = {W(c) * 0.5, H(c) * 0.1 + caseHalf};
  const double windowTop = centre.y + r + 21.0, windowBottom = caseBottom - 12.0, windowHalf = 50.0;
  {
    // The case: a round-topped head round the face over a narrower trunk,
    // a plinth at its foot.
    Outline body = arcPoints(centre, caseHalf, caseHalf, kPi, kTau);
    body.push_back({centre.x + caseHalf, centre.y + r + 4.0});
    body.push_back({centre.x + windowHalf + 16.0, windowTop - 6.0});
    body.push_back({centre.x + windowHalf + 16.0, caseBottom - 8.0});
    body.push_back({centre.x + windowHalf + 26.0, caseBottom});
    body.push_back({centre.x - windowHalf - 26.0, caseBottom});
    body.push_back({centre.x - windowHalf - 16.0, caseBottom - 8.0});
    body.push_back({centre.x - windowHalf - 16.0, windowTop - 6.0});
    body.push_back({centre.x - caseHalf, centre.y + r + 4.0});
    fill(c, body, hsv(hue, 0.75, 0.72));
    fill(c, rounded({{centre.x - windowHalf, windowTop}, {centre.x + windowHalf, windowTop},
                     {centre.x + windowHalf, windowBottom}, {centre.x - windowHalf, windowBottom}}, 3),
         hsv(hue, 0.8, 0.4));
    // The pendulum from its pivot behind the face's foot: an ink rod and a
    // round bob, swinging 0.3 radians either way, through the middle on
    // every beat.
    const P2 pivot = {centre.x, centre.y + r - 6.0};
    const double swing = 0.3 * std::sin(kPi * (beats + 0.5));
    const double length = windowBottom - 20.0 - pivot.y;
    const P2 bob = {pivot.x + length * std::sin(swing), pivot.y + length * std::cos(swing)};
    inkLine(c, pivot, bob);
    disc(c, bob, 14.0, hsv(hue, 0.85, 0.95));
  }
  disc(c, centre, r + 12.0, hsv(hue, 0.8, 0.5));
  disc(c, centre, r, hsv(hue, 0.6, 1.0));
  const Rgb dark = hsv(hue, 0.85, 0.3);
  // Ink ticks at the hours (no minute ticks: sixty specks crowd the face
  // and each traces as a tiny mark); the quarters carry their numerals
  // instead, upright, in ink.
  for (int i = 0; i < 12; ++i) {
    if (i % 3 == 0) continue;
    const double a = kTau * i / 12;
    const P2 dir = {std::sin(a), -std::cos(a)};
    inkLine(c, {centre.x + dir.x * r * 0.69, centre.y + dir.y * r * 0.69},
            {centre.x + dir.x * r * 0.94, centre.y + dir.y * r * 0.94});
  }
  // Ticks and numerals large for the face, so that none is a speck (a tick
  // or a numeral's loop 16 pixels across or less is a small mark).
  const double digitHeight = 0.32 * r, digitWidth = digitHeight / 1.6;
  for (const auto& [text, angle] : {std::pair{"12", 0.0}, std::pair{"3", kPi / 2}, std::pair{"6", kPi},
                                    std::pair{"9", 1.5 * kPi}}) {
    const std::string_view number = text;
    const double gap = 0.35 * digitWidth;
    const double width = static_cast<double>(number.size()) * (digitWidth + gap) - gap;
    const P2 mid = {centre.x + std::sin(angle) * r * 0.72, centre.y - std::cos(angle) * r * 0.72};
    for (size_t i = 0; i < number.size(); ++i) {
      const double left = mid.x - width / 2 + static_cast<double>(i) * (digitWidth + gap);
      for (Outline stroke : digitStrokes(number[i])) {
        for (P2& p : stroke) p = {left + p.x * digitWidth, mid.y - digitHeight / 2 + p.y * digitWidth};
        ink(c, stroke);
      }
    }
  }
  // A hand as a straight tapered bar out from the centre: a short stub
  // behind it (under the hub, whose 13-pixel radius covers its corners),
  // narrowing evenly from `base` to `tip` wide and ending in a short point;
  // widths in pixels. Straight sides trace as two clean lines (a swelling
  // leaf traced lumpy at this size).
  auto hand = [&](double angle, double length, double base, double tip) {
    const P2 dir = {std::sin(angle), -std::cos(angle)};
    const P2 side = {-dir.y, dir.x};
    auto pt = [&](double along, double across) {
      return P2{centre.x + dir.x * along + side.x * across, centre.y + dir.y * along + side.y * across};
    };
    const double shoulder = length - 0.6 * tip;
    const Outline bar = {pt(-9.0, -base * 0.5),   pt(shoulder, -tip * 0.5), pt(length, 0.0),
                         pt(shoulder, tip * 0.5), pt(-9.0, base * 0.5)};
    fill(c, bar, dark);
  };
  // The minute hand sweeps a quarter turn per beat from twelve; the hour
  // hand moves a twelfth as fast from ten, so the two always tell one time
  // (ten o'clock to a quarter to eleven over the clip) and never cross.
  const double minute = kTau * beats / 4.0;
  const double hour = kTau * 10.0 / 12.0 + minute / 12.0;
  // The hour hand short and broad; the minute hand long and slim,
  // stopping just short of the numerals (a hand over a numeral hid half
  // its strokes and left the rest as loose ticks).
  hand(hour, r * 0.42, 20.0, 11.0);
  hand(minute, r * 0.64, 9.0, 4.0);
  // The seconds hand ticks, jumping twice per beat: a thin ink line out
  // from under the hub, with no tail (a tail's counterweight traced as a
  // stray small circle beside the hub, and a bare tail as a loose tick
  // across the hour hand).
  const double second = kTau * std::floor(beats * 2.0) / 12.0 + 0.3;
  const P2 secondDir = {std::sin(second), -std::cos(second)};
  inkLine(c, centre, {centre.x + secondDir.x * r * 0.88, centre.y + secondDir.y * r * 0.88});
  disc(c, centre, 13.0, hsv(hue, 0.8, 0.62));
}

void spinningTop(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.36;
  const double floorY = H(c) * 0.93;
  const P2 tip = {W(c) * 0.5, floorY};
  // The top leans and sways as it precesses; all of it turns about its point.
  const double lean = 0.12 * std::sin(kTau * beats / 1.5);
  auto at = [&](double x, double h) { return turned({tip.x + x, tip.y - h}, tip, lean); };
  const Rgb bodyTone = hsv(hue, 0.75, 0.95), stripeTone = hsv(hue, 0.8, 0.55);
  const Rgb steel = hsv(hue, 0.3, 0.55);

  inkLine(c, {-2.0, floorY}, {W(c) + 2.0, floorY});  // the floor runs off both sides
  fillEllipse(c, {tip.x, floorY + 1.0}, 75.0, 9.0, 0.0, hsv(hue, 0.6, 0.28), 0.0);

  const double hTop = kTopCrown;
  Outline point;
  for (double h = 0.0; h <= 30.0; h += 2.0) point.push_back(at(topRadius(h), h));
  for (double h = 30.0; h >= 0.0; h -= 2.0) point.push_back(at(-topRadius(h), h));
  fill(c, point, steel);
  // The handle's stem behind the body, which hides its round foot: painted
  // over the body, the foot showed inside it as a U-shaped loop.
  fillCapsule(c, at(0.0, hTop - 12.0), at(0.0, hTop + 44.0), 9.0, 9.0, stripeTone, 0.0);
  // The body's outline, the same curve mirrored on both sides.
  Outline body;
  for (double h = kTopPoint; h < hTop; h += 1.5) body.push_back(at(topRadius(h), h));
  body.push_back(at(topRadius(hTop), hTop));
  body.push_back(at(-topRadius(hTop), hTop));
  for (double h = hTop - 1.5; h >= kTopPoint; h -= 1.5) body.push_back(at(-topRadius(h), h));
  fill(c, body, bodyTone);

  // Stripes round the body: each the strip between two meridians, so on
  // the near half it is widest in the middle and narrows towards the
  // sides as the body turns away, carried across by the spin; towards
  // the point and the crown the meridians close in like a globe's. An
  // edge turned to within kLimb of the side lies on the rim: closer in it
  // would leave a sliver of one tone along the rim, whose two close edges
  // traced as a doubled outline. Closing by angle keeps each edge one
  // meridian from end to end (closing by the gap in pixels bent it into a
  // hook near the narrow ends, where the gap is small all along).
  const int stripes = 5;
  const double width = kPi / stripes;       // each stripe's share of the turn, radians
  const double spin = kTau * 0.45 * beats;  // a fifth of a stripe period per picture
  const double belt0 = kTopPoint, belt1 = hTop;
  // Radians: a band of 24 pixels at the widest round, still about 9 where
  // the body is a third as wide; an edge moves about that far a picture
  // there anyway as the top spins, so its step onto the rim reads as motion.
  constexpr double kLimb = 0.6;
  auto edgeX = [](double a, double h) {
    const double toSide = kPi / 2 - std::abs(std::clamp(a, -kPi / 2, kPi / 2));
    return std::copysign(topRadius(h) * std::cos(toSide < kLimb ? 0.0 : toSide), a);
  };
  for (int k = 0; k < stripes; ++k) {
    // The stripe's near edge angle, wrapped into [-pi, pi).
    const double a0 = std::remainder(spin + kTau * k / stripes, kTau);
    for (const double shift : {-kTau, 0.0}) {
      const double lo = a0 + shift, hi = lo + width;
      if (hi <= -kPi / 2 || lo >= kPi / 2) continue;
      Outline stripe;
      for (double h = belt0; h <= belt1; h += 1.5) stripe.push_back(at(edgeX(std::max(lo, -kPi / 2), h), h));
      for (double h = belt1; h >= belt0; h -= 1.5) stripe.push_back(at(edgeX(std::min(hi, kPi / 2), h), h));
      fill(c, stripe, stripeTone);
    }
  }
  // The handle's knob; its stem is painted before the body.
  fillEllipse(c, at(0.0, hTop + 50.0), 17.0, 13.0, lean, stripeTone, 0.0);

  // Motion arcs beside the rim, round the way it spins.
  for (int side = -1; side <= 1; side += 2) {
    for (int i = 0; i < 2; ++i) {
      const double rx = 166.0 + 20.0 * i, ry = 30.0 + 8.0 * i;
      Outline arc;
      for (const P2& q : arcPoints({0.0, 0.0}, rx, ry, -0.55 + 0.1 * i, 0.12))
        arc.push_back(at(side * q.x, 92.0 - q.y));
      ink(c, arc);
    }
  }
}

void carDriving(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.62;
  const double roadY = H(c) * 0.84;
  const double farY = roadY - 50.0;  // the road's far edge, hidden behind the car
  const double speed = 150.0;        // pixels per beat the road passes under the car
  const double travelled = speed * beats;
  const double k = 1.05;             // car drawing scale
  const P2 base = {W(c) * 0.5 + 22.0, roadY};

  // Trees on the far verge drift past more slowly than the road, tall
  // enough to stand well above the car, which hides their trunks as it
  // passes in front; each trunk stands on the verge line and stops there.
  const double horizonY = H(c) * 0.42;
  const Rgb treeTone = hsv(0.35, 0.6, 0.42), trunkTone = hsv(0.08, 0.5, 0.35);
  inkLine(c, {0.0, farY}, {W(c), farY});
  inkLine(c, {0.0, horizonY}, {W(c), horizonY});
  // Over the clip's four beats they drift about 210 pixels; a third comes
  // in through the right side as the first nears the left.
  constexpr double kTree = 1.3;
  for (int i = 0; i < 3; ++i) {
    const double treeX = 250.0 + 270.0 * i - 0.35 * travelled;
    const std::array<P2, 4> trunk = {P2{treeX - 6.0 * kTree, horizonY}, P2{treeX + 6.0 * kTree, horizonY},
                                     P2{treeX + 4.0 * kTree, horizonY - 56.0 * kTree},
                                     P2{treeX - 4.0 * kTree, horizonY - 56.0 * kTree}};
    fillPolygon(c, trunk, trunkTone);
    disc(c, {treeX - 15.0 * kTree, horizonY - 55.0 * kTree}, 19.0 * kTree, treeTone);
    disc(c, {treeX + 15.0 * kTree, horizonY - 57.0 * kTree}, 20.0 * kTree, treeTone);
    disc(c, {treeX, horizonY - 74.0 * kTree}, 22.0 * kTree, treeTone);
  }

  // The near edge and the centre dashes scrolling back.
  inkLine(c, {0.0, roadY}, {W(c), roadY});
  const double dashPeriod = 70.0, dashLength = 36.0;
  const double dashShift = std::fmod(travelled, dashPeriod);
  for (double x = -dashPeriod - dashShift; x < W(c) + dashPeriod; x += dashPeriod)
    inkLine(c, {x, roadY + 28.0}, {x + dashLength, roadY + 28.0});

  // The body rides a little on its springs, dipping on the beat.
  const double bob = 3.0 * std::abs(std::sin(kPi * beats));
  auto car = [&](double x, double y) { return P2{base.x + k * x, base.y + k * y - bob}; };
  auto shape = [&](std::initializer_list<P2> corners, int rounds) {
    Outline points;
    for (const P2& q : corners) points.push_back(car(q.x, q.y));
    return rounded(points, rounds);
  };
  const Rgb bodyTone = hsv(hue, 0.75, 0.8), glass = hsv(hue, 0.7, 0.38);
  const Rgb tyre = hsv(hue, 0.5, 0.3), hubcap = hsv(hue, 0.3, 1.0);
  fill(c, shape({{-172, -28}, {-176, -88}, {-120, -98}, {60, -100}, {150, -86}, {174, -66}, {172, -28}}, 3),
       bodyTone);
  fill(c, shape({{-132, -94}, {-104, -160}, {30, -162}, {84, -94}}, 3), bodyTone);
  fill(c, shape({{-112, -104}, {-94, -146}, {-32, -148}, {-32, -104}}, 2), glass);
  fill(c, shape({{-18, -104}, {-18, -148}, {24, -148}, {64, -104}}, 2), glass);
  // Door seam, door handle and headlight.
  inkLine(c, car(-25, -96), car(-25, -36));
  inkLine(c, car(-62, -78), car(-46, -78));
  // The headlight set into the nose, inside its outline.
  fillEllipse(c, car(154, -70), 7.0, 10.0, 0.0, hsv(hue, 0.15, 1.0), 0.0);

  // Wheels roll with the road: turned by distance over radius.
  const double wheelR = 36.0 * k;
  const double roll = travelled / wheelR;
  for (const double wx : {-108.0, 110.0}) {
    const P2 hub = {base.x + k * wx, roadY - wheelR};
    disc(c, hub, wheelR, tyre);
    disc(c, hub, 0.53 * wheelR, hubcap);
    for (int s = 0; s < 5; ++s) {
      const double a = roll + kTau * s / 5;
      inkLine(c, {hub.x + 5.0 * std::cos(a), hub.y + 5.0 * std::sin(a)},
              {hub.x + 0.47 * wheelR * std::cos(a), hub.y + 0.47 * wheelR * std::sin(a)});
    }
  }
  // Speed lines trail the car.
  for (int i = 0; i < 3; ++i) {
    const double y = -62.0 - 22.0 * i;
    const double flick = 8.0 * std::sin(kTau * (beats + 0.3 * i));
    inkLine(c, car(-242 + flick, y), car(-190, y));
  }
}

void candle(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.08;
  const double cx = W(c) * 0.5;
  const double top = 150.0, base = 318.0;  // the candle's top rim and foot, picture y
  // The holder: a dish under the candle.
  fillEllipse(c, {cx, base + 6}, 120, 20, 0, hsv(hue, 0.8, 0.45), 0);
  // The candle, its melted rim a tone lighter, with drips of the same
  // light wax: one running down the front, slowly growing, and one over
  // the left edge, bulging out of the candle's side.
  const Rgb wax = hsv(hue + 0.02, 0.55, 0.75), melt = hsv(hue + 0.03, 0.3, 0.98);
  fill(c, {{cx - 40, top}, {cx + 40, top}, {cx + 40, base}, {cx - 40, base}}, wax);
  fillEllipse(c, {cx, top}, 40, 9, 0, melt, 0);
  const double drip = 58.0 + 14.0 * t;
  fill(c, rounded({{cx + 8, top + 4}, {cx + 24, top + 4}, {cx + 24, top + drip}, {cx + 16, top + drip + 12},
                   {cx + 8, top + drip}}, 3),
       melt);
  fill(c, rounded({{cx - 38, top - 3}, {cx - 20, top + 5}, {cx - 34, top + 30}, {cx - 38, top + 70},
                   {cx - 46, top + 78}, {cx - 49, top + 64}, {cx - 47, top + 14}, {cx - 44, top + 2}}, 3),
       melt);
  const double sway = 7.0 * std::sin(kTau * 0.75 * beats) + 3.0 * std::sin(kTau * 1.9 * beats);
  const double tall = 100.0 + 12.0 * std::sin(kTau * 1.3 * beats + 0.7);
  // The flame: a teardrop, round at its foot just above the wax and drawn
  // up to a point that sways and stretches to an uneven flicker; inside it
  // a dimmer core of the same shape. The wick, a dark stub, stands up out
  // of the wax through the flame's foot into the core, which covers its
  // burning end, so the flame is seen to sit on the wick (a flame whose
  // foot only met the wick's rounded tip read as floating off it).
  const double footY = top - 8.0;
  auto flame = [&](double width, double height, double bottom) {
    Outline shape;
    for (int i = 0; i < 72; ++i) {
      const double a = kTau * i / 72.0;  // 0 at the tip
      const double lean = std::pow(0.5 + 0.5 * std::cos(a), 2.0);  // 1 at the tip, 0 at the foot
      shape.push_back({cx + width * std::sin(a) * std::pow(std::sin(a / 2.0), 1.3) + sway * height / tall * lean,
                       bottom - height / 2.0 - height / 2.0 * std::cos(a)});
    }
    return shape;
  };
  const P2 root = {cx, footY};
  fill(c, flame(30.0, tall, footY), hsv(hue + 0.02, 0.85, 1.0));
  fillCapsule(c, {cx, top - 1}, {cx + 1.0, top - 26}, 4.0, 3.5, hsv(hue, 0.6, 0.22), 0);
  fill(c, flame(14.0, 0.45 * tall, footY - 12.0), hsv(hue + 0.06, 0.45, 0.7));
  // Rays of light round the flame, their length pulsing with the flicker
  // between 8 and 16 pixels: shorter, a ray read as a stray speck.
  for (int i = 0; i < 6; ++i) {
    const double a = -kPi / 2 + (i - 2.5) * 0.5;
    const double r0 = 72.0, r1 = r0 + 12.0 + 4.0 * std::sin(kTau * 1.3 * beats + i);
    const P2 from = {root.x + sway * 0.5, root.y - 44};
    inkLine(c, {from.x + r0 * std::cos(a), from.y + r0 * std::sin(a) * 0.8},
            {from.x + r1 * std::cos(a), from.y + r1 * std::sin(a) * 0.8});
  }
}
