// Living things: plants that grow and open, animals that fly and swim.
#include "tools/scenes/scenes_nature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "clock/timetable.h"
#include "tools/scenes/figure.h"
#include "tools/scenes/mesh.h"
#include "tools/scenes/scene_kit.h"

namespace {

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

}  // namespace

void treeGrowing(Canvas& c, double t, double beats) {
  const double hue = 0.28;
  const double groundY = H(c) * 0.95;
  ground(c, groundY, hsv(hue, 0.6, 0.25));
  const double grown = 6.5 * smooth(0.0, 0.92, t);
  branch(c, {W(c) * 0.5, groundY}, 0.0, H(c) * 0.27, 15.0, 0, grown, std::sin(kPi * beats / 2),
         hsv(0.17, 0.75, 0.7), hsv(hue, 0.85, 0.95));
}

void flowerOpening(Canvas& c, double t, double beats) {
  const double hue = 0.9;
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

void flock(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.58;
  for (int i = 0; i < 11; ++i) {
    const int rank = (i + 1) / 2;
    const double side = (i % 2 == 0) ? 1.0 : -1.0;
    const double x = W(c) * 0.62 - rank * 34.0 + 10.0 * std::sin(beats + i);
    const double y = H(c) * 0.45 + side * rank * 24.0 + 8.0 * std::sin(beats * 1.3 + i * 0.7);
    bird(c, {x, y}, 60.0 - rank * 3.0, beats * 1.0 + i * 0.13, hsv(hue + 0.03, 0.85, 0.95));
  }
}

void fishSwimming(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.5;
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

void butterfly(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.83;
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

void jellyfish(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.8;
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
