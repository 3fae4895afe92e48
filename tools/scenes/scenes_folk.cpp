// The folk: people walking, running, jumping, dancing, juggling, cycling
// and waving goodbye.
#include "tools/scenes/scenes_folk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "tools/scenes/figure.h"
#include "tools/scenes/scene_kit.h"

namespace {

// Dashes along the ground that scroll left by shift pixels: the ground
// moving under a figure that stays in the middle of the picture.
void groundMarks(Canvas& c, double groundY, double shift, Rgb colour) {
  constexpr double kSpacing = 80.0;
  const double offset = std::fmod(shift, kSpacing);
  for (int i = -1; i <= static_cast<int>(W(c) / kSpacing) + 1; ++i) {
    const double x = i * kSpacing - offset;
    const std::array<P2, 4> mark = {P2{x, groundY + 10}, P2{x + 40, groundY + 10},
                                    P2{x + 34, groundY + 22}, P2{x - 6, groundY + 22}};
    fillPolygon(c, mark, colour);
  }
}

// A spotlight hanging from the top edge, its beam two ink lines spreading
// to a pool of light on the floor (an ink ellipse).
void spotlight(Canvas& c, P2 lamp, P2 pool, double poolRadius, Rgb colour) {
  const double a = std::atan2(pool.x - lamp.x, pool.y - lamp.y);
  const std::array<P2, 4> can = {
      P2{lamp.x - 16 * std::cos(a) - 10 * std::sin(a), lamp.y + 16 * std::sin(a) - 10 * std::cos(a)},
      P2{lamp.x + 16 * std::cos(a) - 10 * std::sin(a), lamp.y - 16 * std::sin(a) - 10 * std::cos(a)},
      P2{lamp.x + 10 * std::cos(a) + 14 * std::sin(a), lamp.y - 10 * std::sin(a) + 14 * std::cos(a)},
      P2{lamp.x - 10 * std::cos(a) + 14 * std::sin(a), lamp.y + 10 * std::sin(a) + 14 * std::cos(a)}};
  fillPolygon(c, can, colour);
  inkLine(c, {lamp.x, lamp.y + 14}, {pool.x - poolRadius, pool.y});
  inkLine(c, {lamp.x, lamp.y + 14}, {pool.x + poolRadius, pool.y});
  inkEllipse(c, pool, poolRadius, poolRadius * 0.18);
}

// A campfire: two crossed logs and a flame of three tongues that flicker
// with the beat.
void campfire(Canvas& c, P2 base, double size, double beats, double hue) {
  fillCapsule(c, {base.x - size * 0.9, base.y}, {base.x + size * 0.7, base.y - size * 0.28},
              size * 0.13, size * 0.13, tone(0.07, 0.45), 0.0);
  fillCapsule(c, {base.x + size * 0.9, base.y}, {base.x - size * 0.7, base.y - size * 0.28},
              size * 0.13, size * 0.13, tone(0.07, 0.55), 0.0);
  for (int k = 0; k < 3; ++k) {
    const double side = k - 1.0;
    const double height = size * (k == 1 ? 1.6 : 1.0) *
                          (0.85 + 0.15 * std::sin(kTau * beats * 2.0 + k * 2.1));
    const double sway = size * 0.15 * std::sin(kTau * beats + k);
    std::vector<P2> flame;
    for (int i = 0; i <= 24; ++i) {
      // A teardrop: round at the bottom, drawn out to a tip that sways.
      const double a = kTau * i / 24.0;
      const double u = 0.5 - 0.5 * std::cos(a);  // 0 at the bottom, 1 at the tip
      const double r = size * 0.32 * std::sin(a) * (1.0 - 0.7 * u);
      flame.push_back({base.x + side * size * 0.35 + r + sway * u * u,
                       base.y - size * 0.2 - height * u});
    }
    fillPolygon(c, flame, tone(hue, k == 1 ? 1.0 : 0.75));
  }
}

// Music notes drifting up and swaying over the clip, so dancers read as
// dancing: each note rises from startY, one beat behind the one before.
void floatingNotes(Canvas& c, double beats, std::initializer_list<P2> starts, Rgb colour) {
  int k = 0;
  for (const P2& start : starts) {
    const double rise = std::fmod(beats * 0.5 + 0.37 * k, 1.0);  // 0..1 over two beats
    const P2 at = {start.x + 8.0 * std::sin(kTau * (beats * 0.25 + 0.3 * k)), start.y - 60.0 * rise};
    musicNote(c, at, 7.0, colour, k % 2 == 1);
    ++k;
  }
}

}  // namespace

