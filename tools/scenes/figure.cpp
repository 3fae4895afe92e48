// Skeleton, gaits and the stroke font.
#include "tools/scenes/figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// Body proportions as shares of the standing height.
constexpr double kThigh = 0.25, kShin = 0.25, kTorso = 0.30, kNeck = 0.04, kHeadRadius = 0.075;
constexpr double kUpperArm = 0.17, kForearm = 0.16;
constexpr double kLimbRadius = 0.035, kTorsoRadius = 0.06;
constexpr double kFoot = 0.07;

P2 along(P2 from, double angle, double length, double side) {
  return {from.x + side * std::sin(angle) * length, from.y + std::cos(angle) * length};
}

}  // namespace

void drawFigure(Canvas& canvas, const Pose& pose, Rgb colour) {
  const double h = pose.height;
  const double side = pose.facingLeft ? -1.0 : 1.0;
  const P2 hip = pose.hip;
  // The torso points up: its angle from straight down is pi + lean.
  const P2 shoulder = along(hip, std::numbers::pi - pose.lean, kTorso * h, side);
  const P2 neckTop = along(shoulder, std::numbers::pi - pose.lean, kNeck * h, side);
  const P2 head = along(neckTop, std::numbers::pi - pose.lean, kHeadRadius * h, side);
  const Rgb far = scaled(colour, 0.62);

  auto limb = [&](P2 root, double upper, double bend, double l1, double l2, Rgb c, bool leg) {
    const P2 joint = along(root, upper, l1 * h, side);
    const double lower = leg ? upper - bend : upper + bend;
    const P2 end = along(joint, lower, l2 * h, side);
    fillCapsule(canvas, root, joint, kLimbRadius * h * 1.15, kLimbRadius * h, c, 0.55);
    fillCapsule(canvas, joint, end, kLimbRadius * h, kLimbRadius * h * 0.8, c, 0.55);
    if (leg) {
      const P2 toe = along(end, lower + std::numbers::pi / 2, kFoot * h, side);
      fillCapsule(canvas, end, toe, kLimbRadius * h * 0.8, kLimbRadius * h * 0.6, c, 0.55);
    }
  };
  limb(shoulder, pose.upperArm[0], pose.elbow[0], kUpperArm, kForearm, far, false);
  limb(hip, pose.upperLeg[0], pose.knee[0], kThigh, kShin, far, true);
  fillCapsule(canvas, hip, shoulder, kTorsoRadius * h * 0.9, kTorsoRadius * h * 1.1, colour, 0.6);
  fillCapsule(canvas, shoulder, neckTop, kLimbRadius * h, kLimbRadius * h, colour, 0.5);
  fillEllipse(canvas, head, kHeadRadius * h, kHeadRadius * h * 1.1, -pose.lean * side, colour,
              0.6);
  limb(hip, pose.upperLeg[1], pose.knee[1], kThigh, kShin, colour, true);
  limb(shoulder, pose.upperArm[1], pose.elbow[1], kUpperArm, kForearm, colour, false);
}

double hipHeight(const Pose& pose) {
  // The lowest of each leg's ankle and toe, each with its own thickness;
  // the toe points forward from the shin, so it dips when the shin swings back.
  double reach = 0.0;
  for (int i = 0; i < 2; ++i) {
    const double thigh = pose.upperLeg[i];
    const double shin = thigh - pose.knee[i];
    const double ankle = kThigh * std::cos(thigh) + kShin * std::cos(shin);
    const double toe = ankle + kFoot * std::cos(shin + std::numbers::pi / 2);
    reach = std::max({reach, ankle + kLimbRadius * 0.8, toe + kLimbRadius * 0.6});
  }
  return reach * pose.height;
}

Pose walkPose(double phase) {
  Pose p;
  const double s = std::sin(kTau * phase);
  p.lean = 0.06;
  for (int i = 0; i < 2; ++i) {
    const double sign = i == 0 ? 1.0 : -1.0;
    const double swing = sign * s;
    p.upperLeg[i] = 0.45 * swing;
    p.knee[i] = 0.15 + 0.45 * std::max(0.0, std::sin(kTau * phase + (i == 0 ? 0.0 : std::numbers::pi) + 1.2));
    p.upperArm[i] = -0.5 * swing;
    p.elbow[i] = 0.35 + 0.15 * std::max(0.0, -swing);
  }
  return p;
}

Pose runPose(double phase) {
  Pose p;
  const double s = std::sin(kTau * phase);
  p.lean = 0.3;
  for (int i = 0; i < 2; ++i) {
    const double sign = i == 0 ? 1.0 : -1.0;
    const double swing = sign * s;
    p.upperLeg[i] = 0.2 + 0.75 * swing;
    p.knee[i] = 0.5 + 0.9 * std::max(0.0, -swing + 0.2);
    p.upperArm[i] = -0.9 * swing;
    p.elbow[i] = 1.4;
  }
  return p;
}

