// The folk: people walking, running, jumping, dancing, juggling, cycling
// and waving goodbye. Painters of the scene table (see scene_kit.h).
#pragma once

#include <vector>

#include "tools/scenes/figure.h"
#include "tools/scenes/raster.h"

void folkWalking(Canvas& c, double t, double beats);
void folkJumping(Canvas& c, double t, double beats);
void folkDancing(Canvas& c, double t, double beats);
void folkRunning(Canvas& c, double t, double beats);
void folkPair(Canvas& c, double t, double beats);
void folkCrowd(Canvas& c, double t, double beats);
void juggler(Canvas& c, double t, double beats);
void cyclist(Canvas& c, double t, double beats);
void circleDance(Canvas& c, double t, double beats);
void closingWave(Canvas& c, double t, double beats);

// The juggler faces the audience, so the cascade crosses the picture from
// hand to hand. His joints in canvas pixels, index 0 on the picture's left
// and 1 on its right; limbs are round-ended segments of the radii given
// (pixels) at each end.
struct JugglerBody {
  P2 shoulders[2], elbows[2], wrists[2];
  P2 hips[2], knees[2], ankles[2];
  P2 pelvis, chest, neck;  // the spine: hip line, shoulder line and chin, centred
  P2 head;                 // the head's centre
  double headRadiusX = 0, headRadiusY = 0;
  double headRoll = 0;     // radians, positive tipping the crown towards +x
  double sway = 0;         // the torso's tilt off upright, radians, positive towards +x
  P2 gaze;                 // where he looks: the head tips towards it
  double upperArmRadius = 0, forearmRadius = 0;
};

// The juggler's cascade at a moment of its scene, for a picture width x
// height: where each hand holds a ball (the ball's centre, whether or not
// it holds one), where each of the three balls is and whether a hand holds
// it (else it is in flight on its arc), and the juggler's body (knees
// giving with the throws, hands at the balls, head following the balls
// in the air).
struct JugglerMoment {
  P2 hands[2] = {};
  P2 balls[3] = {};
  bool held[3] = {};
  double ballRadius = 0;  // pixels
  JugglerBody body;
};
JugglerMoment jugglerAt(double beats, double width, double height);

// The figures of a group scene at a moment of it (beats since the scene's
// start), for a picture width x height, each posed and placed (hip and
// height set), in painting order, back to front: the pair dancing (the
// leader first, the partners' near hands joined), the crowd walking, the
// dancers round the fire, and the goodbye's folk (the host in the door,
// the child, the traveller).
struct Group {
  std::vector<Pose> poses;
  std::vector<double> levels;  // each figure's tone level (0..1), parallel to poses
};
Group pairAt(double beats, double width, double height);
// The back edge of the pair's dance floor, share of the picture's height:
// above both partners' heads, so it crosses neither.
inline constexpr double kPairFloorBack = 0.14;
Group crowdAt(double beats, double width, double height);
Group fireDancersAt(double beats, double width, double height);
// The horizon behind the fire dance (the foot of the hills), share of the
// picture's height: above every dancer's head and raised hands, so no
// line of the land crosses a dancer.
inline constexpr double kFireHorizon = 0.36;
// The campfire's extent, canvas pixels, the same in every picture: its
// logs and the flames at their tallest and widest sway (its sparks rise
// above it). No dancer reaches into it.
struct FireBounds {
  double left = 0, top = 0, right = 0, bottom = 0;
};
FireBounds fireBoundsAt(double width, double height);
Group farewellAt(double beats, double width, double height);
// Where the goodbye's traveller carries his suitcase by its handle (the
// handle's top, canvas pixels) at a moment of the scene: his near hand
// holds it there.
P2 suitcaseHandleAt(double beats, double width, double height);
// The crowd's horizon (the ground's back edge), share of the picture's
// height: above every walker's head.
inline constexpr double kCrowdHorizon = 0.26;
// The goodbye's pavement runs back to here (its back edge, share of the
// picture's height, on a whole pixel row), where the house's wall stands
// on it: behind everyone's ankles, a few pixels over the soles. Only a
// strip: the last picture's painted shapes are where the finale's points
// start, and a pavement up to the heads would take most of them.
inline constexpr double kFarewellPavementBack = 324.0 / 354.0;

// The cyclist at a moment of its scene, for a picture width x height: the
// bicycle's points, the pedals (0 far, 1 near) and the rider posed on them.
struct CyclistMoment {
  double groundY = 0, wheelRadius = 0, spin = 0;
  P2 crank, seat, head, back, front;
  P2 pedals[2] = {};
  Pose rider;
};
CyclistMoment cyclistAt(double beats, double width, double height);
