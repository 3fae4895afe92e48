// Living things: plants that grow and open, animals that fly and swim. Painters of the scene table (see scene_kit.h).
#pragma once

#include "tools/scenes/raster.h"

void treeGrowing(Canvas& c, double t, double beats);
void flowerOpening(Canvas& c, double t, double beats);
void flock(Canvas& c, double t, double beats);
void fishSwimming(Canvas& c, double t, double beats);
void butterfly(Canvas& c, double t, double beats);
void jellyfish(Canvas& c, double t, double beats);
void whale(Canvas& c, double t, double beats);
void snail(Canvas& c, double t, double beats);
