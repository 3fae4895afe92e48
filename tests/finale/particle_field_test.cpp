// The particle field: building particles from a point set, and the finale
// frame drawn against the recording GL (fading lines, opaque points, the
// retarget rule).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "clock/timetable.h"
#include "data/palette.h"
#include "finale/particle_field.h"
#include "tests/render/animation_fixture.h"
#include "tests/support/gl_recorder.h"

namespace {

// The music position each finale frame is drawn at, seconds.
double finaleMusic = 0.0;

constexpr double kBeat = 5.0 / 12.0;  // seconds per beat
constexpr uint32_t kLast = 41;        // the last scene

std::vector<uint8_t> pointSet(const std::vector<int32_t>& values) {
  std::vector<uint8_t> bytes;
  for (int32_t v : values) appendInt32(bytes, v);
  return bytes;
}

struct ScaleCase {
  const char* name;
  int32_t width, height;  // of the last scene's picture
  int32_t x, y;           // source point
  float sx, sy;           // start position
  bool falls;             // target below on the floor, else the centre
};

TEST(AppendParticles, PointsAreScaledToTheViewAndTargeted) {
  const ScaleCase cases[] = {
      {"truncating scale, upper point", 474, 354, 470, 350, 1015.0f, 593.0f, true},
      {"truncating scale, lower point", 474, 354, 6, 6, 12.0f, 10.0f, false},
      {"scaled y of exactly 300 falls", 1024, 600, 40, 300, 40.0f, 300.0f, true},
      {"scaled y of 299 gathers", 1024, 600, 40, 299, 40.0f, 299.0f, false},
      {"source y of 177 of 354 falls", 474, 354, 10, 177, 21.0f, 300.0f, true},
      {"source y of 176 of 354 gathers", 474, 354, 10, 176, 21.0f, 298.0f, false},
      // 2e9 x 1024 needs 64 bits.
      {"huge coordinates do not overflow", 474, 354, 2000000000, 1, 4320675105.0f, 1.0f, false},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = pointSet({c.width, c.height, c.x, c.y});
    std::vector<Particle> out;
    appendParticles(bytes.data(), bytes.size(), c.width, c.height, out);
    ASSERT_EQ(out.size(), 1u);
    const Particle& p = out[0];
    EXPECT_EQ(p.position.x, c.sx);
    EXPECT_EQ(p.position.y, c.sy);
    EXPECT_EQ(p.position.z, -1.0f);
    EXPECT_EQ(p.target.x, c.falls ? c.sx : 512.0f);
    EXPECT_EQ(p.target.y, c.falls ? 0.0f : 300.0f);
    EXPECT_EQ(p.target.z, -1.0f);
    EXPECT_EQ(p.velocity.x, 0.0f);
    EXPECT_EQ(p.velocity.y, 0.0f);
    EXPECT_EQ(p.velocity.z, 0.0f);
  }
}

struct SizeCase {
  const char* name;
  size_t bytes;       // taken from the front of a 3-pair point set
  int32_t width, height;
  size_t particles;
};

TEST(AppendParticles, OnlyWholePairsOfAPointSetBecomeParticles) {
  const std::vector<uint8_t> full = pointSet({474, 354, 10, 20, 30, 40, 50, 60});
  const SizeCase cases[] = {
      {"three pairs", 32, 474, 354, 3},
      {"trailing partial pair", 28, 474, 354, 2},
      {"one byte short of a pair", 15, 474, 354, 0},
      {"header only", 8, 474, 354, 0},
      {"shorter than its header", 5, 474, 354, 0},
      {"nothing", 0, 474, 354, 0},
      {"zero width", 32, 0, 354, 0},
      {"zero height", 32, 474, 0, 0},
      {"negative width", 32, -474, 354, 0},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy of exactly the given length, so a read past it is caught.
    const std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(c.bytes));
    std::vector<Particle> out;
    appendParticles(bytes.empty() ? nullptr : bytes.data(), bytes.size(), c.width, c.height, out);
    ASSERT_EQ(out.size(), c.particles);
    for (size_t k = 0; k < out.size(); ++k) {
      // Pairs keep their resource order: x = 10, 30, 50 scaled by 1024 / 474.
      EXPECT_EQ(out[k].position.x, static_cast<float>((10 + 20 * static_cast<int>(k)) * 1024 / 474));
    }
  }
}

class DrawFinaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three drawable frames; the finale shows frame 2, a strip of 3 points.
    edgeAnimations[kLast] = fixture::animation(
        474, 354, {{{{1, 1}}}, {{{2, 2}, {3, 3}}}, {{{4, 4}, {5, 5}, {6, 6}}}});
    palettes.assign(kSceneCount, ScenePalette{});
    palettes[kLast] = {{0.1f, 0.2f, 0.3f}, {0.2f, 0.3f, 0.4f}, {0.3f, 0.5f, 0.7f},
                       {0.9f, 0.9f, 0.9f}};
    particles.clear();
    finaleMusic = 168 * kBeat;
    glRecorderReset();
  }
  void TearDown() override {
    edgeAnimations[kLast].reset();
    palettes.clear();
    particles.clear();
    glRecorderReset();
  }
  // The mean of colours 1 and 2: the colour of the last drawable row.
  static std::vector<double> rgbOfLastRow() {
    auto m = [](float a, float b) {
      return static_cast<double>(
          static_cast<float>((static_cast<double>(a) + static_cast<double>(b)) * 0.5));
    };
    return {m(0.2f, 0.3f), m(0.3f, 0.5f), m(0.4f, 0.7f)};
  }
};

TEST_F(DrawFinaleTest, LinesFadeByHalfPerBeat) {
  const struct {
    double beat;
    double alpha;
  } cases[] = {{168, 1.0}, {169, 0.5}, {170, 0.0}, {171, -0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beat);
    glRecorderReset();
    finaleMusic = c.beat * kBeat;
    drawFinale(finaleMusic, 0.0167);
    // One strip of the last frame (frame 2 of the last scene) in the
    // fading colour; no particles here.
    const std::vector<GlPrimitive> strips = glPrimitivesOf(GL_LINE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    const std::vector<double>& colour = strips[0].colour;
    const std::vector<double> rgb = rgbOfLastRow();
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(colour[k], rgb[k]);
    EXPECT_NEAR(colour[3], c.alpha, 1e-6);
    EXPECT_EQ(strips[0].vertices.size(), 3u);
  }
}

TEST_F(DrawFinaleTest, PointsAreDrawnWhereTheirStepLeftThem) {
  // How the points look on screen is the Mesa test's business; here, where.
  particles = {{{100.0f, 100.0f, -1.0f}, {512.0f, 300.0f, -1.0f}, {}},
               {{600.0f, 500.0f, -1.0f}, {600.0f, 0.0f, -1.0f}, {}}};
  finaleMusic = 169 * kBeat;
  drawFinale(finaleMusic, 0.010);
  // The last frame's strip, then all the points at once, opaque in the
  // line colour.
  ASSERT_EQ(glPrimitivesOf(GL_LINE_STRIP).size(), 1u);
  const GlPrimitive& points = glPrimitives.back();
  EXPECT_EQ(points.mode, GL_POINTS);
  std::vector<double> opaque = rgbOfLastRow();
  opaque.push_back(1.0);
  EXPECT_EQ(points.colour, opaque);
  ASSERT_EQ(points.vertices.size(), particles.size());
  for (size_t k = 0; k < particles.size(); ++k) {
    const Particle& p = particles[k];
    EXPECT_EQ(points.vertices[k], (std::vector<double>{p.position.x, p.position.y, p.position.z}));
  }
  // The worked example's first particle after one 10 ms step.
  EXPECT_NEAR(particles[0].position.x, 113.73334, 1e-4);
  EXPECT_NEAR(particles[0].position.y, 106.66666, 1e-4);
}

TEST_F(DrawFinaleTest, TargetsAwayFromTheCentreFollowTheParticleDown) {
  struct Case {
    const char* name;
    Vec3 target;
    bool kept;
  };
  const Case cases[] = {
      {"at the centre", {512.0f, 300.0f, -1.0f}, true},
      {"exactly 10 from the centre", {522.0f, 300.0f, -1.0f}, true},
      {"10 away in depth", {512.0f, 300.0f, 9.0f}, true},
      {"just over 10", {512.0f, 310.001f, -1.0f}, false},
      {"on the floor elsewhere", {200.0f, 0.0f, -1.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    particles = {{{700.0f, 400.0f, -1.0f}, c.target, {}}};
    drawFinale(finaleMusic, 0.0);  // no time passes: the particle stays where it is
    const Particle& p = particles[0];
    EXPECT_EQ(p.position.x, 700.0f);
    EXPECT_EQ(p.position.y, 400.0f);
    if (c.kept) {
      EXPECT_EQ(p.target.x, c.target.x);
      EXPECT_EQ(p.target.y, c.target.y);
      EXPECT_EQ(p.target.z, c.target.z);
    } else {
      EXPECT_EQ(p.target.x, 700.0f);
      EXPECT_EQ(p.target.y, 0.0f);
      EXPECT_EQ(p.target.z, -1.0f);
    }
  }
}

TEST_F(DrawFinaleTest, ZeroElapsedTimeStillDrawsTheField) {
  particles = {{{300.0f, 300.0f, -1.0f}, {512.0f, 300.0f, -1.0f}, {}},
               {{800.0f, 450.0f, -1.0f}, {800.0f, 0.0f, -1.0f}, {}}};
  const std::vector<Particle> before = particles;
  drawFinale(finaleMusic, 0.0);
  const std::vector<std::vector<double>> vertices = glPrimitives.back().vertices;
  ASSERT_EQ(vertices.size(), before.size());
  for (size_t k = 0; k < before.size(); ++k) {
    EXPECT_EQ(vertices[k], (std::vector<double>{before[k].position.x,
                                                 before[k].position.y, -1.0}));
    EXPECT_EQ(particles[k].velocity.x, 0.0f);
    EXPECT_EQ(particles[k].velocity.y, 0.0f);
  }
}

TEST_F(DrawFinaleTest, LastSceneWithoutFramesDrawsOnlyThePoints) {
  edgeAnimations[kLast] = fixture::animationFromValues(474, 354, {{1, 1, kFrameEnd}});
  particles = {{{300.0f, 300.0f, -1.0f}, {512.0f, 300.0f, -1.0f}, {}}};
  drawFinale(finaleMusic, 0.0167);
  ASSERT_EQ(glPrimitives.size(), 1u);
  EXPECT_EQ(glPrimitives[0].mode, GL_POINTS);
  EXPECT_EQ(glPrimitives[0].vertices.size(), 1u);
  EXPECT_EQ(glCallsNamed("glPopMatrix").size(), 1u);
}

TEST_F(DrawFinaleTest, EmptyFieldDrawsOnlyTheLines) {
  drawFinale(finaleMusic, 0.0167);
  // The strip, and no points but its own round dots.
  const std::vector<GlPrimitive> strips = glPrimitivesOf(GL_LINE_STRIP);
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].vertices.size(), 3u);
  for (const GlPrimitive& points : glPrimitivesOf(GL_POINTS))
    EXPECT_EQ(points.vertices, strips[0].vertices);
}

TEST_F(DrawFinaleTest, MissingPaletteDrawsWhite) {
  palettes.clear();
  particles = {{{300.0f, 300.0f, -1.0f}, {512.0f, 300.0f, -1.0f}, {}}};
  drawFinale(finaleMusic, 0.0167);
  ASSERT_EQ(glPrimitivesOf(GL_LINE_STRIP).size(), 1u);
  EXPECT_EQ(glPrimitives.back().mode, GL_POINTS);
  EXPECT_EQ(glPrimitives.back().vertices.size(), 1u);
  EXPECT_EQ(glPrimitives.back().colour, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
}

TEST_F(DrawFinaleTest, FieldMovesOnlyInsideTheBoxOverTheFinale) {
  // Four beats at 60 frames per second: every point stays 20 units inside
  // the view.
  const std::vector<uint8_t> bytes = pointSet({474, 354, 6, 6, 470, 350, 240, 100, 100, 300});
  appendParticles(bytes.data(), bytes.size(), 474, 354, particles);
  ASSERT_EQ(particles.size(), 4u);
  for (int frame = 0; frame < 240; ++frame) {
    finaleMusic = 168 * kBeat + frame / 60.0;
    glRecorderReset();
    drawFinale(finaleMusic, 1.0 / 60.0);
    for (const Particle& p : particles) {
      ASSERT_GE(p.position.x, 20.0f);
      ASSERT_LE(p.position.x, 1004.0f);
      ASSERT_GE(p.position.y, 20.0f);
      ASSERT_LE(p.position.y, 580.0f);
    }
  }
  // (6, 6) -> (12, 10) keeps the centre as its target for good;
  // (470, 350) -> (1015, 593) falls and ends near the floor below itself.
  EXPECT_EQ(particles[0].target.x, 512.0f);
  EXPECT_EQ(particles[0].target.y, 300.0f);
  EXPECT_EQ(particles[1].target.x, particles[1].position.x);
  EXPECT_EQ(particles[1].target.y, 0.0f);
  EXPECT_LT(particles[1].position.y, 100.0f);
}

}  // namespace
