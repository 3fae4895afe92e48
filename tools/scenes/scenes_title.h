// The title card. A painter of the scene table (see scene_kit.h).
#pragma once

#include "tools/scenes/raster.h"

void titleCard(Canvas& c, double t, double beats);
