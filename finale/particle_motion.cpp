#include "finale/particle_motion.h"

void stepParticle(Particle&, float, const Vec3&, const Vec3&) {}