Pose dancePose(double phase) {
  Pose p;
  const double a = kTau * phase;
  p.lean = 0.25 * std::sin(a);
  p.upperArm[0] = 2.4 + 0.6 * std::sin(a);
  p.elbow[0] = 0.6 + 0.4 * std::cos(a);
  p.upperArm[1] = 1.2 - 1.0 * std::sin(a + 1.0);
  p.elbow[1] = 1.0 + 0.5 * std::sin(a);
  p.upperLeg[0] = -0.35 + 0.25 * std::sin(2 * a);
  p.knee[0] = 0.3 + 0.3 * std::max(0.0, std::sin(2 * a));
  p.upperLeg[1] = 0.35 + 0.3 * std::cos(2 * a);
  p.knee[1] = 0.2 + 0.6 * std::max(0.0, std::cos(2 * a));
  return p;
}

Pose jumpPose(double phase) {
  Pose p;
  // Crouch (phase 0) to full stretch (phase 0.5) and back.
  const double stretch = 0.5 - 0.5 * std::cos(kTau * phase);
  p.lean = 0.35 * (1.0 - stretch);
  for (int i = 0; i < 2; ++i) {
    const double spread = i == 0 ? -1.0 : 1.0;
    p.upperLeg[i] = 0.9 * (1.0 - stretch) + spread * 0.15 * stretch;
    p.knee[i] = 1.6 * (1.0 - stretch) + 0.1;
    p.upperArm[i] = -0.6 * (1.0 - stretch) + stretch * (2.7 + spread * 0.3);
    p.elbow[i] = 0.3;
  }
  return p;
}

Pose wavePose(double wave) {
  Pose p;
  p.upperArm[0] = 2.5;
  p.elbow[0] = 0.2;
  p.upperArm[1] = 2.3 + 0.35 * std::sin(kTau * wave);
  p.elbow[1] = 0.5 + 0.5 * std::sin(kTau * wave + 0.8);
  p.upperLeg[0] = -0.18;
  p.upperLeg[1] = 0.18;
  p.knee[0] = p.knee[1] = 0.05;
  return p;
}

std::vector<std::vector<P2>> letterStrokes(char letter) {
  switch (letter) {
    case 'W': return {{{0, 0}, {0.2, 1.5}, {0.5, 0.6}, {0.8, 1.5}, {1, 0}}};
    case 'I': return {{{0.5, 0}, {0.5, 1.5}}, {{0.2, 0}, {0.8, 0}}, {{0.2, 1.5}, {0.8, 1.5}}};
    case 'R':
      return {{{0, 1.5}, {0, 0}, {0.7, 0}, {0.95, 0.2}, {0.95, 0.55}, {0.7, 0.75}, {0, 0.75}},
              {{0.45, 0.75}, {1, 1.5}}};
    case 'E': return {{{1, 0}, {0, 0}, {0, 1.5}, {1, 1.5}}, {{0, 0.75}, {0.75, 0.75}}};
    case 'F': return {{{1, 0}, {0, 0}, {0, 1.5}}, {{0, 0.75}, {0.75, 0.75}}};
    case 'O': {
      std::vector<P2> ring;
      for (int i = 0; i <= 32; ++i) {
        const double a = kTau * i / 32;
        ring.push_back({0.5 + 0.5 * std::sin(a), 0.75 - 0.75 * std::cos(a)});
      }
      return {ring};
    }
    case 'L': return {{{0, 0}, {0, 1.5}, {1, 1.5}}};
    case 'K': return {{{0, 0}, {0, 1.5}}, {{1, 0}, {0, 0.85}}, {{0.3, 0.6}, {1, 1.5}}};
    default: return {};
  }
}

void drawTitle(Canvas& canvas, std::string_view text, P2 origin, double size, double thickness,
               double reveal, Rgb colour) {
  double x = origin.x;
  for (char letter : text) {
    for (const auto& stroke : letterStrokes(letter)) {
      double total = 0.0;
      for (size_t i = 1; i < stroke.size(); ++i)
        total += std::hypot(stroke[i].x - stroke[i - 1].x, stroke[i].y - stroke[i - 1].y);
      double left = total * std::clamp(reveal, 0.0, 1.0);
      std::vector<P2> drawn;
      drawn.push_back({x + stroke[0].x * size, origin.y + stroke[0].y * size});
      for (size_t i = 1; i < stroke.size() && left > 0.0; ++i) {
        const double length =
            std::hypot(stroke[i].x - stroke[i - 1].x, stroke[i].y - stroke[i - 1].y);
        const double t = length > 0.0 ? std::min(1.0, left / length) : 1.0;
        left -= length;
        const P2 end = {stroke[i - 1].x + (stroke[i].x - stroke[i - 1].x) * t,
                        stroke[i - 1].y + (stroke[i].y - stroke[i - 1].y) * t};
        drawn.push_back({x + end.x * size, origin.y + end.y * size});
      }
      if (reveal > 0.0) {
        // A drop shadow under a flat stroke: round shading along a chain of
        // capsules would bead every curve.
        std::vector<P2> shadow = drawn;
        for (P2& p : shadow) p = {p.x + thickness * 0.5, p.y + thickness * 0.5};
        strokePolyline(canvas, shadow, thickness, scaled(colour, 0.45), 0.0);
        strokePolyline(canvas, drawn, thickness, colour, 0.0);
      }
    }
    x += size * 1.35;
  }
}
