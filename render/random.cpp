#include "render/random.h"

namespace {
uint32_t randomState = 1;  // generator state; unsigned arithmetic wraps mod 2^32
}

void seedRandom(uint32_t seed) { randomState = seed; }

int randomInt() {
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int>((randomState >> 16) & 0x7FFFu);
}
