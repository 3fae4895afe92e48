// The folk: people walking, running, jumping, dancing, juggling, cycling
// and waving goodbye. Painters of the scene table (see scene_kit.h).
#pragma once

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

// The juggler's cascade at a moment of its scene, for a picture width x
// height: where each hand holds a ball, where each of the three balls is
// and whether a hand holds it (else it is in flight on its arc).
struct JugglerMoment {
  P2 hands[2] = {};
  P2 balls[3] = {};
  bool held[3] = {};
};
JugglerMoment jugglerAt(double beats, double width, double height);