void folkWalking(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.55;
  const double groundY = H(c) * 0.9;
  ground(c, groundY, tone(hue, 0.35));
  groundMarks(c, groundY, beats * 60.0, tone(hue, 0.65));
  // Two steps per walk cycle, one step per beat.
  drawFigure(c, placed(walkPose(beats * 0.5), W(c) * 0.5, groundY, H(c) * 0.8), tone(hue, 1.0));
}

void folkJumping(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.85;
  const double groundY = H(c) * 0.93;
  ground(c, groundY, tone(hue, 0.35));
  // One jump every two beats; the pose carries its own flight.
  const Pose pose = placed(jumpPose(beats * 0.5), W(c) * 0.5, groundY, H(c) * 0.7);
  const double rise = std::max(0.0, groundY - hipHeight(pose) - pose.hip.y);
  // The shadow shrinks as the jumper rises.
  fillEllipse(c, {W(c) * 0.5, groundY + 8}, std::max(20.0, 75.0 - rise * 0.5), 7.0, 0.0,
              tone(hue, 0.7), 0.0);
  drawFigure(c, pose, tone(hue, 1.0));
}

void folkDancing(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.07;
  const double groundY = H(c) * 0.9;
  ground(c, groundY, tone(hue, 0.35));
  const double x = W(c) * 0.5 + 40.0 * std::sin(kTau * beats / 8.0);
  spotlight(c, {W(c) * 0.1, 22}, {x - 20, groundY + 14}, 80, tone(hue, 0.6));
  spotlight(c, {W(c) * 0.9, 22}, {x + 20, groundY + 14}, 80, tone(hue, 0.6));
  Pose pose = dancePose(beats * 0.5);
  pose.facingLeft = std::fmod(beats, 4.0) >= 2.0;
  floatingNotes(c, beats, {P2{W(c) * 0.2, 150}, P2{W(c) * 0.78, 120}}, tone(hue, 0.8));
  drawFigure(c, placed(pose, x, groundY, H(c) * 0.78), tone(hue, 1.0));
}

void folkRunning(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.3;
  // Hills well below the figure's darkest tone (its far limbs at 0.55), so
  // the runner's outline never merges into them.
  hills(c, beats * 40.0, H(c) * 0.55, 90.0, 60.0, tone(hue, 0.2));
  hills(c, beats * 110.0, H(c) * 0.8, 40.0, 35.0, tone(hue, 0.32));
  const double groundY = H(c) * 0.93;
  ground(c, groundY, tone(hue, 0.2));
  // Two strides per beat: one run cycle per beat.
  drawFigure(c, placed(runPose(beats), W(c) * 0.45, groundY, H(c) * 0.78), tone(hue, 1.0));
}

void folkPair(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.95;
  const double groundY = H(c) * 0.92;
  ground(c, groundY, tone(hue, 0.35));
  Pose a = dancePose(beats * 0.5);
  Pose b = dancePose(beats * 0.5 + 0.5);
  b.facingLeft = true;
  floatingNotes(c, beats, {P2{W(c) * 0.44, 110}, P2{W(c) * 0.5, 190}}, tone(hue, 0.8));
  // Far enough apart that their pointing hands never meet and tangle.
  drawFigure(c, placed(a, W(c) * 0.27, groundY, H(c) * 0.76), tone(hue, 1.0));
  drawFigure(c, placed(b, W(c) * 0.73, groundY, H(c) * 0.76), tone(hue - 0.03, 0.95));
}

