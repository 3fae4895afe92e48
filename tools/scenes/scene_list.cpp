// The scenes. Each painter gets the clip's progress t (0 on the first
// picture, 1 on the last) and the same moment in beats of the music since
// the scene's start, so gaits and turns can land on the beat. Every scene
// is painted in one clear hue (the line colour is taken from the picture)
// over a dark background of a related hue.
#include "tools/scenes/scene_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "clock/timetable.h"
#include "tools/scenes/figure.h"
#include "tools/scenes/mesh.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * std::numbers::pi;

using Painter = void (*)(Canvas&, double t, double beats);

double W(const Canvas& c) { return static_cast<double>(c.width); }
double H(const Canvas& c) { return static_cast<double>(c.height); }

// Smooth 0..1 ramp of x between edge0 and edge1.
double smooth(double edge0, double edge1, double x) {
  const double u = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

// A deterministic hash of an integer into 0..1, for fixed layouts (building
// heights, star places); never seeded from anything outside.
double hash01(uint32_t n) {
  uint32_t x = n * 0x9E3779B1u;
  x ^= x >> 15;
  x *= 0x85EBCA77u;
  x ^= x >> 13;
  x *= 0xC2B2AE3Du;
  x ^= x >> 16;
  return static_cast<double>(x) / 4294967295.0;
}

// A field of dots in the scene's hue that swell on every beat in a wave
// running across the picture: the backdrop keeps time with the music and
// gives the line art a pulse of small rings behind the subject.
void dotField(Canvas& c, double hue, double beats, double spacing, double value) {
  const double pulse = 0.5 + 0.5 * std::cos(kTau * beats);
  for (double y = spacing * 0.5; y < H(c); y += spacing) {
    const double row = y / spacing;
    const double offset = static_cast<int>(row) % 2 == 0 ? 0.0 : spacing * 0.5;
    for (double x = spacing * 0.25 + offset; x < W(c); x += spacing) {
      const double wave = 0.5 + 0.5 * std::sin(x * 0.02 + y * 0.015 - kTau * beats * 0.25);
      const double r = spacing * (0.12 + 0.16 * wave * (0.6 + 0.4 * pulse));
      // A constant step above the backdrop's own ramp (0.10 at the top to
      // 0.30 at the bottom), so every dot stands out by the same amount.
      const double ground = 0.10 + 0.20 * y / H(c);
      fillEllipse(c, {x, y}, r, r, 0.0, hsv(hue, 0.6, ground + value * (0.8 + 0.4 * wave)), 0.0);
    }
  }
}

// Stars at fixed places (the same in every picture of a clip), twinkling
// in size with the beat.
void starField(Canvas& c, uint32_t count, uint32_t seed, double beats, double maxY) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = seed * 7919u + i * 3u;
    const double r = 1.5 + 2.0 * hash01(key + 2) *
                               (0.7 + 0.3 * std::cos(kTau * (beats + hash01(key + 3))));
    fillEllipse(c, {hash01(key) * W(c), hash01(key + 1) * maxY}, r, r, 0,
                hsv(0.14, 0.25, 0.85), 0);
  }
}

void backdrop(Canvas& c, double hue, double beats) {
  fillGradient(c, hsv(hue + 0.04, 0.55, 0.10), hsv(hue, 0.65, 0.30));
  dotField(c, hue, beats, 17.0, 0.2);
  clearDepth(c);
}

void ground(Canvas& c, double y, Rgb colour) {
  const std::array<P2, 4> g = {P2{0, y}, P2{W(c), y}, P2{W(c), H(c)}, P2{0, H(c)}};
  fillPolygon(c, g, colour);
}

// Places a pose with its feet on groundY, centred at x, standing height h.
Pose placed(Pose pose, double x, double groundY, double h, double lift = 0.0) {
  pose.height = h;
  pose.hip = {x, groundY - hipHeight(pose) - lift};
  return pose;
}

// ---- 1: the title ---------------------------------------------------------

void titleCard(Canvas& c, double t, [[maybe_unused]] double beats) {
  backdrop(c, 0.11, beats);
  const Rgb gold = hsv(0.11, 0.85, 0.95);
  const double size = 80.0;
  const double lineWidth = 4 * size * 1.35 - 0.35 * size;
  const double x = (W(c) - lineWidth) / 2.0;
  const double reveal = smooth(0.0, 0.8, t);
  drawTitle(c, "WIRE", {x, 30.0}, size, 9.0, std::min(1.0, reveal * 2.0), gold);
  drawTitle(c, "FOLK", {x, 200.0}, size, 9.0, std::max(0.0, reveal * 2.0 - 1.0), gold);
  // An underline drawn across as the words finish.
  const double bar = smooth(0.6, 1.0, t);
  if (bar > 0.0)
    fillCapsule(c, {x, 342.0}, {x + lineWidth * bar, 342.0}, 5.0, 5.0, scaled(gold, 0.8), 0.5);
  fillEllipse(c, {x - 8.0, 170.0}, 14.0 * (0.5 + reveal * 0.5), 14.0 * (0.5 + reveal * 0.5),
              0.0, gold, 0.7);
  fillEllipse(c, {x + lineWidth + 8.0, 170.0}, 14.0 * (0.5 + reveal * 0.5),
              14.0 * (0.5 + reveal * 0.5), 0.0, gold, 0.7);
}

// ---- folk -----------------------------------------------------------------

void groundMarks(Canvas& c, double groundY, double shift, Rgb colour) {
  for (int i = -1; i < 8; ++i) {
    const double x = std::fmod(i * 80.0 - shift, 640.0) + (i * 80.0 - shift < 0 ? 640.0 : 0.0) - 80.0;
    const std::array<P2, 4> mark = {P2{x, groundY + 18}, P2{x + 40, groundY + 18},
                                    P2{x + 34, groundY + 30}, P2{x - 6, groundY + 30}};
    fillPolygon(c, mark, colour);
  }
}

void folkWalking(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.55;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.9;
  ground(c, groundY, hsv(hue, 0.6, 0.35));
  groundMarks(c, groundY, beats * 60.0, hsv(hue, 0.5, 0.55));
  // Two steps per walk cycle, one step per beat.
  drawFigure(c, placed(walkPose(beats * 0.5), W(c) * 0.5, groundY, H(c) * 0.82), hsv(hue, 0.8, 0.95));
}

void folkJumping(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.85;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.93;
  ground(c, groundY, hsv(hue, 0.6, 0.35));
  const double phase = beats * 0.5;
  const double lift = std::max(0.0, std::sin(kTau * phase - kPi / 2)) * 50.0;
  drawFigure(c, placed(jumpPose(phase), W(c) * 0.5, groundY, H(c) * 0.72, lift),
             hsv(hue, 0.75, 0.95));
  // The shadow shrinks as the jumper rises.
  fillEllipse(c, {W(c) * 0.5, groundY + 10}, 70.0 - lift * 0.6, 8.0, 0.0, hsv(hue, 0.7, 0.2), 0.0);
}

