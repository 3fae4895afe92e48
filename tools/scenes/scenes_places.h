// Places and vehicles: landscapes, the sea, the city, the sky and what
// travels through them. Painters of the scene table (see scene_kit.h).
#pragma once

#include "tools/scenes/raster.h"

void aeroplane(Canvas& c, double t, double beats);
void lighthouse(Canvas& c, double t, double beats);
void citySkyline(Canvas& c, double t, double beats);
void windmill(Canvas& c, double t, double beats);
void balloon(Canvas& c, double t, double beats);
void sailingBoat(Canvas& c, double t, double beats);
void nightHills(Canvas& c, double t, double beats);
void train(Canvas& c, double t, double beats);
void ferrisWheel(Canvas& c, double t, double beats);
