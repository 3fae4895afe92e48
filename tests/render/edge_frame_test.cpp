// EdgeAnimation::drawFrame against the recording GL: the exact vertices of
// jittered frames, the strip structure, the reveal limit, the countdown and
// the lazy renewal of offsets.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "render/random.h"
#include "render/screen_view.h"
#include "data/edge_animation.h"
#include "tests/render/animation_fixture.h"
#include "tests/support/gl_recorder.h"

namespace {

using fixture::animation;
using fixture::Frame;

const Rgba kColour{0.25f, 0.5f, 0.75f, 0.625f};

void draw(EdgeAnimation& a, uint32_t frame, float elapsedMs = 16.7f, float reveal = 1.0f,
          float amplitude = 1.0f, const Rgba& colour = kColour) {
  a.drawFrame(frame, 600.0f, colour, amplitude, 40.0f, elapsedMs, reveal);
}

// The vertex the drawing must emit for source point (x, y) with offset d,
// written out from the fit and centring rules for a picture at least as wide
// as tall. Kept out of line: g++ 12 at -O2 vectorises the callers' float
// results back into doubles and drops the rounding to float when inlined.
[[gnu::noinline]] std::pair<float, float> expectedVertex(int32_t w, int32_t h, uint32_t x, uint32_t y,
                                       JitterOffset d) {
  const float ratio = static_cast<float>(static_cast<double>(w) / static_cast<double>(h));
  const float xScale = ratio * 600.0f;
  const double X = (static_cast<double>(x) + d.dx - (w / 2)) / w * xScale;
  const double Y = (static_cast<double>(h - static_cast<int32_t>(y)) - d.dy - (h / 2)) / h * 600.0;
  return {static_cast<float>(X), static_cast<float>(Y)};
}

class EdgeFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { glRecorderReset(); }
  void TearDown() override { glRecorderReset(); }
};

TEST_F(EdgeFrameTest, VerticesOfAJitteredFrameFollowTheSeed) {
  const Frame frame = {{{0, 0}, {473, 353}, {237, 177}}, {{10, 20}, {11, 21}}};
  EdgeAnimation a = animation(474, 354, {frame});
  const uint32_t seed = 12345;
  seedRandom(seed);
  draw(a, 0);

  // 10 coordinates + 1 separator: 11 values before kFrameEnd, each with an
  // offset drawn in order, dx first.
  fixture::ReferenceRandom reference{seed};
  std::vector<JitterOffset> offsets(11);
  for (JitterOffset& o : offsets) {
    const int r1 = reference.next();
    const int r2 = reference.next();
    o.dx = static_cast<float>(1.5 * r1 / 32767.0);
    o.dy = static_cast<float>(1.5 * r2 / 32767.0);
  }
  ASSERT_EQ(a.frameJitter(0).size(), 12u);
  for (size_t k = 0; k < offsets.size(); ++k) {
    EXPECT_EQ(a.frameJitter(0)[k].dx, offsets[k].dx) << k;
    EXPECT_EQ(a.frameJitter(0)[k].dy, offsets[k].dy) << k;
  }
  EXPECT_EQ(a.frameJitter(0)[11].dx, 0.0f);  // the entry past the last value stays zero
  EXPECT_EQ(a.frameJitter(0)[11].dy, 0.0f);

  // One line strip per polyline, in the frame's colour, through the
  // jittered points.
  const std::vector<GlPrimitive> strips = glPrimitivesOf(GL_LINE_STRIP);
  ASSERT_EQ(strips.size(), frame.size());
  uint32_t point = 0;
  for (size_t k = 0; k < frame.size(); ++k) {
    const GlPrimitive& strip = strips[k];
    EXPECT_EQ(strip.mode, GL_LINE_STRIP);
    EXPECT_EQ(strip.colour, (std::vector<double>{0.25, 0.5, 0.75, 0.625}));
    ASSERT_EQ(strip.vertices.size(), frame[k].size());
    for (size_t i = 0; i < frame[k].size(); ++i) {
      const auto [x, y] = frame[k][i];
      const auto [vx, vy] = expectedVertex(474, 354, static_cast<uint32_t>(x),
                                           static_cast<uint32_t>(y), offsets[point++]);
      EXPECT_EQ(strip.vertices[i], (std::vector<double>{vx, vy, 0.0})) << k << "." << i;
    }
  }
  EXPECT_FALSE(a.renewJitter[0]);
  EXPECT_EQ(a.cursor, a.frameStarts[1]);
}

// Without jitter the fit and centring are plain geometry.
struct FitCase {
  const char* name;
  int32_t width, height;
  int32_t x, y;
  float expectX, expectY;
};