void folkDancing(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.07;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.92;
  ground(c, groundY, hsv(hue, 0.6, 0.3));
  // Stage lights.
  for (int i = 0; i < 3; ++i) {
    const double cx = W(c) * (0.2 + 0.3 * i);
    const std::array<P2, 3> beam = {P2{cx, 0}, P2{cx - 60 + 40 * std::sin(beats + i), groundY},
                                    P2{cx + 60 + 40 * std::sin(beats + i), groundY}};
    fillPolygon(c, beam, hsv(hue + 0.02, 0.5, 0.42));
  }
  Pose pose = dancePose(beats * 0.5);
  pose.facingLeft = std::fmod(beats, 2.0) >= 1.0;
  drawFigure(c, placed(pose, W(c) * 0.5 + 30 * std::sin(kTau * beats / 4), groundY, H(c) * 0.8),
             hsv(hue, 0.85, 0.98));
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

void folkRunning(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.3;
  backdrop(c, hue, beats);
  hills(c, beats * 40.0, H(c) * 0.6, 90.0, 60.0, hsv(hue, 0.6, 0.3));
  hills(c, beats * 110.0, H(c) * 0.85, 40.0, 35.0, hsv(hue, 0.65, 0.45));
  const double groundY = H(c) * 0.93;
  ground(c, groundY, hsv(hue, 0.6, 0.25));
  // Two strides per beat; the runner bobs with each.
  const double phase = beats;
  const double bob = std::abs(std::sin(kTau * phase)) * 12.0;
  drawFigure(c, placed(runPose(phase), W(c) * 0.45, groundY, H(c) * 0.8, bob),
             hsv(hue, 0.8, 0.95));
}

// ---- objects --------------------------------------------------------------

Mesh teapotMesh() {
  Mesh pot = revolve({{0.001, -0.75}, {0.6, -0.75}, {0.85, -0.5}, {1.0, -0.1}, {0.95, 0.25},
                      {0.75, 0.5}, {0.45, 0.62}, {0.3, 0.66}},
                     48);
  appendMesh(pot, revolve({{0.3, 0.66}, {0.28, 0.78}, {0.12, 0.85}, {0.1, 0.95}, {0.14, 1.0},
                           {0.001, 1.04}},
                          32));
  std::vector<V3> spout;
  for (int i = 0; i <= 12; ++i) {
    const double s = i / 12.0;
    spout.push_back({0.85 + 0.55 * s, -0.2 + 0.75 * s * s + 0.25 * s, 0});
  }
  appendMesh(pot, tube(spout, 0.12, 16, false));
  std::vector<V3> handle;
  for (int i = 0; i <= 16; ++i) {
    const double a = kPi * 0.5 - kPi * i / 16.0;
    handle.push_back({-0.9 - 0.38 * std::cos(a), 0.05 + 0.38 * std::sin(a), 0});
  }
  appendMesh(pot, tube(handle, 0.07, 12, false));
  return pot;
}

void teapot(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.0;
  backdrop(c, hue, beats);
  const Mesh pot = transformed(teapotMesh(), rotateY(kTau * 0.75 * t + 0.6) * rotateZ(0.0), {});
  const Camera camera{{0, 1.0, 3.4}, {0, 0.05, 0}, {0, 1, 0}, 0.85};
  drawMesh(c, pot, camera, hsv(hue, 0.85, 1.0));
}

void torusKnot(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.76;
  backdrop(c, hue, beats);
  std::vector<V3> curve;
  for (int i = 0; i < 240; ++i) {
    const double a = kTau * i / 240.0;
    const double r = 1.0 + 0.42 * std::cos(3 * a);
    curve.push_back({r * std::cos(2 * a), 0.42 * std::sin(3 * a), r * std::sin(2 * a)});
  }
  const Mesh knot = transformed(tube(curve, 0.2, 18, true),
                                rotateY(kTau * 0.5 * t) * rotateX(1.1 + 0.3 * std::sin(kTau * t)), {});
  drawMesh(c, knot, {{0, 0, 4.2}, {0, 0, 0}, {0, 1, 0}, 0.8}, hsv(hue, 0.7, 1.0));
}

void gears(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.1;
  backdrop(c, hue, beats);
  const Camera camera{{0.4, -0.3, 6.0}, {0.1, -0.1, 0}, {0, 1, 0}, 0.8};
  const Light light{{-0.5, 0.6, 1.0}, 0.3};
  // Teeth mesh when the angles stay in the ratio of the tooth counts.
  const double a = kTau * 0.25 * t;
  drawMesh(c, transformed(gear(16, 1.3, 1.6, 0.3, 0.4), rotateZ(a) * rotateY(0.25), {-1.25, 0.2, 0}),
           camera, hsv(hue, 0.85, 1.0), light);
  drawMesh(c,
           transformed(gear(10, 0.75, 1.05, 0.2, 0.4), rotateZ(-a * 1.6 + kPi / 10) * rotateY(0.25),
                       {1.4, 0.85, 0}),
           camera, hsv(hue + 0.03, 0.8, 0.9), light);
  drawMesh(c,
           transformed(gear(12, 0.95, 1.25, 0.25, 0.4), rotateZ(-a * 1.333 + 0.1) * rotateY(0.25),
                       {1.1, -1.75, 0}),
           camera, hsv(hue - 0.02, 0.85, 0.95), light);
}

// The pips of one face of a die: count 1..6 in the usual layout, on the
// face whose outward normal is +-axis (0 x, 1 y, 2 z), as flattened domes.
Mesh diePips(int axis, double side, int count) {
  static const std::vector<std::vector<P2>> layouts = {
      {{0, 0}},
      {{-0.45, -0.45}, {0.45, 0.45}},
      {{-0.45, -0.45}, {0, 0}, {0.45, 0.45}},
      {{-0.45, -0.45}, {0.45, -0.45}, {-0.45, 0.45}, {0.45, 0.45}},
      {{-0.45, -0.45}, {0.45, -0.45}, {0, 0}, {-0.45, 0.45}, {0.45, 0.45}},
      {{-0.45, -0.45}, {0.45, -0.45}, {-0.45, 0}, {0.45, 0}, {-0.45, 0.45}, {0.45, 0.45}}};
  Mesh pips;
  Mesh dome = sphere(0.16, 6, 14);
  for (V3& p : dome.points) p.y *= 0.35;
  // The dome bulges along y; turn it to face along the wanted axis.
  Mat3 turn;
  if (axis == 0) turn = rotateZ(side > 0 ? -kPi / 2 : kPi / 2);
  if (axis == 1) turn = side > 0 ? Mat3{} : rotateX(kPi);
  if (axis == 2) turn = rotateX(side > 0 ? kPi / 2 : -kPi / 2);
  for (const P2& uv : layouts[static_cast<size_t>(count - 1)]) {
    V3 at{};
    const double coords[3] = {axis == 0 ? side : uv.x, axis == 1 ? side : (axis == 0 ? uv.x : uv.y),
                              axis == 2 ? side : uv.y};
    at = {coords[0], coords[1], coords[2]};
    appendMesh(pips, transformed(dome, turn, at));
  }
  return pips;
}

void dice(Canvas& c, double t, double beats) {
  const double hue = 0.6;
  backdrop(c, hue, beats);
  const Mesh cube = box({1, 1, 1});
  // Opposite faces add up to seven.
  Mesh dots = diePips(2, 1, 1);
  appendMesh(dots, diePips(2, -1, 6));
  appendMesh(dots, diePips(0, 1, 2));
  appendMesh(dots, diePips(0, -1, 5));
  appendMesh(dots, diePips(1, 1, 3));
  appendMesh(dots, diePips(1, -1, 4));
  const double bounce = std::abs(std::sin(kPi * beats / 2.0)) * 0.4;
  const Mat3 spin = rotateY(kTau * 0.6 * t) * rotateX(kTau * 0.35 * t + 0.5);
  const Camera camera{{0, 1.2, 5.0}, {0, 0, 0}, {0, 1, 0}, 0.8};
  drawMesh(c, transformed(cube, spin, {0, bounce - 0.2, 0}), camera, hsv(hue, 0.75, 1.0));
  drawMesh(c, transformed(dots, spin, {0, bounce - 0.2, 0}), camera, hsv(hue, 0.35, 1.0));
}

void folkPair(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.95;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.92;
  ground(c, groundY, hsv(hue, 0.6, 0.3));
  Pose a = dancePose(beats * 0.5);
  Pose b = dancePose(beats * 0.5 + 0.5);
  b.facingLeft = true;
  drawFigure(c, placed(a, W(c) * 0.3, groundY, H(c) * 0.75), hsv(hue, 0.75, 0.95));
  drawFigure(c, placed(b, W(c) * 0.7, groundY, H(c) * 0.75), hsv(hue - 0.03, 0.8, 0.9));
}

void folkCrowd(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.46;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.94;
  ground(c, groundY, hsv(hue, 0.6, 0.3));
  // Three rows, the far ones smaller and darker, all walking left to right.
  for (int row = 0; row < 3; ++row) {
    const double scale = 0.45 + 0.2 * row;
    const double y = groundY - (2 - row) * 45.0;
    for (int i = 0; i < 5 - row; ++i) {
      const double spacing = W(c) / (4.2 - row);
      double x = std::fmod(i * spacing + beats * 25.0 * scale + row * 40.0, W(c) + 80.0) - 40.0;
      drawFigure(c, placed(walkPose(beats * 0.5 + i * 0.3 + row * 0.17), x, y, H(c) * scale),
                 hsv(hue, 0.8, 0.55 + 0.2 * row));
    }
  }
}

void juggler(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.15;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.95;
  ground(c, groundY, hsv(hue, 0.6, 0.3));
  Pose p;
  p.upperArm[0] = p.upperArm[1] = 0.5;
  p.elbow[0] = 1.2 + 0.3 * std::sin(kTau * beats);
  p.elbow[1] = 1.2 + 0.3 * std::sin(kTau * beats + kPi);
  p.upperLeg[0] = -0.12;
  p.upperLeg[1] = 0.12;
  drawFigure(c, placed(p, W(c) * 0.5, groundY, H(c) * 0.6), hsv(hue, 0.8, 0.95));
  // Three balls on a figure-of-eight arc, one throw per beat.
  for (int i = 0; i < 3; ++i) {
    const double ph = beats / 1.5 + i / 3.0;
    const double a = kTau * ph;
    const double x = W(c) * 0.5 + 110.0 * std::sin(a);
    const double y = H(c) * 0.33 - 110.0 * std::abs(std::cos(a * 0.5 + 0.2)) + 40.0;
    fillEllipse(c, {x, y}, 20, 20, 0, hsv(hue + 0.03 * i, 0.9, 1.0), 0.8);
  }
}

// ---- places ---------------------------------------------------------------

double terrainHeight(double x, double z) {
  return 0.9 * std::sin(x * 0.35) * std::cos(z * 0.3) + 0.45 * std::sin(x * 0.8 + z * 0.6) +
         0.25 * std::cos(z * 1.1 - x * 0.4);
}

void terrainFlight(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.33;
  fillGradient(c, hsv(0.55, 0.6, 0.25), hsv(0.55, 0.4, 0.45));
  clearDepth(c);
  fillEllipse(c, {W(c) * 0.78, H(c) * 0.18}, 28, 28, 0, hsv(0.12, 0.6, 0.9), 0.3);
  const double z0 = -6.0 * t;
  const Mesh land = heightField(-14, 14, z0 - 22, z0 + 1.0, 56, 48, terrainHeight);
  const double bank = 0.25 * std::sin(kTau * t);
  const Camera camera{{0, 2.6, z0 + 3.0}, {0, 0.2, z0 - 6.0}, {std::sin(bank), std::cos(bank), 0}, 1.0};
  drawMesh(c, land, camera, hsv(hue, 0.75, 0.9), {{0.6, 0.8, 0.3}, 0.15});
}

void waves(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.56;
  fillGradient(c, hsv(hue, 0.5, 0.15), hsv(hue + 0.02, 0.4, 0.4));
  clearDepth(c);
  const double s = beats * 0.9;
  const Mesh sea = heightField(-9, 9, -16, 1.5, 60, 50, [s](double x, double z) {
    return 0.35 * std::sin(z * 1.1 + s * 2.0) + 0.18 * std::sin(x * 0.7 + z * 0.5 + s * 1.3) +
           0.08 * std::sin(x * 2.1 - s * 2.5);
  });
  drawMesh(c, sea, {{0, 2.2, 3.5}, {0, -0.2, -5}, {0, 1, 0}, 1.0}, hsv(hue, 0.8, 0.95),
           {{0.2, 0.7, -0.7}, 0.2});
}

void cityPass(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.7;
  fillGradient(c, hsv(hue, 0.6, 0.12), hsv(hue - 0.05, 0.6, 0.35));
  starField(c, 100, 15, beats, H(c) * 0.5);
  clearDepth(c);
  fillEllipse(c, {W(c) * 0.2, H(c) * 0.2}, 22, 22, 0, hsv(0.14, 0.3, 0.95), 0.2);
  Mesh city;
  for (int i = 0; i < 22; ++i) {
    for (int side = 0; side < 2; ++side) {
      const uint32_t key = static_cast<uint32_t>(i * 2 + side);
      const double h = 1.0 + 3.5 * hash01(key);
      const double w = 0.5 + 0.4 * hash01(key + 100);
      const double x = (side == 0 ? -1.0 : 1.0) * (1.6 + 1.2 * hash01(key + 200));
      appendMesh(city, transformed(box({w, h, w}), {}, {x, h - 1.0, -i * 2.0}));
    }
  }
  const double z = -14.0 * t;
  drawMesh(c, city, {{0.0, 0.8, z + 2.0}, {0.0, 1.2, z - 8.0}, {0, 1, 0}, 1.1}, hsv(hue, 0.7, 0.95),
           {{0.6, 0.5, 0.4}, 0.2});
}

// ---- growth ---------------------------------------------------------------

void branch(Canvas& c, P2 base, double angle, double length, double radius, int depth, double grown,
            double sway, Rgb wood, Rgb leaf) {
  if (grown <= 0.0 || depth > 7) return;
  const double share = std::min(1.0, grown);
  const double a = angle + sway * (depth + 1) * 0.02;
  const P2 end = {base.x + std::sin(a) * length * share, base.y - std::cos(a) * length * share};
  fillCapsule(c, base, end, radius, radius * 0.72, wood, 0.6);
  const double rest = grown - 1.0;
  if (depth >= 4 && share > 0.5)
    fillEllipse(c, end, 9.0 + depth, 6.0 + depth * 0.6, a, leaf, 0.6);
  if (rest <= 0.0) return;
  const double spread = 0.42 + 0.05 * (depth % 2);
  branch(c, end, a - spread, length * 0.74, radius * 0.72, depth + 1, rest * 1.25, sway, wood, leaf);
  branch(c, end, a + spread * 0.85, length * 0.7, radius * 0.72, depth + 1, rest * 1.2, sway, wood, leaf);
}

void treeGrowing(Canvas& c, double t, double beats) {
  const double hue = 0.28;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.95;
  ground(c, groundY, hsv(hue, 0.6, 0.25));
  const double grown = 6.5 * smooth(0.0, 0.92, t);
  branch(c, {W(c) * 0.5, groundY}, 0.0, H(c) * 0.27, 15.0, 0, grown, std::sin(kPi * beats / 2),
         hsv(0.17, 0.75, 0.7), hsv(hue, 0.85, 0.95));
}

void flowerOpening(Canvas& c, double t, double beats) {
  const double hue = 0.9;
  backdrop(c, hue, beats);
  const double open = smooth(0.0, 0.85, t);
  const P2 centre = {W(c) * 0.5, H(c) * 0.42};
  const Rgb stem = hsv(0.3, 0.7, 0.6);
  fillCapsule(c, {W(c) * 0.5, H(c)}, centre, 9, 7, stem, 0.5);
  fillEllipse(c, {W(c) * 0.5 - 50, H(c) * 0.8}, 50, 16, -0.5, stem, 0.5);
  fillEllipse(c, {W(c) * 0.5 + 50, H(c) * 0.72}, 50, 16, 0.5, stem, 0.5);
  // Outer ring then inner ring of petals; each petal swings out from the bud.
  for (int ring = 0; ring < 2; ++ring) {
    const int petals = ring == 0 ? 8 : 6;
    const double length = (ring == 0 ? 120.0 : 80.0) * (0.35 + 0.65 * open);
    for (int i = 0; i < petals; ++i) {
      const double spread = (i + 0.5 * ring) / petals * kTau * open + 0.05 * std::sin(beats);
      const double a = -kPi / 2 + spread - kTau * open * 0.5;
      const P2 mid = {centre.x + std::cos(a) * length * 0.5, centre.y + std::sin(a) * length * 0.5};
      fillEllipse(c, mid, length * 0.55, length * 0.22, a, hsv(hue + 0.02 * ring, 0.7, 0.95 - 0.1 * ring),
                  0.55);
    }
  }
  fillEllipse(c, centre, 26 * open + 6, 26 * open + 6, 0, hsv(0.13, 0.85, 0.95), 0.7);
}

void bird(Canvas& c, P2 at, double size, double flap, Rgb colour) {
  const double lift = std::sin(kTau * flap);
  fillEllipse(c, at, size * 0.5, size * 0.16, 0.0, colour, 0.5);
  fillEllipse(c, {at.x + size * 0.5, at.y - size * 0.05}, size * 0.14, size * 0.12, 0, colour, 0.5);
  for (int side = 0; side < 2; ++side) {
    const P2 elbow = {at.x - size * 0.05, at.y - lift * size * 0.45 - size * 0.05};
    const std::array<P2, 4> wing = {P2{at.x - size * 0.2, at.y}, P2{at.x + size * 0.2, at.y},
                                    P2{elbow.x + size * 0.1, elbow.y - size * 0.2 * (side ? 1 : 0.6)},
                                    P2{elbow.x - size * 0.35, elbow.y - size * 0.35 * lift}};
    fillPolygon(c, wing, scaled(colour, side == 0 ? 0.7 : 1.0));
  }
}

void flock(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.58;
  fillGradient(c, hsv(hue + 0.05, 0.5, 0.12), hsv(hue + 0.02, 0.5, 0.32));
  dotField(c, hue + 0.03, beats, 17.0, 0.15);
  for (int i = 0; i < 11; ++i) {
    const int rank = (i + 1) / 2;
    const double side = (i % 2 == 0) ? 1.0 : -1.0;
    const double x = W(c) * 0.62 - rank * 34.0 + 10.0 * std::sin(beats + i);
    const double y = H(c) * 0.45 + side * rank * 24.0 + 8.0 * std::sin(beats * 1.3 + i * 0.7);
    bird(c, {x, y}, 60.0 - rank * 3.0, beats * 1.0 + i * 0.13, hsv(hue + 0.03, 0.85, 0.95));
  }
}

// ---- more subjects --------------------------------------------------------

void planets(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.08;
  fillGradient(c, hsv(0.7, 0.6, 0.08), hsv(0.7, 0.5, 0.2));
  starField(c, 160, 19, beats, H(c));
  clearDepth(c);
  const Camera camera{{0, 3.0, 7.5}, {0, 0, 0}, {0, 1, 0}, 0.8};
  const Light light{{0.0, 0.3, 1.0}, 0.35};
  Mesh sun = sphere(1.1, 20, 32);
  drawMesh(c, sun, camera, hsv(hue + 0.04, 0.95, 0.85), {{0, 0.2, 1}, 0.7});
  const double radii[4] = {1.9, 2.7, 3.5, 4.4};
  const double sizes[4] = {0.25, 0.35, 0.45, 0.3};
  for (int i = 0; i < 4; ++i) {
    const double a = kTau * t * (0.9 - 0.15 * i) + i * 1.7;
    const V3 at = {radii[i] * std::cos(a), 0, radii[i] * std::sin(a)};
    drawMesh(c, transformed(sphere(sizes[i], 12, 20), {}, at), camera,
             hsv(hue - 0.02 * i, 0.8, 0.95), light);
    std::vector<V3> orbit;
    for (int k = 0; k < 96; ++k)
      orbit.push_back({radii[i] * std::cos(kTau * k / 96), -0.02, radii[i] * std::sin(kTau * k / 96)});
    drawMesh(c, tube(orbit, 0.02, 4, true), camera, hsv(hue, 0.6, 0.6), {{0, 1, 0}, 0.8});
  }
}

void windmill(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.13;
  backdrop(c, hue, beats);
  hills(c, 0.0, H(c) * 0.85, 50.0, 90.0, hsv(0.28, 0.6, 0.35));
  const P2 hub = {W(c) * 0.5, H(c) * 0.36};
  const std::array<P2, 4> tower = {P2{hub.x - 22, hub.y}, P2{hub.x + 22, hub.y},
                                   P2{hub.x + 52, H(c)}, P2{hub.x - 52, H(c)}};
  fillPolygon(c, tower, hsv(hue, 0.65, 0.7));
  const std::array<P2, 4> door = {P2{hub.x - 14, H(c) - 50}, P2{hub.x + 14, H(c) - 50},
                                  P2{hub.x + 14, H(c)}, P2{hub.x - 14, H(c)}};
  fillPolygon(c, door, hsv(hue, 0.7, 0.3));
  const double turn = kTau * beats / 8.0;
  for (int i = 0; i < 4; ++i) {
    const double a = turn + i * kPi / 2;
    const P2 dir = {std::cos(a), std::sin(a)};
    const P2 n = {-dir.y, dir.x};
    const std::array<P2, 4> sail = {
        P2{hub.x + dir.x * 30 + n.x * 5, hub.y + dir.y * 30 + n.y * 5},
        P2{hub.x + dir.x * 160 + n.x * 5, hub.y + dir.y * 160 + n.y * 5},
        P2{hub.x + dir.x * 160 + n.x * 40, hub.y + dir.y * 160 + n.y * 40},
        P2{hub.x + dir.x * 40 + n.x * 30, hub.y + dir.y * 40 + n.y * 30}};
    fillPolygon(c, sail, hsv(hue, 0.8, 0.95));
    fillCapsule(c, hub, {hub.x + dir.x * 165, hub.y + dir.y * 165}, 4, 3, hsv(hue, 0.7, 0.55), 0.4);
  }
  fillEllipse(c, hub, 14, 14, 0, hsv(hue, 0.7, 0.6), 0.6);
}

void fishSwimming(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.5;
  backdrop(c, hue, beats);
  for (int i = 0; i < 3; ++i) {
    const double size = 150.0 - 40.0 * i;
    const double x = W(c) * (0.55 - 0.2 * i) + 20 * std::sin(beats * 0.7 + i);
    const double y = H(c) * (0.3 + 0.27 * i) + 15 * std::sin(beats * 1.1 + i * 2);
    const double wiggle = 0.35 * std::sin(kTau * beats + i);
    const Rgb body = hsv(hue + 0.02 * i, 0.8, 0.95 - 0.1 * i);
    const P2 tailRoot = {x - size * 0.45, y};
    const std::array<P2, 3> tail = {
        tailRoot, P2{tailRoot.x - size * 0.4, tailRoot.y - size * 0.3 + wiggle * size * 0.3},
        P2{tailRoot.x - size * 0.4, tailRoot.y + size * 0.3 + wiggle * size * 0.3}};
    fillPolygon(c, tail, scaled(body, 0.8));
    const std::array<P2, 3> fin = {P2{x - size * 0.1, y - size * 0.18}, P2{x + size * 0.15, y - size * 0.2},
                                   P2{x - size * 0.25, y - size * 0.42}};
    fillPolygon(c, fin, scaled(body, 0.75));
    fillEllipse(c, {x, y}, size * 0.5, size * 0.24, wiggle * 0.15, body, 0.6);
    fillEllipse(c, {x + size * 0.3, y - size * 0.04}, size * 0.05, size * 0.05, 0, hsv(0, 0, 0.1), 0);
    fillEllipse(c, {x + size * 0.05, y + size * 0.05}, size * 0.12, size * 0.05, 0.5 + wiggle,
                scaled(body, 0.7), 0.3);
  }
  // Bubbles rising.
  for (int i = 0; i < 7; ++i) {
    const double y = std::fmod(H(c) - beats * 40.0 - i * 53.0 + 10 * H(c), H(c));
    fillEllipse(c, {W(c) * 0.85 + 12 * std::sin(i * 1.7 + beats), y}, 5 + i % 3 * 3, 5 + i % 3 * 3, 0,
                hsv(hue, 0.4, 0.8), 0.8);
  }
}

void bouncingBalls(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.02;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.9;
  ground(c, groundY, hsv(hue, 0.6, 0.3));
  for (int i = 0; i < 4; ++i) {
    const double r = 48.0 - 7.0 * i;
    // One bounce per beat, staggered by a quarter beat.
    const double ph = std::fmod(beats + i * 0.25, 1.0);
    const double height = 4.0 * ph * (1.0 - ph) * (H(c) * 0.55);
    const double squash = ph < 0.08 || ph > 0.92 ? 0.78 : 1.0;
    const double x = W(c) * (0.15 + 0.23 * i);
    fillEllipse(c, {x, groundY + 8}, r * (1.3 - height / H(c)), 7, 0, hsv(hue, 0.6, 0.18), 0);
    fillEllipse(c, {x, groundY - r * squash - height}, r / std::sqrt(squash), r * squash, 0,
                hsv(hue + 0.04 * i, 0.85, 1.0), 0.75);
  }
}

void helix(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.78;
  backdrop(c, hue, beats);
  Mesh strands;
  const Mat3 turn = rotateY(kTau * 0.5 * t) * rotateZ(0.5);
  for (int s = 0; s < 2; ++s) {
    std::vector<V3> curve;
    for (int i = 0; i <= 120; ++i) {
      const double y = -3.2 + 6.4 * i / 120.0;
      const double a = y * 1.4 + s * kPi;
      curve.push_back({std::cos(a), y, std::sin(a)});
    }
    appendMesh(strands, tube(curve, 0.16, 12, false));
  }
  for (int i = 0; i < 14; ++i) {
    const double y = -3.0 + 6.0 * i / 13.0;
    const double a = y * 1.4;
    appendMesh(strands, tube({{std::cos(a), y, std::sin(a)}, {0, y, 0}, {-std::cos(a), y, -std::sin(a)}},
                             0.07, 8, false));
  }
  drawMesh(c, transformed(strands, turn, {}), {{0, 0, 6.2}, {0, 0, 0}, {0, 1, 0}, 0.85},
           hsv(hue, 0.75, 1.0));
}

void balloon(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.05;
  // A sunset sky in the balloon's own warm hue.
  fillGradient(c, hsv(0.9, 0.6, 0.15), hsv(0.07, 0.7, 0.45));
  dotField(c, 0.03, t * kSceneBeats[23], 17.0, 0.15);
  clearDepth(c);
  for (int i = 0; i < 3; ++i)
    fillEllipse(c, {W(c) * (0.15 + 0.35 * i), H(c) * (0.2 + 0.25 * (i % 2)) + t * 120.0}, 50, 16, 0,
                hsv(0.06, 0.5, 0.7), 0.5);
  hills(c, 0.0, H(c) * 1.0 + t * 150.0, 60.0, 50.0, hsv(0.3, 0.6, 0.35));
  std::vector<P2> profile;
  for (int i = 0; i <= 20; ++i) {
    const double a = kPi * i / 20.0;
    profile.push_back({std::max(0.001, 1.0 * std::sin(a) * (1.0 - 0.25 * (1.0 - std::cos(a)) / 2.0) + (i == 20 ? 0.3 : 0.0)),
                       1.3 * std::cos(a)});
  }
  Mesh envelope = revolve(profile, 12);
  const double y = 0.9 - 1.0 * t;
  const Mat3 sway = rotateZ(0.08 * std::sin(kTau * t * 1.5)) * rotateY(kTau * 0.2 * t);
  const Camera camera{{0, 0, 6.0}, {0, 0, 0}, {0, 1, 0}, 0.9};
  drawMesh(c, transformed(envelope, sway, {0, y, 0}), camera, hsv(hue, 0.85, 1.0));
  const Mesh basket = transformed(box({0.22, 0.16, 0.22}), sway, sway * V3{0, -1.9, 0} + V3{0, y, 0});
  drawMesh(c, basket, camera, hsv(0.08, 0.7, 0.6));
  for (int k = 0; k < 4; ++k) {
    const double a = kPi / 4 + k * kPi / 2;
    const V3 top = sway * V3{0.32 * std::cos(a), -1.3, 0.32 * std::sin(a)} + V3{0, y, 0};
    const V3 bottom = sway * V3{0.2 * std::cos(a), -1.75, 0.2 * std::sin(a)} + V3{0, y, 0};
    drawMesh(c, tube({top, (top + bottom) * 0.5, bottom}, 0.02, 4, false), camera, hsv(0.08, 0.5, 0.5));
  }
}

void wavePolygon(Canvas& c, double baseY, double phase, double amplitude, Rgb colour) {
  std::vector<P2> outline;
  for (int x = 0; x <= c.width; x += 4)
    outline.push_back({static_cast<double>(x),
                       baseY + amplitude * std::sin(x / 38.0 + phase) + amplitude * 0.4 * std::sin(x / 15.0 - phase * 1.7)});
  outline.push_back({W(c), H(c)});
  outline.push_back({0, H(c)});
  fillPolygon(c, outline, colour);
}

void sailingBoat(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.6;
  backdrop(c, hue, beats);
  fillEllipse(c, {W(c) * 0.82, H(c) * 0.18}, 30, 30, 0, hsv(0.13, 0.5, 0.95), 0.3);
  wavePolygon(c, H(c) * 0.7, beats * 1.2, 8, hsv(hue, 0.7, 0.45));
  const double rock = 0.08 * std::sin(kPi * beats / 2);
  const double bx = W(c) * 0.45 + beats * 8.0, by = H(c) * 0.72 + 6 * std::sin(kPi * beats / 2);
  auto turned = [&](double x, double y) {
    return P2{bx + x * std::cos(rock) - y * std::sin(rock), by + x * std::sin(rock) + y * std::cos(rock)};
  };
  const std::array<P2, 4> hull = {turned(-130, -10), turned(130, -10), turned(95, 40), turned(-100, 40)};
  fillPolygon(c, hull, hsv(0.05, 0.75, 0.75));
  fillCapsule(c, turned(0, -10), turned(0, -230), 5, 4, hsv(0.08, 0.6, 0.5), 0.4);
  const std::array<P2, 3> main = {turned(8, -225), turned(8, -25), turned(120, -25)};
  fillPolygon(c, main, hsv(hue, 0.3, 0.95));
  const std::array<P2, 3> jib = {turned(-8, -210), turned(-8, -25), turned(-105, -25)};
  fillPolygon(c, jib, hsv(hue, 0.45, 0.85));
  wavePolygon(c, H(c) * 0.8, beats * 1.6 + 1.0, 10, hsv(hue, 0.8, 0.7));
}

void nightHills(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.64;
  fillGradient(c, hsv(hue, 0.7, 0.08), hsv(hue - 0.03, 0.6, 0.35));
  // Stars at fixed places, the moon rising through them.
  starField(c, 140, 26, beats, H(c) * 0.6);
  const double moonY = H(c) * (0.75 - 0.55 * smooth(0.0, 1.0, t));
  fillEllipse(c, {W(c) * 0.3, moonY}, 42, 42, 0, hsv(0.14, 0.35, 0.98), 0.35);
  fillEllipse(c, {W(c) * 0.3 + 18, moonY - 6}, 36, 38, 0, hsv(hue, 0.6, 0.12 + 0.1 * t), 0.0);
  for (int i = 0; i < 4; ++i) {
    const double x = std::fmod(i * 150.0 + t * 160.0, W(c) + 200.0) - 100.0;
    const double y = H(c) * (0.15 + 0.09 * i);
    for (int k = 0; k < 3; ++k)
      fillEllipse(c, {x + k * 32.0 - 32.0, y - (k == 1 ? 10 : 0)}, 34, 16, 0, hsv(hue, 0.35, 0.5 + 0.05 * i), 0.3);
  }
  hills(c, t * 60.0, H(c) * 0.7, 70.0, 70.0, hsv(hue, 0.7, 0.3));
  hills(c, t * 130.0 + 300.0, H(c) * 0.85, 50.0, 45.0, hsv(hue, 0.75, 0.45));
  hills(c, t * 240.0 + 700.0, H(c) * 0.97, 40.0, 30.0, hsv(hue + 0.02, 0.8, 0.6));
}

void train(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.0;
  backdrop(c, hue, beats);
  hills(c, beats * 20.0, H(c) * 0.6, 60.0, 80.0, hsv(hue, 0.5, 0.25));
  const double railY = H(c) * 0.82;
  ground(c, railY + 14, hsv(hue, 0.5, 0.2));
  fillCapsule(c, {0, railY + 14}, {W(c), railY + 14}, 3, 3, hsv(hue, 0.3, 0.6), 0);
  const double shift = beats * 70.0 - 250.0;
  for (int car = 0; car < 4; ++car) {
    const double x0 = W(c) - shift - car * 190.0;
    const double top = car == 0 ? railY - 150 : railY - 120;
    const std::array<P2, 4> body = {P2{x0 - 170, top}, P2{x0, top}, P2{x0, railY - 20}, P2{x0 - 170, railY - 20}};
    fillPolygon(c, body, hsv(hue, 0.8, 0.9 - 0.08 * car));
    for (int w = 0; w < 3; ++w) {
      const std::array<P2, 4> win = {P2{x0 - 155 + w * 52, top + 18}, P2{x0 - 115 + w * 52, top + 18},
                                     P2{x0 - 115 + w * 52, top + 55}, P2{x0 - 155 + w * 52, top + 55}};
      fillPolygon(c, win, hsv(0.13, 0.5, 0.9));
    }
    if (car == 0) {
      fillCapsule(c, {x0 - 40, top}, {x0 - 40, top - 40}, 14, 16, hsv(hue, 0.7, 0.6), 0.4);
      for (int p = 0; p < 3; ++p)
        fillEllipse(c, {x0 - 40 + p * 30, top - 60 - p * 25}, 18 + p * 6, 12 + p * 4, 0, hsv(hue, 0.1, 0.7), 0.4);
    }
    for (int w = 0; w < 2; ++w) {
      const P2 wheel = {x0 - 130 + w * 90, railY - 8};
      fillEllipse(c, wheel, 22, 22, 0, hsv(hue, 0.4, 0.35), 0.5);
      const double a = beats * 3.0;
      fillCapsule(c, {wheel.x - 18 * std::cos(a), wheel.y - 18 * std::sin(a)},
                  {wheel.x + 18 * std::cos(a), wheel.y + 18 * std::sin(a)}, 3, 3, hsv(hue, 0.3, 0.7), 0);
    }
  }
}

void clockFace(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.12;
  backdrop(c, hue, beats);
  const P2 centre = {W(c) * 0.5, H(c) * 0.5};
  const double r = H(c) * 0.45;
  fillEllipse(c, centre, r + 10, r + 10, 0, hsv(hue, 0.8, 0.6), 0.3);
  fillEllipse(c, centre, r, r, 0, hsv(hue, 0.8, 0.8), 0.15);
  for (int i = 0; i < 12; ++i) {
    const double a = kTau * i / 12;
    const P2 dir = {std::sin(a), -std::cos(a)};
    fillCapsule(c, {centre.x + dir.x * r * 0.8, centre.y + dir.y * r * 0.8},
                {centre.x + dir.x * r * 0.92, centre.y + dir.y * r * 0.92}, i % 3 == 0 ? 6 : 3,
                i % 3 == 0 ? 6 : 3, hsv(hue, 0.8, 0.35), 0.3);
  }
  // The minute hand sweeps a quarter per beat, the hour hand a twelfth of that.
  const double minute = kTau * beats / 4.0;
  const double hour = minute / 12.0 + 1.2;
  fillCapsule(c, centre, {centre.x + std::sin(hour) * r * 0.5, centre.y - std::cos(hour) * r * 0.5}, 9, 6,
              hsv(hue, 0.8, 0.3), 0.4);
  fillCapsule(c, centre, {centre.x + std::sin(minute) * r * 0.75, centre.y - std::cos(minute) * r * 0.75}, 6, 4,
              hsv(hue, 0.8, 0.35), 0.4);
  fillEllipse(c, centre, 12, 12, 0, hsv(hue, 0.9, 0.5), 0.5);
}

void butterfly(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.83;
  backdrop(c, hue, beats);
  const P2 body = {W(c) * 0.5 + 20 * std::sin(beats * 0.8), H(c) * 0.5 + 15 * std::sin(beats * 1.6)};
  // Two flaps per beat; the wings narrow as they fold towards the viewer.
  const double open = 0.25 + 0.75 * std::abs(std::cos(kPi * beats));
  for (int side = 0; side < 2; ++side) {
    const double dir = side == 0 ? -1.0 : 1.0;
    fillEllipse(c, {body.x + dir * 95 * open, body.y - 55}, 100 * open, 70, dir * 0.5,
                hsv(hue, 0.8, 0.95), 0.4);
    fillEllipse(c, {body.x + dir * 70 * open, body.y + 60}, 70 * open, 55, -dir * 0.4,
                hsv(hue + 0.05, 0.8, 0.85), 0.4);
    fillEllipse(c, {body.x + dir * 110 * open, body.y - 60}, 30 * open, 22, 0, hsv(hue - 0.08, 0.6, 0.6), 0.2);
    fillCapsule(c, {body.x, body.y - 70}, {body.x + dir * 40, body.y - 130}, 2, 2, hsv(hue, 0.5, 0.3), 0);
  }
  fillCapsule(c, {body.x, body.y - 70}, {body.x, body.y + 90}, 12, 7, hsv(hue, 0.6, 0.35), 0.5);
}

void rocket(Canvas& c, double t, double beats) {
  const double hue = 0.04;
  fillGradient(c, hsv(0.65, 0.6, 0.1), hsv(0.62, 0.5, 0.35));
  starField(c, 120, 30, beats, H(c) * 0.8);
  const double rise = std::pow(t, 1.8) * H(c) * 0.3;
  ground(c, H(c) * 0.9 + rise * 0.5, hsv(0.3, 0.3, 0.2));
  const double x = W(c) * 0.5, base = H(c) * 0.78 - rise;
  // Smoke billows left at the pad.
  for (int i = 0; i < 6; ++i)
    fillEllipse(c, {x + (i - 2.5) * 55.0 * (0.5 + t), H(c) * 0.88 + rise * 0.5 - 10},
                35 + 25 * t, 25 + 15 * t, 0, hsv(hue, 0.15, 0.65), 0.4);
  const double flicker = 1.0 + 0.2 * std::sin(kTau * beats * 3);
  fillEllipse(c, {x, base + 45 * flicker}, 20, 50 * flicker, 0, hsv(0.12, 0.9, 1.0), 0.3);
  fillEllipse(c, {x, base + 30}, 12, 30, 0, hsv(0.15, 0.5, 1.0), 0.2);
  const std::array<P2, 8> body = {P2{x - 28, base}, P2{x - 28, base - 170}, P2{x - 14, base - 215},
                                  P2{x, base - 230},  P2{x + 14, base - 215}, P2{x + 28, base - 170},
                                  P2{x + 28, base},   P2{x, base + 5}};
  fillPolygon(c, body, hsv(hue, 0.8, 0.95));
  const std::array<P2, 3> finL = {P2{x - 28, base - 60}, P2{x - 65, base + 10}, P2{x - 28, base}};
  const std::array<P2, 3> finR = {P2{x + 28, base - 60}, P2{x + 65, base + 10}, P2{x + 28, base}};
  fillPolygon(c, finL, hsv(hue, 0.85, 0.7));
  fillPolygon(c, finR, hsv(hue, 0.85, 0.7));
  fillEllipse(c, {x, base - 140}, 14, 14, 0, hsv(0.55, 0.5, 0.8), 0.5);
}

void ferrisWheel(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.92;
  backdrop(c, hue, beats);
  const P2 hub = {W(c) * 0.5, H(c) * 0.45};
  const double r = H(c) * 0.38;
  const Rgb steel = hsv(hue, 0.6, 0.75);
  const std::array<P2, 3> legs = {P2{hub.x, hub.y}, P2{hub.x - 90, H(c)}, P2{hub.x + 90, H(c)}};
  fillCapsule(c, legs[0], legs[1], 6, 8, steel, 0.4);
  fillCapsule(c, legs[0], legs[2], 6, 8, steel, 0.4);
  std::vector<P2> rim;
  for (int i = 0; i <= 48; ++i)
    rim.push_back({hub.x + r * std::cos(kTau * i / 48), hub.y + r * std::sin(kTau * i / 48)});
  strokePolyline(c, rim, 5, steel, 0.4);
  const double turn = kTau * beats / 16.0;
  for (int i = 0; i < 8; ++i) {
    const double a = turn + kTau * i / 8;
    const P2 end = {hub.x + r * std::cos(a), hub.y + r * std::sin(a)};
    fillCapsule(c, hub, end, 3, 3, steel, 0.3);
    const std::array<P2, 4> cab = {P2{end.x - 20, end.y + 8}, P2{end.x + 20, end.y + 8},
                                   P2{end.x + 15, end.y + 40}, P2{end.x - 15, end.y + 40}};
    fillCapsule(c, end, {end.x, end.y + 10}, 3, 3, steel, 0.3);
    fillPolygon(c, cab, hsv(hue + 0.03 * (i % 3), 0.85, 0.95));
  }
  fillEllipse(c, hub, 16, 16, 0, hsv(hue, 0.8, 0.6), 0.6);
}

void spinningTop(Canvas& c, double t, double beats) {
  const double hue = 0.36;
  backdrop(c, hue, beats);
  Mesh top = revolve({{0.001, -1.2}, {0.25, -1.0}, {0.9, -0.2}, {1.1, 0.1}, {1.0, 0.3}, {0.35, 0.45},
                      {0.15, 0.5}, {0.15, 1.2}, {0.001, 1.25}},
                     10);
  const double precess = kTau * 0.5 * t;
  const Mat3 pose = rotateY(precess) * rotateZ(0.25 + 0.05 * std::sin(kPi * beats)) * rotateY(kTau * 2.0 * t);
  const Camera camera{{0, 1.6, 4.8}, {0, -0.1, 0}, {0, 1, 0}, 0.85};
  Mesh floorPlate = heightField(-4, 4, -4, 2, 4, 4, [](double, double) { return -1.22; });
  drawMesh(c, floorPlate, camera, hsv(hue, 0.5, 0.35));
  drawMesh(c, transformed(top, pose, {0, 0, 0}), camera, hsv(hue, 0.8, 1.0));
}

void cyclist(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.5;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.92;
  ground(c, groundY, hsv(hue, 0.6, 0.3));
  groundMarks(c, groundY, beats * 90.0, hsv(hue, 0.5, 0.5));
  const double wr = 62.0;
  const P2 back = {W(c) * 0.3, groundY - wr}, front = {W(c) * 0.72, groundY - wr};
  const Rgb frame = hsv(hue, 0.8, 0.9);
  const double spin = kTau * beats * 0.5;
  for (const P2& w : {back, front}) {
    std::vector<P2> rim;
    for (int i = 0; i <= 36; ++i) rim.push_back({w.x + wr * std::cos(kTau * i / 36), w.y + wr * std::sin(kTau * i / 36)});
    strokePolyline(c, rim, 5, hsv(hue, 0.5, 0.6), 0.4);
    for (int s = 0; s < 4; ++s) {
      const double a = spin + kPi * s / 4;
      fillCapsule(c, {w.x - wr * std::cos(a), w.y - wr * std::sin(a)}, {w.x + wr * std::cos(a), w.y + wr * std::sin(a)},
                  1.5, 1.5, hsv(hue, 0.4, 0.6), 0);
    }
  }
  const P2 crank = {W(c) * 0.48, groundY - wr};
  const P2 seat = {W(c) * 0.42, groundY - wr - 100};
  const P2 bars = {W(c) * 0.66, groundY - wr - 115};
  fillCapsule(c, back, crank, 5, 5, frame, 0.4);
  fillCapsule(c, crank, seat, 5, 5, frame, 0.4);
  fillCapsule(c, seat, {bars.x - 10, bars.y + 20}, 5, 5, frame, 0.4);
  fillCapsule(c, {bars.x - 10, bars.y + 20}, crank, 5, 5, frame, 0.4);
  fillCapsule(c, bars, front, 5, 5, frame, 0.4);
  fillCapsule(c, back, seat, 4, 4, frame, 0.4);
  Pose rider;
  rider.lean = 0.55;
  rider.upperArm[0] = rider.upperArm[1] = 1.2;
  rider.elbow[0] = rider.elbow[1] = 0.1;
  // Legs follow the pedals: a rough two-joint reach, thigh forward, shin down.
  for (int i = 0; i < 2; ++i) {
    const double a = spin + (i == 0 ? kPi : 0.0);
    rider.upperLeg[i] = 1.0 + 0.45 * std::sin(a);
    rider.knee[i] = 1.1 + 0.45 * std::sin(a);
  }
  rider.height = 250.0;
  rider.hip = {seat.x, seat.y - 8};
  drawFigure(c, rider, hsv(hue + 0.04, 0.8, 1.0));
}

void circleDance(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.18;
  backdrop(c, hue, beats);
  ground(c, H(c) * 0.55, hsv(hue, 0.6, 0.25));
  fillEllipse(c, {W(c) * 0.5, H(c) * 0.72}, 80, 20, 0, hsv(0.06, 0.9, 0.9), 0.4);
  fillEllipse(c, {W(c) * 0.5, H(c) * 0.66}, 30, 45, 0, hsv(0.1, 0.9, 1.0), 0.5);
  // Six dancers round a fire, drawn back to front.
  std::array<std::pair<double, int>, 6> order{};
  for (int i = 0; i < 6; ++i) order[static_cast<size_t>(i)] = {std::sin(kTau * (i / 6.0 + beats / 12.0)), i};
  std::sort(order.begin(), order.end());
  for (const auto& [depth, i] : order) {
    const double a = kTau * (i / 6.0 + beats / 12.0);
    const double scale = 0.55 + 0.22 * depth;
    const double x = W(c) * 0.5 + std::cos(a) * 170.0;
    const double y = H(c) * 0.72 + depth * 70.0;
    Pose p = dancePose(beats * 0.5 + i * 0.5);
    p.facingLeft = std::sin(a) < 0;
    drawFigure(c, placed(p, x, y, H(c) * scale), hsv(hue, 0.8, 0.6 + 0.35 * (depth + 1) / 2));
  }
}

void jellyfish(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.8;
  backdrop(c, hue, beats);
  for (int j = 0; j < 3; ++j) {
    const double size = 110.0 - 28.0 * j;
    const double pulse = 0.5 + 0.5 * std::cos(kTau * (beats / 2.0 + j * 0.3));
    const double x = W(c) * (0.5 + 0.3 * (j == 1 ? -1 : j == 2 ? 1 : 0));
    const double y = H(c) * (0.35 + 0.15 * j) - beats * 6.0 * (1 + j * 0.2);
    for (int k = 0; k < 6; ++k) {
      std::vector<P2> tentacle;
      for (int s = 0; s <= 10; ++s)
        tentacle.push_back({x + (k - 2.5) * size * 0.16 * (0.7 + 0.3 * pulse) +
                                size * 0.12 * std::sin(s * 0.6 + beats * 3 + k),
                            y + s * size * 0.16});
      strokePolyline(c, tentacle, 2.5, hsv(hue + 0.05, 0.6, 0.7), 0.3);
    }
    const double rx = size * (0.75 + 0.25 * pulse), ry = size * (0.55 - 0.12 * pulse);
    std::vector<P2> bell;
    for (int i = 0; i <= 40; ++i) {
      const double a = kPi + kPi * i / 40.0;
      bell.push_back({x + rx * std::cos(a), y + ry * std::sin(a)});
    }
    for (int i = 0; i <= 8; ++i)
      bell.push_back({x + rx - 2 * rx * i / 8.0, y + (i % 2 == 0 ? 10.0 : 2.0)});
    fillPolygon(c, bell, hsv(hue, 0.75, 0.95 - 0.1 * j));
    fillEllipse(c, {x, y - ry * 0.45}, rx * 0.45, ry * 0.3, 0, hsv(hue - 0.05, 0.5, 1.0), 0.5);
  }
}

void cubeField(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.62;
  backdrop(c, hue, beats);
  Mesh field;
  for (int gz = 0; gz < 6; ++gz) {
    for (int gx = 0; gx < 7; ++gx) {
      const double x = (gx - 3) * 1.3, z = -gz * 1.3;
      const double h = 0.5 + 0.45 * std::sin(kPi * beats / 2.0 - (gx * 0.5 + gz * 0.7));
      appendMesh(field, transformed(box({0.5, h, 0.5}), {}, {x, h, z}));
    }
  }
  drawMesh(c, field, {{3.5, 5.5, 6.5}, {0, 0, -3.5}, {0, 1, 0}, 0.85}, hsv(hue, 0.75, 1.0),
           {{-0.5, 0.8, 0.4}, 0.2});
}

// ---- the closing figure ------------------------------------------------------

void closingWave(Canvas& c, double t, double beats) {
  const double hue = 0.55;
  backdrop(c, hue, beats);
  const double groundY = H(c) * 0.97;
  ground(c, groundY, hsv(hue, 0.6, 0.3));
  // The figure walks in, turns to the viewer and waves with both arms; the
  // last picture is the finale's starting point.
  const double arrive = smooth(0.0, 0.35, t);
  Pose p = arrive < 1.0 ? walkPose(beats * 0.5) : wavePose(beats);
  if (arrive >= 1.0) {
    const double raise = smooth(0.35, 0.6, t);
    Pose stand = wavePose(beats);
    for (int i = 0; i < 2; ++i) {
      stand.upperArm[i] *= raise;
      stand.elbow[i] *= raise;
    }
    p = stand;
  }
  drawFigure(c, placed(p, W(c) * (0.2 + 0.3 * arrive), groundY, H(c) * 0.74), hsv(hue, 0.8, 0.95));
}

struct SceneEntry {
  std::string_view subject;
  Painter paint;
};

// The montage scenes cut between earlier subjects; each cut keeps its own
// subject's motion running so every cut moves smoothly.
// Each montage keeps to one family of hues (blues, oranges, greens, violets,
// reds), because the line colour is smoothed over neighbouring pictures and
// a cut between opposite hues would blend them into grey.
constexpr std::array<std::array<uint32_t, 4>, 5> kMontageCuts = {{
    {2, 14, 9, 36}, {4, 8, 19, 28}, {5, 13, 16, 32}, {3, 7, 29, 35}, {10, 6, 27, 22}}};

}  // namespace

