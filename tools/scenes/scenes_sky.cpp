// The sky: planets round the sun, a rocket leaving the ground. Flat parts of
// clearly different tone; orbits and stars are ink.
#include "tools/scenes/scenes_sky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "tools/scenes/scene_kit.h"

namespace {

// Stars at the given places, of every brightness by turns (starMark),
// each twinkling with the beat at its own phase.
void stars(Canvas& c, std::span<const P2> places, uint32_t seed, double beats) {
  for (size_t i = 0; i < places.size(); ++i) {
    const auto n = static_cast<uint32_t>(i);
    starMark(c, places[i], starBrightness(seed, n), beats, hash01(seed * 31u + n));
  }
}

}  // namespace

void planets(Canvas& c, double t, double beats) {
  const double hue = 0.08;
  const P2 sun = {W(c) * 0.5, H(c) * 0.5};
  // Stars only in the corners, outside the widest orbit.
  const std::array<P2, 8> starPlaces = {P2{30, 28},  P2{112, 44}, P2{408, 22},  P2{494, 46},
                                        P2{576, 30}, P2{28, 328}, P2{486, 336}, P2{574, 322}};
  stars(c, starPlaces, 19, beats);

  // Orbits are flat ellipses seen from above their plane. Even the
  // innermost clears the sun's crown, so no orbit line ever crosses the
  // sun: a line across it would read as seen through it.
  constexpr double kTilt = 0.45;  // ry / rx
  struct Planet {
    double orbit, radius, turns, start, hueShift;
    bool ringed;
  };
  const std::array<Planet, 4> planetList = {{
      {122, 11, 0.5, 0.6, -0.04, false},
      {170, 16, 0.33, 2.4, 0.02, false},
      {220, 20, 0.22, 4.1, 0.05, true},
      {266, 13, 0.15, 1.2, -0.02, false},
  }};
  const auto place = [&](const Planet& p) {
    const double a = p.start + kTau * p.turns * t;
    return P2{sun.x + p.orbit * std::cos(a), sun.y + kTilt * p.orbit * std::sin(a)};
  };
  // A half of the ringed planet's ring: a flat band of paint (ink crossed
  // the ball and the orbit line and muddled them), the far half (upper,
  // from pi to tau) behind the ball and the near half (lower) in front.
  const auto ringHalf = [&](P2 at, double radius, double a0, double a1, Rgb colour) {
    constexpr double kRingTilt = 0.6;  // ry / rx
    // The inner edge close to the ball, so the near half crosses well in
    // front of it: with a wide gap, ball and ring read as an eye.
    const double outer = 2.2 * radius, inner = 1.2 * radius;
    std::vector<P2> band;
    for (int i = 0; i <= 32; ++i) {
      const double a = a0 + (a1 - a0) * i / 32.0;
      band.push_back({at.x + outer * std::cos(a), at.y + kRingTilt * outer * std::sin(a)});
    }
    for (int i = 32; i >= 0; --i) {
      const double a = a0 + (a1 - a0) * i / 32.0;
      band.push_back({at.x + inner * std::cos(a), at.y + kRingTilt * inner * std::sin(a)});
    }
    fillPolygon(c, band, colour);
  };
  const auto paintPlanet = [&](const Planet& p) {
    const P2 at = place(p);
    const Rgb colour = hsv(hue + p.hueShift, 0.75, 0.7);
    const Rgb ringTone = hsv(hue + 0.1, 0.45, 0.95);
    // The ring's hole hides the orbit too: a line seen through the gap
    // between ring and ball tangled the two.
    if (p.ringed) {
      fillEllipse(c, at, 1.3 * p.radius, 0.6 * 1.3 * p.radius, 0, Rgb{}, 0);
      ringHalf(at, p.radius, kPi, kTau, ringTone);
    }
    fillEllipse(c, at, p.radius, p.radius, 0, colour, 0);
    // Each ball one flat tone: a bright spot on the sunward side read as
    // a pupil (planets as eyeballs), a dark night side's terminator as the
    // orbit drawn on through the planet.
    if (p.ringed) ringHalf(at, p.radius, 0.0, kPi, ringTone);
  };
  const auto inFront = [&](const Planet& p) { return place(p).y > sun.y; };

  // Every orbit first: each planet then hides the stretch of line it sits on.
  for (const Planet& p : planetList) inkEllipse(c, sun, p.orbit, kTilt * p.orbit);
  for (const Planet& p : planetList)
    if (!inFront(p)) paintPlanet(p);

  // The sun: a bright disc in a darker crown of flames turning slowly.
  std::vector<P2> crown;
  const double sunRadius = 36.0;
  for (int i = 0; i < 120; ++i) {
    const double a = kTau * i / 120.0;
    const double r = sunRadius * (1.3 + 0.1 * std::cos(12.0 * a + kPi * beats / 2.0));
    crown.push_back({sun.x + r * std::cos(a), sun.y + r * std::sin(a)});
  }
  fillPolygon(c, crown, hsv(hue, 0.85, 0.45));
  fillEllipse(c, sun, sunRadius, sunRadius, 0, hsv(hue + 0.04, 0.8, 1.0), 0);

  for (const Planet& p : planetList)
    if (inFront(p)) paintPlanet(p);
}

