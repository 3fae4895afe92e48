// The process-wide pseudo-random generator behind the jitter of the edge
// drawing, its only user: a linear congruential generator (state * 214013
// + 2531011 mod 2^32) whose values are bits 16..30 of the state, 0..32767.
#pragma once

#include <cstdint>

inline constexpr int kRandomMax = 32767;

void seedRandom(uint32_t seed);
// Next value, uniformly spread over 0..kRandomMax.
int randomInt();