// Forward declaration for the montage painter, which calls the table.
static const std::array<SceneEntry, kSceneCount>& sceneTable();

namespace {

void montage(Canvas& c, uint32_t sceneNumber, uint32_t picture, uint32_t pictureCount) {
  const auto& cuts = kMontageCuts[sceneNumber - 37];
  const uint32_t perCut = (pictureCount + 3) / 4;
  const uint32_t cut = std::min<uint32_t>(picture / perCut, 3);
  const uint32_t source = cuts[cut];
  const double local = static_cast<double>(picture - cut * perCut) / static_cast<double>(perCut);
  // A stretch of the source clip's middle, played at the source's own pace.
  // Each cut lasts about half a beat of the montage, so half a beat of the
  // source's motion passes in it.
  const double beats = std::min(kSceneBeats[source - 1], 0.5 + local * 0.5);
  sceneTable()[source - 1].paint(c, 0.4 + local * 0.15, beats);
}

}  // namespace

static const std::array<SceneEntry, kSceneCount>& sceneTable() {
  static const std::array<SceneEntry, kSceneCount> table = {{
      {"title card WIREFOLK written on", titleCard},
      {"folk walking", folkWalking},
      {"folk jumping", folkJumping},
      {"folk dancing under stage lights", folkDancing},
      {"folk running past hills", folkRunning},
      {"a teapot turning", teapot},
      {"a torus knot tumbling", torusKnot},
      {"three meshing gears", gears},
      {"a die spinning and bouncing", dice},
      {"two folk dancing", folkPair},
      {"a crowd of folk walking", folkCrowd},
      {"folk juggling", juggler},
      {"a flight over rolling terrain", terrainFlight},
      {"ocean waves", waves},
      {"a city street passing", cityPass},
      {"a tree growing", treeGrowing},
      {"a flower opening", flowerOpening},
      {"a flock of birds", flock},
      {"planets orbiting a sun", planets},
      {"a windmill turning", windmill},
      {"fish swimming", fishSwimming},
      {"bouncing balls", bouncingBalls},
      {"a double helix turning", helix},
      {"a hot-air balloon rising", balloon},
      {"a sailing boat on the waves", sailingBoat},
      {"moonrise over night hills", nightHills},
      {"a steam train passing", train},
      {"a clock face, hands sweeping", clockFace},
      {"a butterfly flapping", butterfly},
      {"a rocket launching", rocket},
      {"a ferris wheel turning", ferrisWheel},
      {"a spinning top", spinningTop},
      {"folk riding a bicycle", cyclist},
      {"folk dancing round a fire", circleDance},
      {"jellyfish pulsing", jellyfish},
      {"a field of cubes rising in waves", cubeField},
      {"montage in blue: walk, waves, die, cubes", nullptr},
      {"montage in orange: dance, gears, planets, clock", nullptr},
      {"montage in green: run, terrain, tree, spinning top", nullptr},
      {"montage in violet: jump, knot, butterfly, jellyfish", nullptr},
      {"montage in red: pair, teapot, train, balls", nullptr},
      {"folk waving goodbye", closingWave},
  }};
  return table;
}

std::string_view sceneSubject(uint32_t sceneNumber) {
  if (sceneNumber < 1 || sceneNumber > kSceneCount) return {};
  return sceneTable()[sceneNumber - 1].subject;
}

void paintScene(Canvas& canvas, uint32_t sceneNumber, uint32_t picture, uint32_t pictureCount) {
  if (sceneNumber < 1 || sceneNumber > kSceneCount || pictureCount == 0 || picture >= pictureCount)
    return;
  clearDepth(canvas);
  if (sceneNumber >= 37 && sceneNumber <= 41) {
    montage(canvas, sceneNumber, picture, pictureCount);
    return;
  }
  const double t = pictureCount > 1 ? static_cast<double>(picture) / (pictureCount - 1) : 0.0;
  sceneTable()[sceneNumber - 1].paint(canvas, t, t * kSceneBeats[sceneNumber - 1]);
}
