// stepParticle: the float32 arithmetic of one step to the bit, the damping
// base, the per-axis bounce and clamp, and the box holding every particle.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "finale/particle_motion.h"

namespace {

const Vec3 kUpper{1004.0f, 580.0f, 0.0f};
const Vec3 kLower{20.0f, 20.0f, -2.0f};

// Float32 rounding of a double result, one operation at a time.
float f32(double v) { return static_cast<float>(v); }

void expectBits(float got, float expected, const char* what) {
  EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected))
      << what << ": " << got << " vs " << expected;
}

// The worked examples, each quantity rounded to float32 after every
// operation, with the damping base written out as the float32 value of 0.9999.
struct Step {
  float pull[3], velocity[3], position[3];
};

Step referenceStep(const Vec3& position, const Vec3& target, const Vec3& velocity, float dt) {
  const double base = 0.99989998340606689453125;
  const float damping = f32(std::pow(base, static_cast<double>(dt)));
  const float pullFactor = f32(static_cast<double>(dt) / 600.0);
  const float moveFactor = f32(static_cast<double>(dt) / 5.0);
  const float pos[3] = {position.x, position.y, position.z};
  const float tgt[3] = {target.x, target.y, target.z};
  const float vel[3] = {velocity.x, velocity.y, velocity.z};
  Step s{};
  for (int a = 0; a < 3; ++a) {
    const float offset = f32(static_cast<double>(tgt[a]) - pos[a]);
    s.pull[a] = f32(static_cast<double>(offset) * pullFactor);
    const float damped = f32(static_cast<double>(vel[a]) * damping);
    s.velocity[a] = f32(static_cast<double>(damped) + s.pull[a]);
    const float move = f32(static_cast<double>(s.velocity[a]) * moveFactor);
    s.position[a] = f32(static_cast<double>(pos[a]) + move);
  }
  return s;
}

TEST(StepParticle, SpringPullFromRestMatchesTheWorkedExample) {
  Particle p{{100.0f, 100.0f, -1.0f}, {512.0f, 300.0f, -1.0f}, {0.0f, 0.0f, 0.0f}};
  const Step ref = referenceStep(p.position, p.target, p.velocity, 10.0f);
  stepParticle(p, 10.0f, kUpper, kLower);
  expectBits(p.velocity.x, ref.velocity[0], "vx");
  expectBits(p.velocity.y, ref.velocity[1], "vy");
  expectBits(p.velocity.z, ref.velocity[2], "vz");
  expectBits(p.position.x, ref.position[0], "x");
  expectBits(p.position.y, ref.position[1], "y");
  expectBits(p.position.z, ref.position[2], "z");
  // The printed figures of the example (8 significant digits).
  EXPECT_NEAR(p.velocity.x, 6.8666668, 1e-6);
  EXPECT_NEAR(p.velocity.y, 3.3333335, 1e-6);
  EXPECT_NEAR(p.position.x, 113.73334, 1e-5);
  EXPECT_NEAR(p.position.y, 106.66666, 1e-5);
  EXPECT_EQ(p.position.z, -1.0f);
}

TEST(StepParticle, RightWallBounceMatchesTheWorkedExample) {
  Particle p{{1000.0f, 30.0f, -1.0f}, {1000.0f, 0.0f, -1.0f}, {4.0f, -4.0f, 0.0f}};
  const Step ref = referenceStep(p.position, p.target, p.velocity, 10.0f);
  EXPECT_NEAR(ref.position[0], 1007.992, 1e-3);
  EXPECT_NEAR(ref.position[1], 21.007998, 1e-5);
  EXPECT_NEAR(ref.velocity[0], 3.9960012, 1e-6);
  EXPECT_NEAR(ref.velocity[1], -4.4960012, 1e-6);
  stepParticle(p, 10.0f, kUpper, kLower);
  // x touched the wall at 1004: every component keeps 0.75, x is then
  // reversed and divided by 1.5; y is inside and keeps its place.
  const float keptX = f32(static_cast<double>(ref.velocity[0]) * 0.75);
  expectBits(p.velocity.x, f32(-static_cast<double>(keptX) / 1.5), "vx");
  expectBits(p.velocity.y, f32(static_cast<double>(ref.velocity[1]) * 0.75), "vy");
  expectBits(p.velocity.z, 0.0f, "vz");
  expectBits(p.position.x, 1004.0f, "x clamped");
  expectBits(p.position.y, ref.position[1], "y");
  EXPECT_NEAR(p.velocity.x, -1.9980006, 1e-6);
  EXPECT_NEAR(p.velocity.y, -3.3720009, 1e-6);
}

