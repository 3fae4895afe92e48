// The finale: the last scene's last frame fading out under a field of points
// sampled from the last picture, falling or gathering at the centre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "finale/particle_motion.h"

// One particle per pair of IDR_SCEN42FRAME, in resource order. Built once at
// start-up; afterwards changed only by drawFinale.
extern std::vector<Particle> particles;

// Appends one particle per whole (x, y) int32 pair of a point set (header
// skipped) to `out`, scaled from a width x height picture to the 1024 x 600
// view. A set shorter than its header, a trailing partial pair, or a picture
// without a size gives no particle for what is missing.
void appendParticles(const uint8_t* bytes, size_t size, int32_t width, int32_t height,
                     std::vector<Particle>& out);
// Start-up: builds particles from IDR_SCEN42FRAME and the size of the last
// scene's animation, which must be loaded already.
void buildParticles();
// One finale frame at musicSeconds; elapsedSeconds: music seconds since the
// previous frame. Moves the particles; writes nothing else outside GL and
// the last scene's jitter state.
void drawFinale(double musicSeconds, double elapsedSeconds);
