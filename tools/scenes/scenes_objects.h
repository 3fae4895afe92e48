// Objects: things that turn, tick, spin and bounce. Painters of the scene table (see scene_kit.h).
#pragma once

#include "tools/scenes/raster.h"

void teapot(Canvas& c, double t, double beats);
void torusKnot(Canvas& c, double t, double beats);
void gears(Canvas& c, double t, double beats);
void dice(Canvas& c, double t, double beats);
void bouncingBalls(Canvas& c, double t, double beats);
void helix(Canvas& c, double t, double beats);
void clockFace(Canvas& c, double t, double beats);
void spinningTop(Canvas& c, double t, double beats);
void cubeField(Canvas& c, double t, double beats);
