// The renderer's primitives: which pixels a shape covers, shading bands,
// the depth test, and the file fingerprint.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "tools/scenes/mesh.h"
#include "tools/scenes/raster.h"
#include "tools/scenes/scene_build.h"

namespace {

const Rgb kWhite = {1, 1, 1};

size_t litPixels(const Canvas& canvas) {
  size_t count = 0;
  for (const Rgb& p : canvas.pixels) count += (p.r > 0.0 || p.g > 0.0 || p.b > 0.0) ? 1 : 0;
  return count;
}

bool lit(const Canvas& canvas, int32_t x, int32_t y) {
  const Rgb& p = canvas.pixels[static_cast<size_t>(y * canvas.width + x)];
  return p.r > 0.0 || p.g > 0.0 || p.b > 0.0;
}

struct PolygonCase {
  const char* name;
  std::vector<P2> outline;
  size_t expectedPixels;  // pixel centres inside, counted by hand
};

class FillPolygonTest : public testing::TestWithParam<PolygonCase> {};

TEST_P(FillPolygonTest, CoversExactlyThePixelCentresInside) {
  Canvas canvas = makeCanvas(20, 12);
  fillPolygon(canvas, GetParam().outline, kWhite);
  EXPECT_EQ(litPixels(canvas), GetParam().expectedPixels);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FillPolygonTest,
    testing::Values(
        // Columns 2..5, rows 1..3: the centres x + 0.5 in [2, 6), y + 0.5 in [1, 4).
        PolygonCase{"rectangle", {{2, 1}, {6, 1}, {6, 4}, {2, 4}}, 12},
        // Same rectangle wound the other way.
        PolygonCase{"reversed", {{2, 4}, {6, 4}, {6, 1}, {2, 1}}, 12},
        // Right triangle over columns 0..9, rows 0..9: row j holds the
        // centres x + 0.5 < 10 - (j + 0.5), that is 9 - j pixels.
        PolygonCase{"triangle", {{0, 0}, {10, 0}, {0, 10}}, 45},
        // A rectangle reaching past the canvas is clipped to it: 20 x 2.
        PolygonCase{"clipped", {{-5, 10}, {30, 10}, {30, 20}, {-5, 20}}, 40},
        PolygonCase{"too few points", {{1, 1}, {5, 5}}, 0}),
    [](const testing::TestParamInfo<PolygonCase>& param) {
      std::string name = param.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(FillEllipseTest, DiscAreaAndRotatedEllipseExtent) {
  Canvas disc = makeCanvas(64, 64);
  fillEllipse(disc, {32, 32}, 20, 20, 0.0, kWhite, 0.0);
  const double area = std::numbers::pi * 400.0;
  EXPECT_NEAR(static_cast<double>(litPixels(disc)), area, area * 0.03);

  // An ellipse 20 x 4 turned a quarter turn stands upright.
  Canvas upright = makeCanvas(64, 64);
  fillEllipse(upright, {32, 32}, 20, 4, std::numbers::pi / 2, kWhite, 0.0);
  EXPECT_TRUE(lit(upright, 32, 14));
  EXPECT_TRUE(lit(upright, 32, 49));
  EXPECT_FALSE(lit(upright, 14, 32));
  EXPECT_FALSE(lit(upright, 49, 32));
}

TEST(FillCapsuleTest, TaperedLimbCoversItsAxisOnly) {
  Canvas canvas = makeCanvas(60, 30);
  fillCapsule(canvas, {10, 15}, {50, 15}, 8, 2, kWhite, 0.0);
  EXPECT_TRUE(lit(canvas, 3, 15));    // inside the round end at a (radius 8)
  EXPECT_TRUE(lit(canvas, 10, 8));    // 6.5 px above a's centre
  EXPECT_FALSE(lit(canvas, 49, 10));  // 4.5 px above the thin end: outside radius 2
  EXPECT_TRUE(lit(canvas, 51, 15));   // the thin end's cap
  EXPECT_FALSE(lit(canvas, 55, 15));
}

TEST(ShadeTest, BandsAreFlatStepsAndShadingDarkensTheRim) {
  // Brightness rounds up to sixths.
  const std::array<std::pair<double, double>, 5> cases = {
      {{0.0, 0.0}, {0.01, 1.0 / 6.0}, {1.0 / 6.0, 1.0 / 6.0}, {0.5, 0.5}, {0.99, 1.0}}};
  for (const auto& [in, out] : cases) EXPECT_NEAR(shadeBand(in), out, 1e-12) << in;

  Canvas ball = makeCanvas(41, 41);
  const Rgb red = {1, 0, 0};
  fillEllipse(ball, {20.5, 20.5}, 20, 20, 0.0, red, 0.8);
  const Rgb centre = ball.pixels[20 * 41 + 20];
  const Rgb rim = ball.pixels[20 * 41 + 1];
  EXPECT_GT(centre.r, rim.r);
  // The lit top band turns towards white, so it differs in grey too.
  EXPECT_GT(centre.g, 0.0);
  EXPECT_EQ(rim.g, 0.0);
}

TEST(DrawMeshTest, NearerSurfaceWinsWhateverTheOrder) {
  const Camera camera{{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, 0.8};
  const Rgb red = {1, 0, 0}, blue = {0, 0, 1};
  const Mesh nearBox = transformed(box({0.5, 0.5, 0.5}), {}, {0, 0, 1});
  const Mesh farBox = transformed(box({1.5, 1.5, 0.5}), {}, {0, 0, -2});
  for (bool nearFirst : {true, false}) {
    Canvas canvas = makeCanvas(80, 60);
    if (nearFirst) {
      drawMesh(canvas, nearBox, camera, blue);
      drawMesh(canvas, farBox, camera, red);
    } else {
      drawMesh(canvas, farBox, camera, red);
      drawMesh(canvas, nearBox, camera, blue);
    }
    const Rgb middle = canvas.pixels[30 * 80 + 40];
    EXPECT_GT(middle.b, 0.0) << nearFirst;
    EXPECT_EQ(middle.r, 0.0) << nearFirst;
    // Beside the small box the big one shows.
    EXPECT_GT(canvas.pixels[30 * 80 + 40 + 14].r, 0.0) << nearFirst;
    EXPECT_FALSE(lit(canvas, 1, 1));
  }
}

TEST(DrawMeshTest, GeometryBehindTheCameraIsNotDrawn) {
  Canvas canvas = makeCanvas(40, 30);
  const Camera camera{{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 0.8};
  drawMesh(canvas, transformed(box({1, 1, 1}), {}, {0, 0, 5}), camera, kWhite);
  EXPECT_EQ(litPixels(canvas), 0u);
}

// Ink goes into the outlines unpainted and shows only where nothing painted
// after it covers it; what was painted before it does not hide it.
TEST(InkTest, HiddenOnlyWhereLaterPaintCoversIt) {
  Canvas canvas = makeCanvas(100, 40, 2);
  fillPolygon(canvas, std::vector<P2>{{0, 0}, {30, 0}, {30, 40}, {0, 40}}, kWhite);  // before
  const std::vector<P2> line = {{5, 20}, {95, 20}};
  inkPolyline(canvas, line);
  fillEllipse(canvas, {60, 20}, 10, 10, 0.0, kWhite, 0.0);  // after: covers x 50..70
  // Ink paints nothing.
  Canvas blank = makeCanvas(100, 40, 2);
  inkPolyline(blank, line);
  EXPECT_EQ(litPixels(blank), 0u);

  const std::vector<std::vector<P2>> pieces = visibleInk(canvas);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0].front().x, 5.0, 0.01);
  EXPECT_NEAR(pieces[0].back().x, 50.0, 0.5);
  EXPECT_NEAR(pieces[1].front().x, 70.0, 0.5);
  EXPECT_NEAR(pieces[1].back().x, 95.0, 0.01);
}

TEST(InkTest, CutAtThePicturesBorderAndShortPiecesDropped) {
  Canvas canvas = makeCanvas(50, 50);
  const std::vector<P2> across = {{-20, 10}, {70, 10}};
  inkPolyline(canvas, across);
  const std::vector<P2> closedSquare = {{10, 20}, {20, 20}, {20, 30}, {10, 30}};
  inkPolyline(canvas, closedSquare, true);
  const std::vector<P2> speck = {{40, 40}, {41, 40}};
  inkPolyline(canvas, speck);
  const std::vector<std::vector<P2>> pieces = visibleInk(canvas, 3.0);
  ASSERT_EQ(pieces.size(), 2u);
  for (const P2& p : pieces[0]) {
    EXPECT_GE(p.x, 0.0);
    EXPECT_LT(p.x, 50.0);
  }
  // The closed square comes back closed: its last point is its first.
  EXPECT_NEAR(pieces[1].front().x, pieces[1].back().x, 1e-9);
  EXPECT_NEAR(pieces[1].front().y, pieces[1].back().y, 1e-9);
}

// With several samples per pixel a pixel half covered by a shape takes half
// its tone, and the tone picture follows value, not hue: a blue and a yellow
// disc of the same value trace alike.
TEST(SupersampleTest, EdgesAreAntiAliasedAndTonesIgnoreHue) {
  Canvas canvas = makeCanvas(10, 4, 4);
  fillPolygon(canvas, std::vector<P2>{{0, 0}, {4.5, 0}, {4.5, 4}, {0, 4}}, kWhite);
  const cv::Mat tone = toTonePicture(canvas);
  ASSERT_EQ(tone.cols, 10);
  ASSERT_EQ(tone.rows, 4);
  const int full = tone.at<uint8_t>(1, 2);
  EXPECT_GT(full, 200);
  EXPECT_NEAR(tone.at<uint8_t>(1, 4), full / 2, 2);
  EXPECT_EQ(tone.at<uint8_t>(1, 6), 0);

  Canvas blue = makeCanvas(30, 30, 3), yellow = makeCanvas(30, 30, 3);
  fillEllipse(blue, {15, 15}, 10, 10, 0.0, hsv(0.66, 0.9, 0.8), 0.0);
  fillEllipse(yellow, {15, 15}, 10, 10, 0.0, hsv(0.16, 0.9, 0.8), 0.0);
  EXPECT_EQ(cv::norm(toTonePicture(blue), toTonePicture(yellow), cv::NORM_INF), 0.0);
  const cv::Mat colour = toPicture(blue);
  EXPECT_EQ(colour.type(), CV_8UC3);
  EXPECT_GT(colour.at<cv::Vec3b>(15, 15)[0], colour.at<cv::Vec3b>(15, 15)[2]);  // blue over red
}

TEST(FingerprintTest, MatchesPublishedFnv1a64Vectors) {
  const std::array<std::pair<std::string_view, uint64_t>, 3> vectors = {{
      {"", 0xcbf29ce484222325ull},
      {"a", 0xaf63dc4c8601ec8cull},
      {"foobar", 0x85944171f73967e8ull},
  }};
  for (const auto& [text, hash] : vectors) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(fnv1a64({bytes, text.size()}), hash) << text;
  }
}

}  // namespace