TEST(StepParticle, DampingUsesTheSinglePrecisionBase) {
  // Damping alone: the particle sits on its target, so there is no pull.
  struct Case {
    float dt;
    double approx;  // the factor quoted for this step
  };
  const Case cases[] = {{10.0f, 0.99900}, {1000.0f, 0.9048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    Particle p{{500.0f, 300.0f, -1.0f}, {500.0f, 300.0f, -1.0f}, {1.0f, 0.0f, 0.0f}};
    stepParticle(p, c.dt, kUpper, kLower);
    const float expected = f32(std::pow(0.99989998340606689453125, static_cast<double>(c.dt)));
    expectBits(p.velocity.x, expected, "damped vx");
    EXPECT_NEAR(p.velocity.x, c.approx, 1e-4);
  }
  // With the double base 0.9999 the one-second factor would differ in float.
  EXPECT_NE(f32(std::pow(0.9999, 1000.0)), f32(std::pow(0.99989998340606689453125, 1000.0)));
}

struct BounceCase {
  const char* name;
  Particle start;
  float dt;
  Vec3 position;  // after the step
  Vec3 velocity;
};

TEST(StepParticle, WallsBounceAndClampPerAxis) {
  const BounceCase cases[] = {
      // dt 0: no spring, no damping, no move; a particle on a wall still
      // bounces because the bound itself counts as touching.
      {"dt 0 inside the box changes nothing",
       {{300.0f, 200.0f, -1.0f}, {512.0f, 300.0f, -1.0f}, {2.0f, -3.0f, 0.5f}}, 0.0f,
       {300.0f, 200.0f, -1.0f}, {2.0f, -3.0f, 0.5f}},
      {"dt 0 on the left wall bounces",
       {{20.0f, 200.0f, -1.0f}, {512.0f, 300.0f, -1.0f}, {2.0f, 1.0f, 0.0f}}, 0.0f,
       {20.0f, 200.0f, -1.0f}, {-1.0f, 0.75f, 0.0f}},
      {"dt 0 on the floor bounces",
       {{300.0f, 20.0f, -1.0f}, {300.0f, 0.0f, -1.0f}, {1.0f, -4.0f, 0.0f}}, 0.0f,
       {300.0f, 20.0f, -1.0f}, {0.75f, 2.0f, 0.0f}},
      {"at rest on its target stays",
       {{400.0f, 300.0f, -1.0f}, {400.0f, 300.0f, -1.0f}, {0.0f, 0.0f, 0.0f}}, 16.0f,
       {400.0f, 300.0f, -1.0f}, {0.0f, 0.0f, 0.0f}},
  };
  for (const BounceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Particle p = c.start;
    stepParticle(p, c.dt, kUpper, kLower);
    expectBits(p.position.x, c.position.x, "x");
    expectBits(p.position.y, c.position.y, "y");
    expectBits(p.position.z, c.position.z, "z");
    expectBits(p.velocity.x, c.velocity.x, "vx");
    expectBits(p.velocity.y, c.velocity.y, "vy");
    expectBits(p.velocity.z, c.velocity.z, "vz");
    EXPECT_EQ(p.target.x, c.start.target.x);  // the target is only read
    EXPECT_EQ(p.target.y, c.start.target.y);
  }
}

TEST(StepParticle, TwoWallsInOneStepDampTheThirdAxisTwice) {
  // Out on x and y in the same step; z stays inside.
  Particle p{{1003.0f, 579.0f, -1.0f}, {1003.0f, 579.0f, -1.0f}, {20.0f, 20.0f, 1.0f}};
  const Step ref = referenceStep(p.position, p.target, p.velocity, 0.5f);
  ASSERT_GT(ref.position[0], 1004.0f);
  ASSERT_GT(ref.position[1], 580.0f);
  stepParticle(p, 0.5f, kUpper, kLower);
  const float vz = f32(f32(static_cast<double>(ref.velocity[2]) * 0.75) * 0.75);
  expectBits(p.velocity.z, vz, "vz kept 0.75 twice");
  expectBits(p.position.x, 1004.0f, "x");
  expectBits(p.position.y, 580.0f, "y");
  expectBits(p.position.z, ref.position[2], "z");
  // y bounced after x had already scaled it by 0.75.
  const float vyAfterX = f32(static_cast<double>(ref.velocity[1]) * 0.75);
  expectBits(p.velocity.y, f32(-static_cast<double>(f32(vyAfterX * 0.75)) / 1.5), "vy");
}

TEST(StepParticle, EveryStepEndsInsideTheBox) {
  // Particles thrown in every direction with steps from 0 to 1000 ms
  // (a stall), targets inside and far outside the box.
  uint32_t state = 1;
  auto next = [&state](float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  const float steps[] = {0.0f, 1.0f, 16.7f, 40.0f, 250.0f, 1000.0f};
  for (int n = 0; n < 200; ++n) {
    Particle p{{next(20.0f, 1004.0f), next(20.0f, 580.0f), next(-2.0f, 0.0f)},
               {next(-500.0f, 1500.0f), next(-500.0f, 1000.0f), next(-5.0f, 5.0f)},
               {next(-50.0f, 50.0f), next(-50.0f, 50.0f), next(-5.0f, 5.0f)}};
    for (int k = 0; k < 30; ++k) {
      stepParticle(p, steps[(n + k) % 6], kUpper, kLower);
      ASSERT_GE(p.position.x, kLower.x);
      ASSERT_LE(p.position.x, kUpper.x);
      ASSERT_GE(p.position.y, kLower.y);
      ASSERT_LE(p.position.y, kUpper.y);
      ASSERT_GE(p.position.z, kLower.z);
      ASSERT_LE(p.position.z, kUpper.z);
    }
  }
}

TEST(StepParticle, FallingParticleBouncesOnTheFloorInLowerHops) {
  // Its target lies below the floor at y = 20: it hits the floor, leaves it
  // with half its speed, and never comes to rest on the target.
  Particle p{{300.0f, 400.0f, -1.0f}, {300.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}};
  std::vector<float> peaks;  // highest y between two floor touches
  for (int k = 0; k < 3000; ++k) {
    const float vyBefore = p.velocity.y;
    stepParticle(p, 16.0f, kUpper, kLower);
    ASSERT_GE(p.position.y, 20.0f);
    ASSERT_EQ(p.position.x, 300.0f);  // no sideways pull
    if (p.position.y == 20.0f && vyBefore < 0.0f) {
      ASSERT_GT(p.velocity.y, 0.0f);  // reversed off the floor
      peaks.push_back(20.0f);
    } else if (!peaks.empty()) {
      peaks.back() = std::max(peaks.back(), p.position.y);
    }
  }
  ASSERT_GE(peaks.size(), 4u);
  // The first hops are clearly visible and each lower than the one before.
  for (size_t k = 1; k < 3; ++k) EXPECT_LT(peaks[k], peaks[k - 1]);
  EXPECT_GT(peaks[0], 21.0f);
}

}  // namespace
