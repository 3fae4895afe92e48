// Objects: things that turn, tick, spin, beat and bounce. Painters of the scene table (see scene_kit.h).
#pragma once

#include "tools/scenes/raster.h"

void teapot(Canvas& c, double t, double beats);
void heartBeat(Canvas& c, double t, double beats);
void gears(Canvas& c, double t, double beats);
void dice(Canvas& c, double t, double beats);
void basketball(Canvas& c, double t, double beats);
void helix(Canvas& c, double t, double beats);
void clockFace(Canvas& c, double t, double beats);
void spinningTop(Canvas& c, double t, double beats);
void carDriving(Canvas& c, double t, double beats);
void candle(Canvas& c, double t, double beats);
