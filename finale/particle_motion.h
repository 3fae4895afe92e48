// Motion of one finale particle: damped velocity, a spring towards its
// target, and a box it bounces off and never leaves. Every quantity is
// float32 and every intermediate result is rounded to float32.
#pragma once

#include "data/show_types.h"

struct Particle {
  Vec3 position;  // view units, y up
  Vec3 target;    // where the spring pulls
  Vec3 velocity;  // view units per 5 ms
};

// Advances p by dtMs milliseconds inside the box whose largest corner is
// `upper` and smallest `lower` (bounds included). Touches no global state.
void stepParticle(Particle& p, float dtMs, const Vec3& upper, const Vec3& lower);