void rocket(Canvas& c, double t, double beats) {
  const double hue = 0.04;
  const double groundY = H(c) - 30.0;
  const double x = W(c) * 0.5;
  const std::array<P2, 7> starPlaces = {P2{44, 40},  P2{124, 96}, P2{70, 176}, P2{196, 30},
                                        P2{410, 58}, P2{548, 42}, P2{540, 192}};
  stars(c, starPlaces, 30, beats);
  ground(c, groundY, hsv(hue, 0.4, 0.25));

  // Slow off the pad, then faster.
  const double rise = 72.0 * std::pow(t, 1.6);
  const double base = groundY - 38.0 - rise;  // bottom of the body
  const double bodyHeight = 140.0, noseHeight = 58.0, half = 30.0;

  // The flame: an orange tongue round a bright core, flickering.
  const double flicker = 0.5 + 0.5 * std::sin(kTau * beats * 3.0) * std::cos(kTau * beats * 1.3);
  const double nozzle = base + 14.0;
  const auto tongue = [&](double width, double length) {
    std::vector<P2> outline;
    for (int i = 0; i <= 24; ++i) {
      const double u = i / 24.0;
      const double w = width * std::sin(kPi * (0.5 + 0.5 * u)) * (1.0 - 0.2 * u);
      outline.push_back({x - w, nozzle - 2.0 + length * u});
    }
    for (int i = 24; i >= 0; --i) {
      const double u = i / 24.0;
      const double w = width * std::sin(kPi * (0.5 + 0.5 * u)) * (1.0 - 0.2 * u);
      outline.push_back({x + w, nozzle - 2.0 + length * u});
    }
    return outline;
  };
  // On the pad the flame is squashed to end a little above the ground,
  // inside the smoke's mound, which hides its foot: a flame running off the
  // picture's bottom reads as cut.
  const double room = groundY - 6.0 - nozzle;
  const double flameLength = std::min(62.0 + 22.0 * flicker, room);
  fillPolygon(c, tongue(20.0, flameLength), hsv(0.07, 0.9, 0.75));
  fillPolygon(c, tongue(10.0, flameLength * (32.0 + 12.0 * flicker) / (62.0 + 22.0 * flicker)),
              hsv(0.13, 0.6, 1.0));

  // Smoke billowing out along the ground on both sides of the pad, puffs
  // of many sizes heaped into one cloud, and a mound over the pad that
  // swallows the flame's end (a flame tip painted over the puffs poked
  // through them). The cloud spreads and swells as the rocket climbs.
  const Rgb smoke = hsv(hue, 0.15, 0.45);
  double reach = 0.0;  // how far out the puffs' feet reach, either side
  for (int side = -1; side <= 1; side += 2) {
    for (int k = 0; k < 6; ++k) {
      const uint32_t key = static_cast<uint32_t>(k * 2 + (side > 0 ? 1 : 0));
      const double size = 0.7 + 0.6 * hash01(key * 5u + 11u);
      const double r = (30.0 - 3.0 * k) * size * (0.8 + 0.4 * t);
      const double out = 30.0 + (22.0 + 6.0 * hash01(key * 5u + 12u)) * k * (0.7 + 0.6 * t);
      const double up = 10.0 * hash01(key * 5u + 13u) + 6.0 * (k % 2);
      // Resting on the ground: each puff's foot a few pixels into it.
      const double ry = r * (0.72 + 0.2 * hash01(key * 5u + 14u));
      fillEllipse(c, {x + side * out, groundY - ry + 4.0 - up}, r, ry, 0, smoke, 0);
      reach = std::max(reach, out + 0.6 * r);
    }
  }
  // A low bank of smoke under the puffs, ending round at either end, fills
  // the notches between their feet down to the ground: the cloud rests on
  // the ground along one flat line.
  fillCapsule(c, {x - reach + 12.0, groundY - 8.0}, {x + reach - 12.0, groundY - 8.0}, 12.0, 12.0, smoke, 0.0);
  const double moundRy = 15.0 + 15.0 * t;
  fillEllipse(c, {x, groundY - moundRy + 5.0}, 34.0 + 14.0 * t, moundRy, 0, smoke, 0);
  // The ground painted again over the puffs' feet: the cloud sits flat on
  // the ground line (the round feet of the puffs dipping into it traced as
  // a wobbling line along the ground).
  ground(c, groundY, hsv(hue, 0.4, 0.25));

  // Nozzle, fins, body, nose cone, window.
  const std::array<P2, 4> bell = {P2{x - 15, base - 2}, P2{x + 15, base - 2}, P2{x + 20, nozzle},
                                  P2{x - 20, nozzle}};
  // Darker than the smoke round it, so its edges trace whole (in the
  // smoke's tone it broke up into stray pieces).
  fillPolygon(c, bell, hsv(hue, 0.25, 0.2));
  const Rgb red = hsv(hue, 0.85, 0.65);
  for (int side = -1; side <= 1; side += 2) {
    const double s = side;
    const std::array<P2, 5> fin = {P2{x + s * half, base - 68}, P2{x + s * (half + 22), base - 32},
                                   P2{x + s * (half + 34), base + 6}, P2{x + s * (half + 34), base + 24},
                                   P2{x + s * (half - 4), base}};
    fillPolygon(c, fin, red);
  }
  const Rgb white = hsv(hue, 0.2, 0.97);
  std::vector<P2> body = {P2{x - half, base - bodyHeight}, P2{x + half, base - bodyHeight}};
  for (int i = 0; i <= 8; ++i) {  // the bottom rounds in a little
    const double a = kPi * i / 8.0;
    body.push_back({x + half * std::cos(a), base - 6.0 + 6.0 * std::sin(a)});
  }
  fillPolygon(c, body, white);
  // The nose cone: an ogive from the body's top to a rounded point.
  std::vector<P2> nose;
  const double top = base - bodyHeight;
  for (int i = 0; i <= 16; ++i) {
    const double u = i / 16.0;
    nose.push_back({x - half * std::sqrt(1.0 - u * u * 0.98), top - noseHeight * u});
  }
  for (int i = 16; i >= 0; --i) {
    const double u = i / 16.0;
    nose.push_back({x + half * std::sqrt(1.0 - u * u * 0.98), top - noseHeight * u});
  }
  fillPolygon(c, nose, red);
  const P2 window = {x, base - 92};
  fillEllipse(c, window, 20, 20, 0, hsv(hue, 0.6, 0.6), 0);
  fillEllipse(c, window, 13, 13, 0, hsv(0.55, 0.5, 0.3), 0);
}

