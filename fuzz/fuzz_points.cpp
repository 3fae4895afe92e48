// Fuzz target: a finale point set of arbitrary bytes becomes the particle
// field, which then runs through finale frames over the fixture show's last
// scene. The input's first 8 bytes are the last picture's width and height
// (int32 each), the rest is the point set itself.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "clock/timetable.h"
#include "data/edge_animation.h"
#include "data/palette.h"
#include "data/resource.h"
#include "data/show_format.h"
#include "finale/particle_field.h"
#include "tests/support/gl_recorder.h"

namespace {

// The music position each finale frame is drawn at, seconds.
double finaleMusic = 0.0;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_points: broken invariant: %s\n", what);
  std::abort();
}

constexpr uint32_t kLast = kSceneCount - 1;
// The box the finale keeps its particles in (view units), see particle_field.cpp.
constexpr float kBoxLowX = 20.0f, kBoxHighX = 1004.0f, kBoxLowY = 20.0f, kBoxHighY = 580.0f;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  glRecording = false;
  EdgeAnimation& last = edgeAnimations[kLast];
  last.reset();
  loadResource("IDR_SCEN42KANTSMART", last.stream);
  last.buildFrameIndex();
  for (uint32_t n = 1; n <= kSceneCount; ++n) loadScenePalette(n);
  normalisePaletteLightness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const std::span<const uint8_t> bytes(data, size);
  const int32_t width = readInt32(bytes, 0).value_or(0);
  const int32_t height = readInt32(bytes, 4).value_or(0);
  const uint8_t* pointSet = data + 8;
  const size_t pointBytes = size - 8;

  particles.clear();
  appendParticles(pointSet, pointBytes, width, height, particles);
  const size_t expected =
      width > 0 && height > 0 && pointBytes >= kPointSetHeaderSize ? (pointBytes - kPointSetHeaderSize) / kPointPairSize : 0;
  require(particles.size() == expected, "one particle per whole pair");

  // Finale frames from its first instant on, with the elapsed times a
  // running show hands over: none, a usual frame, a long stall and a step
  // back after a seek.
  const double finaleStart = kSceneStartBeat[kSceneCount] * kSecondsPerBeat;
  const double elapsed[] = {0.0, 1.0 / 60.0, 1.0 / 60.0, 0.5, -0.1, 1.0 / 60.0, 2.0};
  finaleMusic = finaleStart;
  for (double e : elapsed) {
    finaleMusic += e > 0.0 ? e : 0.0;
    drawFinale(finaleMusic, e);
  }
  // After a forward step every particle is inside the box, whatever its
  // start; points already outside are brought in by the bounce.
  for (const Particle& p : particles) {
    if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y)) continue;
    require(p.position.x >= kBoxLowX && p.position.x <= kBoxHighX, "particle left the box (x)");
    require(p.position.y >= kBoxLowY && p.position.y <= kBoxHighY, "particle left the box (y)");
  }
  particles.clear();
  return 0;
}
