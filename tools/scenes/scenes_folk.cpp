// The folk: people walking, running, jumping, dancing, juggling, cycling
// and waving goodbye.
#include "tools/scenes/scenes_folk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "clock/timetable.h"
#include "tools/scenes/figure.h"
#include "tools/scenes/mesh.h"
#include "tools/scenes/scene_kit.h"

namespace {

void groundMarks(Canvas& c, double groundY, double shift, Rgb colour) {
  for (int i = -1; i < 8; ++i) {
    const double x = std::fmod(i * 80.0 - shift, 640.0) + (i * 80.0 - shift < 0 ? 640.0 : 0.0) - 80.0;
    const std::array<P2, 4> mark = {P2{x, groundY + 18}, P2{x + 40, groundY + 18},
                                    P2{x + 34, groundY + 30}, P2{x - 6, groundY + 30}};
    fillPolygon(c, mark, colour);
  }
}

}  // namespace

void folkWalking(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.55;
  const double groundY = H(c) * 0.9;
  ground(c, groundY, hsv(hue, 0.6, 0.35));
  groundMarks(c, groundY, beats * 60.0, hsv(hue, 0.5, 0.55));
  // Two steps per walk cycle, one step per beat.
  drawFigure(c, placed(walkPose(beats * 0.5), W(c) * 0.5, groundY, H(c) * 0.82), hsv(hue, 0.8, 0.95));
}

void folkJumping(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.85;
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

void folkRunning(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.3;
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

void folkPair(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.95;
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

void cyclist(Canvas& c, [[maybe_unused]] double t, double beats) {
  const double hue = 0.5;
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

void closingWave(Canvas& c, double t, double beats) {
  const double hue = 0.55;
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