TEST_F(EdgeFrameTest, PicturesAreFittedAndCentred) {
  const float halfWide = 600.0f * 474.0f / 354.0f / 2.0f;  // 401.69
  const FitCase cases[] = {
      {"top left corner", 474, 354, 0, 0, -halfWide, 300.0f},
      {"bottom right corner", 474, 354, 474, 354, halfWide, -300.0f},
      {"odd sizes centre on the integer half", 475, 355, 237, 178, 0.0f, 0.0f},
      {"square", 100, 100, 0, 0, -300.0f, 300.0f},
      {"taller than wide: width spans the size", 354, 474, 0, 0, -300.0f, halfWide},
      {"taller than wide, bottom right", 354, 474, 354, 474, 300.0f, -halfWide},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    glRecorderReset();
    EdgeAnimation a = animation(c.width, c.height, {{{{c.x, c.y}}}});
    draw(a, 0, 16.7f, 1.0f, /*amplitude=*/0.0f);
    const std::vector<std::vector<double>> vertices = glDrawnVerticesOf(GL_LINE_STRIP);
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(vertices[0][0]), c.expectX);
    EXPECT_FLOAT_EQ(static_cast<float>(vertices[0][1]), c.expectY);
    EXPECT_EQ(vertices[0][2], 0.0);
  }
}

TEST_F(EdgeFrameTest, EveryPolylineIsAStripInTheFrameColour) {
  const Frame frame = {{{1, 1}, {2, 2}}, {{3, 3}}, {{4, 4}, {5, 5}, {6, 6}}};
  EdgeAnimation a = animation(474, 354, {frame});
  draw(a, 0);
  const std::vector<GlPrimitive> strips = glPrimitivesOf(GL_LINE_STRIP);
  ASSERT_EQ(strips.size(), frame.size());
  for (size_t k = 0; k < frame.size(); ++k) {
    EXPECT_EQ(strips[k].colour, (std::vector<double>{0.25, 0.5, 0.75, 0.625})) << k;
    EXPECT_EQ(strips[k].vertices.size(), frame[k].size()) << k;
  }
}

TEST_F(EdgeFrameTest, OpaqueLinesGetARoundDotOnEveryVertex) {
  // Wide segments leave a notch at each bend and a square end; a dot as
  // wide as the line at every vertex rounds both. Translucent (fading)
  // lines go without, or the dot and its line would blend twice.
  const Frame frame = {{{1, 1}, {2, 2}}, {{3, 3}}, {{4, 4}, {5, 5}, {6, 6}}};
  const struct {
    float alpha;
    bool dotted;
  } cases[] = {{1.0f, true}, {0.625f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    glRecorderReset();
    setViewScale(1.8f);
    EdgeAnimation a = animation(474, 354, {frame});
    draw(a, 0, 16.7f, 1.0f, 1.0f, Rgba{0.25f, 0.5f, 0.75f, c.alpha});
    const std::vector<GlPrimitive> dots = glPrimitivesOf(GL_POINTS);
    if (!c.dotted) {
      EXPECT_TRUE(dots.empty());
      continue;
    }
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].vertices, glDrawnVerticesOf(GL_LINE_STRIP));
    EXPECT_EQ(dots[0].colour, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    const std::vector<GlCall> sizes = glCallsNamed("glPointSize");
    ASSERT_FALSE(sizes.empty());
    EXPECT_FLOAT_EQ(static_cast<float>(sizes.back().args[0]), kLineWidth * 1.8f);
  }
  setViewScale(1.0f);
}

struct RevealCase {
  float reveal;
  size_t vertices;
  size_t strips;       // strips drawn
  uint32_t valuesRead;  // where the cursor stops, in values from the frame's start
};

TEST_F(EdgeFrameTest, RevealLimitsTheVerticesDrawn) {
  // P = 10: a strip of 4 points and one of 6; 22 values with the markers.
  const Frame frame = {{{1, 1}, {2, 2}, {3, 3}, {4, 4}},
                       {{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}}};
  const RevealCase cases[] = {
      {0.0f, 1, 1, 4},     // one vertex, then the next point is read and the call returns
      {-0.5f, 1, 1, 4},    // clamped to 0
      {0.5f, 6, 2, 15},    // limit 5.0: the 6th vertex ends the second strip
      {1.0f, 10, 2, 22},
      {1.7f, 10, 2, 22},   // clamped to 1
  };
  for (const RevealCase& c : cases) {
    SCOPED_TRACE(c.reveal);
    glRecorderReset();
    EdgeAnimation a = animation(474, 354, {frame});
    draw(a, 0, 16.7f, c.reveal);
    EXPECT_EQ(glDrawnVerticesOf(GL_LINE_STRIP).size(), c.vertices);
    EXPECT_EQ(glPrimitivesOf(GL_LINE_STRIP).size(), c.strips);
    EXPECT_EQ(a.cursor, a.frameStarts[0] + 4 * c.valuesRead);
  }
}