void umbrella(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.77;
  // A figure stands in the rain on a wet street, holding the umbrella up
  // by its shaft; the umbrella rocks a little in the wind about the hand.
  const double groundY = H(c) - 18.0;
  const double cx = W(c) * 0.5;
  const double rock = 0.05 * std::sin(kPi * beats);
  // An adult-sized holder (most of the picture's height) under an umbrella
  // sized to a person: the canopy spans about two shoulder widths and its
  // rim clears the head.
  const double figureHeight = 250.0;
  const P2 grip = {cx, groundY - 0.62 * figureHeight};
  const double rimRise = grip.y - (groundY - figureHeight - 8.0);  // above the grip, pixels
  const double tipRise = rimRise + 44.0;
  const double rx = 76.0;
  // Canopy points are laid out upright about the grip, then turned by rock.
  const auto tilted = [&](P2 p) {
    const double cs = std::cos(rock), sn = std::sin(rock);
    const double dx = p.x - grip.x, dy = p.y - grip.y;
    return P2{grip.x + dx * cs - dy * sn, grip.y + dx * sn + dy * cs};
  };
  const double tipY = grip.y - tipRise, rimY = grip.y - rimRise;
  // Where the canopy's top surface and its rim are at column x, rocked
  // (for so small a turn, a column's heights shift by its offset times
  // the turn), for the rain.
  const auto surfaceY = [&](double x) {
    const double across = (x - cx) / rx;
    if (std::abs(across) >= 1.0) return 1e9;
    return tipY + (rimY - tipY) * (1.0 - std::sqrt(1.0 - across * across)) + (x - cx) * std::sin(rock);
  };
  const auto rimAt = [&](double x) { return rimY + (x - cx) * std::sin(rock); };

  // The street: a dark band to both sides, with rings spreading on its
  // puddles where drops land, a new ring at each puddle every beat.
  ground(c, groundY, hsv(hue, 0.5, 0.28));
  for (int k = 0; k < 4; ++k) {
    const P2 puddle = {W(c) * (0.1 + 0.27 * k) + 12.0, groundY + 10.0};
    for (int ring = 0; ring < 2; ++ring) {
      const double age = std::fmod(beats + 0.37 * k + 0.5 * ring, 1.0);
      const double r = 6.0 + 18.0 * age;
      // Never flatter than 7 pixels from its near side to its far side (a
      // flatter ring's two sides ran as one doubled line), its far side
      // 4.5 pixels and more below the street's edge.
      inkEllipse(c, puddle, r, 3.5 + 0.08 * r);
    }
  }

  // Rain over the whole picture: slanted streaks falling 110 pixels a
  // beat, drawn first so the figure and the canopy hide what passes behind
  // them. A drop that meets the canopy stops on it and throws up two
  // small splashes; under the canopy it is dry.
  const double fall = 110.0 * beats;
  const double span = groundY + 30.0;
  for (uint32_t i = 0; i < 150; ++i) {
    // Columns spread evenly across the width, each jittered within its share.
    const double x0 = 8.0 + (i + hash01(i * 7u + 3u)) / 150.0 * (W(c) - 16.0);
    // Neighbouring columns, under 4 pixels apart, fall a third of the span
    // apart or more (steps of the golden ratio, a little jitter on top):
    // two streaks side by side read as one doubled line.
    const double phase = std::fmod(0.6180339887 * i + 0.1 * hash01(i * 7u + 4u), 1.0);
    const double y = std::fmod(phase * span + fall, span) - 24.0;
    const double x = x0 - 5.0 * (y + 24.0) / 16.0 * 0.3;
    const double yEnd = std::min(y + 16.0, groundY - 2.0);
    const double top = std::max(y, 6.0);
    if (yEnd - top < 6.0) continue;
    const double surface = surfaceY(x);
    if (surface < 1e8 && yEnd > surface - 3.0) {
      // Meets the canopy: the streak ends on it, a splash where it lands.
      const double end = surface - 3.0;
      if (end - top >= 6.0) inkLine(c, {x, top}, {x - 5.0 * (end - top) / 16.0, end});
      if (yEnd - surface < 12.0) {
        const P2 hit = {x, surface - 4.0};
        inkLine(c, {hit.x - 3.0, hit.y}, {hit.x - 9.0, hit.y - 5.0});
        inkLine(c, {hit.x + 3.0, hit.y}, {hit.x + 9.0, hit.y - 5.0});
      }
      continue;
    }
    if (std::abs(x - cx) < rx && top > rimAt(x)) continue;  // sheltered
    inkLine(c, {x, top}, {x - 5.0 * (yEnd - top) / 16.0, yEnd});
  }

  // The holder, facing right, the near hand round the shaft; the shaft runs
  // down from the canopy behind the hand to the hooked handle.
  Pose holder = placed(Pose{}, cx - 0.13 * figureHeight, groundY, figureHeight);
  // Out in the rain in a coat.
  holder.look.outfit = Outfit::kJacket;
  holder.look.hair = Hair::kBob;
  holder.upperLeg[0] = -0.08;
  holder.upperLeg[1] = 0.1;
  // Braced against the wind, the holder sways a little after the umbrella,
  // looking up at it; the hand stays on the grip.
  holder.lean = 0.04 * std::sin(kPi * beats - 0.6);
  holder.headTilt = -0.15;
  holder.upperArm[0] = 0.15;
  holder.elbow[0] = 0.2;
  reachWithArm(holder, 1, {grip.x - 5.0, grip.y + 4.0});
  const Rgb figureTone = hsv(hue, 0.55, 0.8);
  drawFigure(c, holder, figureTone, FigureLayer::kFar);
  const P2 handleEnd = tilted({cx, grip.y + 26.0});
  inkLine(c, tilted({cx, tipY}), handleEnd);
  std::vector<P2> hook;
  for (int i = 0; i <= 16; ++i) {
    const double a = kPi * i / 16.0;
    hook.push_back(tilted({cx + 9.0 * std::cos(a), grip.y + 26.0 + 9.0 * std::sin(a)}));
  }
  for (P2& p : hook) p.x -= 9.0 * std::cos(rock);
  inkPolyline(c, hook);
  // The near hand in front of the shaft, closed round it.
  drawFigure(c, holder, figureTone, FigureLayer::kNear);
  // The canopy seen from the side: ribs are meridians of a half ellipsoid
  // from the tip down to rim points spread across its width; each panel
  // between two ribs ends in a scallop bowing up between their tips, the
  // panels alternately light and dark so each one's edges trace.
  const int panels = 6;
  auto rib = [&](double u, double s) {  // u: rim point across (-1..1); s: 0 at the tip, 1 at the rim
    const double th = s * kPi / 2;
    return tilted({cx + rx * u * std::sin(th), rimY - (rimY - tipY) * std::cos(th)});
  };
  for (int p = 0; p < panels; ++p) {
    const double u0 = -1.0 + 2.0 * p / panels, u1 = -1.0 + 2.0 * (p + 1) / panels;
    std::vector<P2> panel = {tilted({cx, tipY})};
    for (int i = 1; i <= 12; ++i) panel.push_back(rib(u0, i / 12.0));
    const P2 left = rib(u0, 1.0), right = rib(u1, 1.0);
    for (int i = 1; i < 12; ++i) {
      const double s = i / 12.0;
      panel.push_back({left.x + (right.x - left.x) * s, left.y + (right.y - left.y) * s - 8.0 * std::sin(kPi * s)});
    }
    for (int i = 12; i >= 1; --i) panel.push_back(rib(u1, i / 12.0));
    fillPolygon(c, panel, p % 2 == 0 ? hsv(hue, 0.7, 0.95) : hsv(hue, 0.75, 0.6));
  }
  // The ferrule on top.
  inkLine(c, tilted({cx, tipY}), tilted({cx, tipY - 16.0}));
}

