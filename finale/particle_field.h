// The finale: the last scene's last frame fading out under a field of points
// sampled from the last picture, falling or gathering at the centre.
#pragma once

#include <vector>

#include "finale/particle_motion.h"

// One particle per pair of IDR_SCEN42FRAME, in resource order.
extern std::vector<Particle> particles;

void buildParticles();
// One finale frame; elapsedSeconds: music seconds since the previous frame.
void drawFinale(double elapsedSeconds);
