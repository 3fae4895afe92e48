#include <GL/gl.h>

#include "data/edge_animation.h"

void EdgeAnimation::drawFrame(uint32_t, float, const Rgba&, float, float, float, float) {}
