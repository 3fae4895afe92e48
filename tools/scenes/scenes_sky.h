// The sky: planets round the sun, a rocket leaving the ground. Painters of
// the scene table (see scene_kit.h).
#pragma once

#include "tools/scenes/raster.h"

void planets(Canvas& c, double t, double beats);
void rocket(Canvas& c, double t, double beats);
void umbrella(Canvas& c, double t, double beats);
void kite(Canvas& c, double t, double beats);