TEST_F(EdgeFrameTest, SinglePointPolylineAdvancesTheOffsetIndex) {
  EdgeAnimation a = animation(474, 354, {{{{5, 5}}, {{100, 100}, {200, 200}}}});
  seedRandom(7);
  draw(a, 0);
  const std::vector<std::vector<double>> vertices = glDrawnVerticesOf(GL_LINE_STRIP);
  ASSERT_EQ(vertices.size(), 3u);
  // The lone point is a strip of its own with one vertex.
  const std::vector<GlPrimitive> strips = glPrimitivesOf(GL_LINE_STRIP);
  ASSERT_EQ(strips.size(), 2u);
  EXPECT_EQ(strips[0].vertices.size(), 1u);

  fixture::ReferenceRandom reference{7};
  JitterOffset offsets[3];
  for (JitterOffset& o : offsets) {
    o.dx = static_cast<float>(1.5 * reference.next() / 32767.0);
    o.dy = static_cast<float>(1.5 * reference.next() / 32767.0);
  }
  const auto first = expectedVertex(474, 354, 100, 100, offsets[1]);
  const auto second = expectedVertex(474, 354, 200, 200, offsets[2]);
  EXPECT_EQ(vertices[1], (std::vector<double>{first.first, first.second, 0.0}));
  EXPECT_EQ(vertices[2], (std::vector<double>{second.first, second.second, 0.0}));
}

struct CountdownCase {
  const char* name;
  double before;     // countdown, ms
  float elapsedMs;
  double after;
  bool reset;        // every drawable frame flagged again
};

TEST_F(EdgeFrameTest, CountdownResetsOnlyWhenRunOut) {
  const CountdownCase cases[] = {
      {"exactly zero resets", 0.0, 16.7f, 40.0, true},
      {"below zero resets, overshoot dropped", -11.7, 16.7f, 40.0, true},
      {"above zero counts down", 5.0, 16.7f, 5.0 - static_cast<double>(16.7f), false},
      {"full period", 40.0, 16.7f, 40.0 - static_cast<double>(16.7f), false},
      {"no music time passes", 12.5, 0.0f, 12.5, false},
  };
  for (const CountdownCase& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeAnimation a = animation(474, 354, {{{{1, 1}}}, {{{2, 2}}}, {{{3, 3}}}});
    a.jitterCountdown = c.before;
    a.renewJitter[1] = false;
    a.renewJitter[2] = false;
    draw(a, 0, c.elapsedMs);
    EXPECT_EQ(a.jitterCountdown, c.after);
    EXPECT_FALSE(a.renewJitter[0]);  // the drawn frame's flag is always used up
    EXPECT_EQ(a.renewJitter[1], c.reset);
    EXPECT_EQ(a.renewJitter[2], c.reset);
    EXPECT_FALSE(a.renewJitter[3]);  // the last stream frame is never flagged
  }
}

TEST_F(EdgeFrameTest, CountdownRunOutInOneCallResetsInTheNext) {
  EdgeAnimation a = animation(474, 354, {{{{1, 1}}}, {{{2, 2}}}});
  a.jitterCountdown = 5.0;
  a.renewJitter[1] = false;
  draw(a, 0, 16.7f);
  EXPECT_NEAR(a.jitterCountdown, -11.7, 1e-6);
  EXPECT_FALSE(a.renewJitter[1]);
  draw(a, 0, 16.7f);
  EXPECT_EQ(a.jitterCountdown, 40.0);
  EXPECT_TRUE(a.renewJitter[1]);
}

TEST_F(EdgeFrameTest, OnlyTheDrawnFrameGetsNewOffsets) {
  EdgeAnimation a = animation(474, 354, {{{{1, 1}, {2, 2}}}, {{{3, 3}, {4, 4}}}});
  seedRandom(99);
  draw(a, 0);
  EXPECT_FALSE(a.renewJitter[0]);
  EXPECT_TRUE(a.renewJitter[1]);
  for (const JitterOffset& o : a.frameJitter(1)) {
    EXPECT_EQ(o.dx, 0.0f);
    EXPECT_EQ(o.dy, 0.0f);
  }

  // Frame 1 renews when drawn; frame 0 keeps its offsets meanwhile.
  const std::vector<JitterOffset> frame0(a.frameJitter(0).begin(), a.frameJitter(0).end());
  draw(a, 1);
  EXPECT_FALSE(a.renewJitter[1]);
  EXPECT_NE(a.frameJitter(1)[0].dx, 0.0f);
  EXPECT_EQ(a.frameJitter(0)[0].dx, frame0[0].dx);

  // A reset while frame 1 is on screen flags frame 0 but leaves its offsets
  // alone until frame 0 itself is drawn.
  a.jitterCountdown = 0.0;
  draw(a, 1);
  EXPECT_TRUE(a.renewJitter[0]);
  EXPECT_EQ(a.frameJitter(0)[0].dx, frame0[0].dx);
  EXPECT_EQ(a.frameJitter(0)[0].dy, frame0[0].dy);
  draw(a, 0);
  EXPECT_FALSE(a.renewJitter[0]);
  EXPECT_NE(a.frameJitter(0)[0].dx, frame0[0].dx);
}

