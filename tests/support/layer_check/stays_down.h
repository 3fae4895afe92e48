// A render-layer file that uses only lower layers: the layer check passes
// it. Never compiled.
#pragma once

#include <vector>

#include "clock/timetable.h"
#include "data/palette.h"
