// Particle motion. The arithmetic is written out component by component in
// float so that every intermediate is rounded to single precision exactly
// where it is stored; only the damping power is taken in double.
#include "finale/particle_motion.h"

#include <cmath>

namespace {

// The damping base as a float32: 0.99989998340606689453125.
constexpr float kDampingBase = 0.9999f;
// Milliseconds over which the spring would close its whole offset.
constexpr float kSpringMs = 600.0f;
// Milliseconds per velocity unit of movement.
constexpr float kMoveMs = 5.0f;
// On a wall touch every velocity component keeps this share, and the
// component across the wall is then reversed and divided by kBounceDivisor.
constexpr float kBounceKeep = 0.75f;
constexpr float kBounceDivisor = 1.5f;

// One axis of the box test: position pa, velocity va, bounds lo..hi.
void bounceAxis(float& pa, float& va, Vec3& velocity, float lo, float hi) {
  const bool low = pa <= lo;
  const bool high = pa >= hi;
  if (!low && !high) return;
  velocity.x *= kBounceKeep;
  velocity.y *= kBounceKeep;
  velocity.z *= kBounceKeep;
  va = -va / kBounceDivisor;
  pa = low ? lo : hi;
}

}  // namespace

void stepParticle(Particle& p, float dtMs, const Vec3& upper, const Vec3& lower) {
  const float pullFactor = dtMs / kSpringMs;
  const float pullX = (p.target.x - p.position.x) * pullFactor;
  const float pullY = (p.target.y - p.position.y) * pullFactor;
  const float pullZ = (p.target.z - p.position.z) * pullFactor;

  const auto damping = static_cast<float>(
      std::pow(static_cast<double>(kDampingBase), static_cast<double>(dtMs)));
  p.velocity.x = p.velocity.x * damping + pullX;
  p.velocity.y = p.velocity.y * damping + pullY;
  p.velocity.z = p.velocity.z * damping + pullZ;

  const float moveFactor = dtMs / kMoveMs;
  p.position.x += p.velocity.x * moveFactor;
  p.position.y += p.velocity.y * moveFactor;
  p.position.z += p.velocity.z * moveFactor;

  // x, then y, then z: each axis sees the velocity the previous bounce left.
  bounceAxis(p.position.x, p.velocity.x, p.velocity, lower.x, upper.x);
  bounceAxis(p.position.y, p.velocity.y, p.velocity, lower.y, upper.y);
  bounceAxis(p.position.z, p.velocity.z, p.velocity, lower.z, upper.z);
}