void folkCrowd(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.46;
  const double groundY = H(c) * 0.95;
  ground(c, groundY, tone(hue, 0.3));
  // Three rows, the far ones smaller and darker, all walking left to right
  // at their own pace; each row wraps round as it leaves the picture.
  for (int row = 0; row < 3; ++row) {
    const double scale = 0.42 + 0.2 * row;
    const double y = groundY - (2 - row) * 40.0;
    const int walkers = 4 - row;
    const double spacing = (W(c) + 120.0) / walkers;
    for (int i = 0; i < walkers; ++i) {
      const double x = std::fmod(i * spacing + beats * 30.0 * scale + row * 57.0, W(c) + 120.0) - 60.0;
      drawFigure(c, placed(walkPose(beats * 0.5 + i * 0.31 + row * 0.17), x, y, H(c) * scale),
                 tone(hue, 0.55 + 0.22 * row));
    }
  }
}

void juggler(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.15;
  const double groundY = H(c) * 0.95;
  ground(c, groundY, tone(hue, 0.35));
  const double figureHeight = H(c) * 0.66;
  const double x = W(c) * 0.36;
  drawFigure(c, placed(jugglePose(beats), x, groundY, figureHeight), tone(hue, 0.9));
  // Three balls going round an arc over the hands, a third of a turn apart
  // so they never touch; once round every three beats.
  const P2 centre = {x + figureHeight * 0.36, groundY - figureHeight * 0.78};
  for (int i = 0; i < 3; ++i) {
    const double a = kTau * (beats / 3.0 + i / 3.0);
    fillEllipse(c, {centre.x + 52.0 * std::cos(a), centre.y - 62.0 * std::sin(a)}, 13, 13, 0,
                tone(hue + 0.03 * i, 1.0), 0.0);
  }
}

void cyclist(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.5;
  const double groundY = H(c) * 0.92;
  ground(c, groundY, tone(hue, 0.3));
  groundMarks(c, groundY, beats * 90.0, tone(hue, 0.6));
  const double wheelRadius = 64.0;
  const P2 back = {W(c) * 0.27, groundY - wheelRadius}, front = {W(c) * 0.73, groundY - wheelRadius};
  const double spin = kTau * beats * 0.5;
  // The frame and wheels are ink: a bicycle is a line drawing.
  const P2 crank = {W(c) * 0.47, groundY - wheelRadius + 6};
  const P2 seat = {W(c) * 0.41, groundY - wheelRadius - 100};
  const P2 head = {W(c) * 0.66, groundY - wheelRadius - 92};
  const std::array<P2, 5> frame = {back, seat, crank, back, back};
  inkPolyline(c, std::span<const P2>(frame.data(), 4));
  const std::array<P2, 3> topAndDown = {seat, head, crank};
  inkPolyline(c, topAndDown);
  inkLine(c, head, front);
  inkLine(c, head, {head.x - 6, head.y - 22});
  inkLine(c, {head.x - 6, head.y - 22}, {head.x - 30, head.y - 24});
  inkLine(c, {seat.x - 20, seat.y - 4}, {seat.x + 16, seat.y - 4});
  for (const P2& w : {back, front}) {
    inkEllipse(c, w, wheelRadius, wheelRadius);
    inkEllipse(c, w, wheelRadius - 7, wheelRadius - 7);
    for (int s = 0; s < 6; ++s) {
      const double a = spin + kPi * s / 6.0;
      inkLine(c, {w.x - (wheelRadius - 7) * std::cos(a), w.y - (wheelRadius - 7) * std::sin(a)},
              {w.x + (wheelRadius - 7) * std::cos(a), w.y + (wheelRadius - 7) * std::sin(a)});
    }
  }
  // The rider: hip on the saddle, hands on the bars, feet on the pedals.
  Pose rider;
  rider.height = 230.0;
  rider.lean = 0.5;
  rider.hip = {seat.x + 2, seat.y - 10};
  const P2 grip = {head.x - 24, head.y - 24};
  reachWithArm(rider, 0, {grip.x - 4, grip.y});
  reachWithArm(rider, 1, grip);
  for (int i = 0; i < 2; ++i) {
    const double a = spin + (i == 0 ? kPi : 0.0);
    const P2 pedal = {crank.x + 26.0 * std::cos(a), crank.y + 26.0 * std::sin(a)};
    inkLine(c, crank, pedal);
    reachWithLeg(rider, i, {pedal.x, pedal.y - 8});
  }
  drawFigure(c, rider, tone(hue + 0.04, 1.0));
}

