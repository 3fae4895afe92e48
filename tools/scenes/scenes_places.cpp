// Places and vehicles: landscapes, the sea, the city, the sky and what
// travels through them.
#include "tools/scenes/scenes_places.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "clock/timetable.h"
#include "tools/scenes/figure.h"
#include "tools/scenes/mesh.h"
#include "tools/scenes/scene_kit.h"

namespace {

double terrainHeight(double x, double z) {
  return 0.9 * std::sin(x * 0.35) * std::cos(z * 0.3) + 0.45 * std::sin(x * 0.8 + z * 0.6) +
         0.25 * std::cos(z * 1.1 - x * 0.4);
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

}  // namespace

void terrainFlight(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.33;
  fillEllipse(c, {W(c) * 0.78, H(c) * 0.18}, 28, 28, 0, hsv(0.12, 0.6, 0.9), 0.3);
  const double z0 = -6.0 * t;
  const Mesh land = heightField(-14, 14, z0 - 22, z0 + 1.0, 56, 48, terrainHeight);
  const double bank = 0.25 * std::sin(kTau * t);
  const Camera camera{{0, 2.6, z0 + 3.0}, {0, 0.2, z0 - 6.0}, {std::sin(bank), std::cos(bank), 0}, 1.0};
  drawMesh(c, land, camera, hsv(hue, 0.75, 0.9), {{0.6, 0.8, 0.3}, 0.15});
}

void waves(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.56;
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
  starField(c, 100, 15, beats, H(c) * 0.5);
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

void windmill(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.13;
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

void balloon(Canvas& c, double t, [[maybe_unused]] double beats) {
  const double hue = 0.05;
  // A sunset sky in the balloon's own warm hue.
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

void sailingBoat(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.6;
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

void ferrisWheel(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.92;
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