void kite(Canvas& c, double t, double beats) {
  const double hue = 0.99;
  // The kite dips and swings on the wind, once a beat.
  const double swing = std::sin(kPi * beats);
  const P2 centre = {W(c) * 0.42 + 20.0 * swing, 112.0 + 8.0 * std::cos(kTau * beats * 0.5)};
  // A few clouds drifting past behind, for the wind.
  for (int k = 0; k < 2; ++k) {
    const double x = W(c) * (0.16 + 0.66 * k) - 24.0 * t;
    const double y = 70.0 - 6.0 * k;
    const Rgb grey = hsv(hue, 0.3, 0.3);
    fillEllipse(c, {x - 24, y + 6}, 30, 18, 0, grey, 0);
    fillEllipse(c, {x + 18, y + 4}, 32, 20, 0, grey, 0);
    fillEllipse(c, {x, y - 10}, 28, 22, 0, grey, 0);
  }
  // The flyer on a hill at the bottom right, the near arm raised to the
  // line and following the kite as it swings.
  const double hillTop = H(c) - 40.0;
  std::vector<P2> hill;
  for (int i = 0; i <= 40; ++i) {
    const double x = W(c) * 0.58 + (W(c) * 0.42 + 2.0) * i / 40.0;
    const double u = (x - W(c) * 0.86) / (W(c) * 0.3);
    hill.push_back({x, hillTop + 60.0 * u * u});
  }
  hill.push_back({W(c) + 2.0, H(c) + 2.0});
  hill.push_back({W(c) * 0.58, H(c) + 2.0});
  fillPolygon(c, hill, hsv(hue, 0.55, 0.3));
  Pose flyer = placed(Pose{}, W(c) * 0.86, hillTop + 2.0, 170.0);
  flyer.facingLeft = true;
  flyer.lean = -0.08;
  flyer.upperLeg[0] = -0.18;
  flyer.upperLeg[1] = 0.2;
  const P2 shoulder = shoulderOf(flyer, 1);
  // The kite leans into the line: its cross spar points down the line
  // towards the flyer, so the line, tied where the spars cross, runs out
  // along the spar's right arm and leaves the sail at its right tip
  // instead of crossing the sail's face.
  const double tilt = std::atan2(shoulder.y - centre.y, shoulder.x - centre.x) + 0.06 + 0.05 * swing;
  auto at = [&](double x, double y) {
    const double cs = std::cos(tilt), sn = std::sin(tilt);
    return P2{centre.x + x * cs - y * sn, centre.y + x * sn + y * cs};
  };
  const P2 cross = at(0, 0);  // where the spars cross and the line is tied
  const P2 tip = at(84, 0);
  const P2 toKite = {cross.x - shoulder.x, cross.y - shoulder.y};
  const double reach = 0.36 * flyer.height / std::hypot(toKite.x, toKite.y);
  reachWithArm(flyer, 1, {shoulder.x + toKite.x * reach, shoulder.y + toKite.y * reach});
  // The far hand on the line a little nearer the body.
  const double closer = 0.27 * flyer.height / std::hypot(toKite.x, toKite.y);
  reachWithArm(flyer, 0, {shoulder.x + toKite.x * closer, shoulder.y + toKite.y * closer + 4.0});
  drawFigure(c, flyer, hsv(hue, 0.7, 0.85));
  const P2 hand = handOf(flyer, 1);

  // The tail: an ink line swaying down from the kite's foot, and on it
  // three bows well apart, each two flat wings square across the tail
  // pinched where they meet (one bow-tie outline, no knot of its own to
  // trace as a speck), painted over the line so it stops at their edges.
  std::vector<P2> tail;
  const P2 foot = at(0, 140);
  for (int i = 0; i <= 40; ++i) {
    const double s = i / 40.0;
    tail.push_back({foot.x - 30.0 * s + 8.0 * s * std::sin(kTau * (1.0 * s - 0.5 * beats)),
                    foot.y + 96.0 * s});
  }
  inkPolyline(c, tail);
  for (int b = 1; b <= 3; ++b) {
    const size_t k = static_cast<size_t>(b * 12 - 2);
    const P2 knot = tail[k];
    const P2 along = {tail[k + 1].x - tail[k - 1].x, tail[k + 1].y - tail[k - 1].y};
    const double len = std::hypot(along.x, along.y);
    const P2 d = {along.x / len, along.y / len}, n = {-d.y, d.x};
    for (int side = -1; side <= 1; side += 2) {
      const P2 tipA = {knot.x + side * n.x * 16.0 - d.x * 8.0, knot.y + side * n.y * 16.0 - d.y * 8.0};
      const P2 tipB = {knot.x + side * n.x * 16.0 + d.x * 8.0, knot.y + side * n.y * 16.0 + d.y * 8.0};
      const std::array<P2, 4> wing = {P2{knot.x - d.x * 3.0, knot.y - d.y * 3.0}, tipA, tipB,
                                      P2{knot.x + d.x * 3.0, knot.y + d.y * 3.0}};
      fillPolygon(c, wing, hsv(hue, 0.8, 0.62));
    }
  }
  // The sail in two halves of different tone, the spine where they meet,
  // and the cross spar in ink.
  const std::array<P2, 3> leftHalf = {at(0, -84), at(0, 140), at(-84, 0)};
  const std::array<P2, 3> rightHalf = {at(0, -84), at(84, 0), at(0, 140)};
  fillPolygon(c, leftHalf, hsv(hue, 0.85, 0.95));
  fillPolygon(c, rightHalf, hsv(hue, 0.85, 0.6));
  inkLine(c, at(-84, 0), tip);
  // The line from the crossing of the spars out along the spar's arm to
  // its tip, then on to the flyer's hand, leaving the tip in the spar's
  // direction and sagging a little on its way down.
  std::vector<P2> line = {cross};
  const P2 ahead = {tip.x + (tip.x - cross.x) * 0.6, tip.y + (tip.y - cross.y) * 0.6};
  for (int i = 0; i <= 24; ++i) {
    const double s = i / 24.0, r = 1.0 - s;
    line.push_back({r * r * tip.x + 2.0 * r * s * ahead.x + s * s * hand.x,
                    r * r * tip.y + 2.0 * r * s * ahead.y + s * s * hand.y});
  }
  inkPolyline(c, line);
}