void circleDance(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.18;
  // The ring the dancers tread, an ink ellipse they hide where they stand.
  inkEllipse(c, {W(c) * 0.5, H(c) * 0.74}, 180.0, 60.0);
  floatingNotes(c, beats, {P2{W(c) * 0.36, 110}, P2{W(c) * 0.58, 90}}, tone(hue, 0.8));
  // Four dancers round a fire, drawn back to front; the ring turns once in
  // twelve beats.
  constexpr int kDancers = 4;
  std::array<std::pair<double, int>, kDancers> order{};
  for (int i = 0; i < kDancers; ++i)
    order[static_cast<size_t>(i)] = {std::sin(kTau * (i / double{kDancers} + beats / 12.0 + 0.125)), i};
  std::sort(order.begin(), order.end());
  bool fireDrawn = false;
  for (const auto& [depth, i] : order) {
    // The fire stands in the middle of the ring: after the far dancers.
    if (depth > 0.0 && !fireDrawn) {
      campfire(c, {W(c) * 0.5, H(c) * 0.76}, 58.0, beats, 0.1);
      fireDrawn = true;
    }
    const double a = kTau * (i / double{kDancers} + beats / 12.0 + 0.125);
    const double scale = 0.5 + 0.2 * depth;
    const double x = W(c) * 0.5 + std::cos(a) * 180.0;
    const double y = H(c) * 0.74 + depth * 60.0;
    Pose p = dancePose(beats * 0.5 + i * 0.5);
    p.facingLeft = std::sin(a) < 0;
    drawFigure(c, placed(p, x, y, H(c) * scale), tone(hue, 0.65 + 0.35 * (depth + 1) / 2));
  }
  if (!fireDrawn) campfire(c, {W(c) * 0.5, H(c) * 0.76}, 58.0, beats, 0.1);
}

// The goodbye: four folk in a row wave, the camera easing in on them over
// the clip until they fill the picture from the waist up; the last picture
// is where the finale's points start, so its silhouettes fill much of it.
void closingWave(Canvas& c, double t, double beats) {
  const double hue = 0.55;
  const double zoom = smooth(0.0, 0.8, t);
  const double height = H(c) * (0.78 + 0.8 * zoom);
  // Raised hands reach about 0.15 of the height above the crown: keep them
  // just inside the top edge.
  const double groundY = 14.0 + 1.15 * height;
  constexpr std::array<double, 4> kPlaces = {0.12, 0.36, 0.64, 0.88};
  for (size_t i = 0; i < kPlaces.size(); ++i) {
    Pose p = wavePose(beats * 0.5 + 0.23 * static_cast<double>(i));
    // The two halves face the middle; each waves with the near hand, the far
    // arm down, as people waving goodbye do.
    p.facingLeft = i >= 2;
    p.upperArm[0] = 0.2;
    p.elbow[0] = 0.3;
    const double x = W(c) * (0.5 + (kPlaces[i] - 0.5) * (1.0 - 0.1 * zoom));
    // Neighbours in different tones, so where they overlap both outlines show.
    const Pose posed = placed(p, x, groundY, height * (i % 2 == 0 ? 0.95 : 1.0));
    drawFigure(c, posed, tone(hue, i % 2 == 0 ? 0.75 : 1.0));
    // Two short arcs either side of the waving hand, as a wave is drawn.
    const P2 hand = handOf(posed, 1);
    const double r = height * 0.07;
    for (int side = -1; side <= 1; side += 2) {
      std::vector<P2> arc;
      for (int k = 0; k <= 6; ++k) {
        const double a = -0.5 + k / 6.0;
        arc.push_back({hand.x + side * r * std::cos(a) * 1.1, hand.y + r * std::sin(a) * 1.3});
      }
      inkPolyline(c, arc);
    }
  }
  if (groundY < H(c)) inkLine(c, {0, groundY}, {W(c), groundY});
}
