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