TEST_F(EdgeFrameTest, OffsetsFollowTheAmplitude) {
  // Offsets lie in 0 .. 1.5 x amplitude, right and down the picture.
  const float amplitudes[] = {0.0f, 1.0f, 4.0f};
  for (float amplitude : amplitudes) {
    SCOPED_TRACE(amplitude);
    Frame frame(1);
    for (int32_t k = 0; k < 200; ++k) frame[0].push_back({k, k});
    EdgeAnimation a = animation(474, 354, {frame});
    seedRandom(2024);
    draw(a, 0, 16.7f, 1.0f, amplitude);
    float largest = 0.0f;
    for (size_t k = 0; k + 1 < a.frameJitter(0).size(); ++k) {
      EXPECT_GE(a.frameJitter(0)[k].dx, 0.0f);
      EXPECT_GE(a.frameJitter(0)[k].dy, 0.0f);
      EXPECT_LE(a.frameJitter(0)[k].dx, 1.5f * amplitude);
      EXPECT_LE(a.frameJitter(0)[k].dy, 1.5f * amplitude);
      largest = std::max({largest, a.frameJitter(0)[k].dx, a.frameJitter(0)[k].dy});
    }
    // 800 draws spread over the range reach its upper part.
    EXPECT_GE(largest, 1.4f * amplitude);
  }
}

// Frames the drawing must refuse or cut short without reading outside the
// animation's buffers.
TEST_F(EdgeFrameTest, UndrawableFramesDrawNothing) {
  struct Case {
    const char* name;
    EdgeAnimation animation;
    uint32_t frame;
  };
  EdgeAnimation zeroWidth = animation(474, 354, {{{{1, 1}}}});
  zeroWidth.width = 0;
  EdgeAnimation zeroHeight = animation(474, 354, {{{{1, 1}}}});
  zeroHeight.height = 0;
  EdgeAnimation indexPastStream = animation(474, 354, {{{{1, 1}}}});
  indexPastStream.frameStarts[1] = static_cast<uint32_t>(indexPastStream.stream.size() + 4);
  EdgeAnimation noOffsets = animation(474, 354, {{{{1, 1}, {2, 2}}}});
  noOffsets.jitter.clear();
  Case cases[] = {
      {"empty animation", EdgeAnimation{}, 0},
      {"only the last stream frame", fixture::animationFromValues(474, 354, {{1, 1, kFrameEnd}}), 0},
      {"frame past the drawable ones", animation(474, 354, {{{{1, 1}}}}), 1},
      {"zero width", zeroWidth, 0},
      {"zero height", zeroHeight, 0},
      {"frame index past the stream", indexPastStream, 0},
      {"offsets not sized for the frame", noOffsets, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    glRecorderReset();
    const double countdown = c.animation.jitterCountdown;
    c.animation.drawFrame(c.frame, 600.0f, kColour, 1.0f, 40.0f, 16.7f, 1.0f);
    EXPECT_TRUE(glCalls.empty());
    EXPECT_EQ(c.animation.jitterCountdown, countdown);
  }
}

TEST_F(EdgeFrameTest, FrameCutShortEndsAtItsBytes) {
  // The frame's bytes end after an x with no y and no closing marker; the
  // drawing stops there instead of reading on.
  // A loaded stream never looks like this: its index is moved to leave the
  // frame's closing marker out, and the stream is cut after the frame.
  EdgeAnimation a =
      fixture::animationFromValues(474, 354, {{10, 20, 30, kFrameEnd}, {1, 1, kFrameEnd}});
  ASSERT_EQ(a.frameCount, 1u);
  a.frameStarts[1] -= 4;
  a.stream.resize(a.frameStarts[1]);
  draw(a, 0);
  EXPECT_EQ(glDrawnVerticesOf(GL_LINE_STRIP).size(), 2u);
  EXPECT_EQ(a.cursor, a.frameStarts[1]);
}

}  // namespace
