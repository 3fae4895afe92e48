// The sky: planets round the sun, a rocket leaving the ground.
#include "tools/scenes/scenes_sky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/scenes/mesh.h"
#include "tools/scenes/scene_kit.h"

void planets(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.08;
  starField(c, 160, 19, beats, H(c));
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

void rocket(Canvas& c, double t, double beats) {
  const double hue = 0.04;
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
