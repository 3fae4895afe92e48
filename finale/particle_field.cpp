#include "finale/particle_field.h"

std::vector<Particle> particles;

void buildParticles() {}
void drawFinale(double) {}
