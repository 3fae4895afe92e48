// The drawing of one edge-animation frame (EdgeAnimation::drawFrame, whose
// GL half lives here) and the room it draws in.
#pragma once

#include <cstdint>

// Makes room for drawing frames of up to `values` stream values (see
// EdgeAnimation::largestFrameValues), so that drawing one allocates nothing.
// A larger frame still draws; it only allocates.
void reserveEdgeDrawing(uint32_t values);
