// Objects: things that turn, tick, spin and bounce.
#include "tools/scenes/scenes_objects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "clock/timetable.h"
#include "tools/scenes/figure.h"
#include "tools/scenes/mesh.h"
#include "tools/scenes/scene_kit.h"

namespace {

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

}  // namespace

void teapot(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.0;
  const Mesh pot = transformed(teapotMesh(), rotateY(kTau * 0.75 * t + 0.6) * rotateZ(0.0), {});
  const Camera camera{{0, 1.0, 3.4}, {0, 0.05, 0}, {0, 1, 0}, 0.85};
  drawMesh(c, pot, camera, hsv(hue, 0.85, 1.0));
}

void torusKnot(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.76;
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

void dice(Canvas& c, double t, double beats) {
  const double hue = 0.6;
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

void bouncingBalls(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.02;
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

void clockFace(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.12;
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

void spinningTop(Canvas& c, double t, double beats) {
  const double hue = 0.36;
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

void cubeField(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.62;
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
