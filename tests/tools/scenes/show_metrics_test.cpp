// The line-art measurements on hand-made fixtures: which lines count as
// doubled, which polylines are small marks, the luminance of colours as the
// show draws them, the finale's coverage of a mask, and the loader's
// refusal of missing or broken files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "data/palette.h"
#include "tools/common/atomic_write.h"
#include "tools/scenes/show_metrics.h"

namespace {

// Straight polyline from a to b, one point per pixel.
Polyline straightLine(PixelPoint a, PixelPoint b) {
  const int32_t steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  Polyline line;
  for (int32_t k = 0; k <= steps; ++k)
    line.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
  return line;
}

// Closed ring whose bounding box covers `across` pixels each way, 16 steps.
Polyline ring(int32_t left, int32_t top, int32_t across) {
  const double radius = (across - 1) / 2.0;
  Polyline line;
  for (int k = 0; k <= 16; ++k) {
    const double angle = 2.0 * 3.14159265358979 * (k % 16) / 16.0;
    line.push_back({static_cast<int32_t>(std::lround(left + radius + radius * std::cos(angle))),
                    static_cast<int32_t>(std::lround(top + radius + radius * std::sin(angle)))});
  }
  return line;
}

struct DoubledCase {
  const char* name;
  EdgeFrame frame;
  uint64_t samples;
  uint64_t doubled;
};

TEST(DoubledLineShare, CountsParallelLinesTwoToFourPixelsApartOnly) {
  const std::vector<DoubledCase> cases = {
      // Every one of the 2 x 41 samples has a partner straight across.
      {"parallel, 3 px apart", {straightLine({0, 10}, {40, 10}), straightLine({0, 13}, {40, 13})},
       82, 82},
      {"parallel, 2 px apart", {straightLine({0, 10}, {40, 10}), straightLine({0, 12}, {40, 12})},
       82, 82},
      // The two sides of a traced tube run in opposite directions.
      {"antiparallel, 4 px apart",
       {straightLine({0, 10}, {40, 10}), straightLine({40, 14}, {0, 14})}, 82, 82},
      {"parallel, 6 px apart", {straightLine({0, 10}, {40, 10}), straightLine({0, 16}, {40, 16})},
       82, 0},
      {"parallel, 1 px apart", {straightLine({0, 10}, {40, 10}), straightLine({0, 11}, {40, 11})},
       82, 0},
      {"perpendicular crossing",
       {straightLine({0, 20}, {40, 20}), straightLine({20, 0}, {20, 40})}, 82, 0},
      // Passes within 2..4 px of the horizontal line, but 45 degrees off.
      {"45-degree crossing", {Polyline{{0, 20}, {40, 20}}, Polyline{{10, 10}, {30, 30}}}, 41 + 30,
       0},
      // Arms 3 px apart, joined by a 3 px cap: (0,0)..(40,0), (40,3)..(0,3).
      // Samples: 40 + 3 + 40 + the last point. Across the arms, x on one arm
      // and x on the other lie 83 - 2x apart along the arc, more than 10 px
      // for x = 0..36 only: 37 samples per arm; the cap is perpendicular.
      {"U-turn, arms 3 px apart", {Polyline{{0, 0}, {40, 0}, {40, 3}, {0, 3}}}, 84, 74},
      {"one-point polylines", {Polyline{{5, 5}}, Polyline{{5, 8}}}, 2, 0},
  };
  for (const DoubledCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<EdgeFrame> frames = {c.frame};
    const DoubledLineCount count = doubledLineShare(frames);
    EXPECT_EQ(count.samples, c.samples);
    EXPECT_EQ(count.doubled, c.doubled);
    EXPECT_DOUBLE_EQ(count.share, static_cast<double>(c.doubled) / static_cast<double>(c.samples));
  }
}

// Lines of different frames never see each other; the counts add up.
TEST(DoubledLineShare, LooksWithinOneFrameAndSumsOverFrames) {
  const std::vector<EdgeFrame> frames = {
      {straightLine({0, 10}, {40, 10})},
      {straightLine({0, 13}, {40, 13})},
      {straightLine({0, 10}, {20, 10}), straightLine({0, 13}, {20, 13})},
  };
  const DoubledLineCount count = doubledLineShare(frames);
  EXPECT_EQ(count.samples, 41u + 41u + 42u);
  EXPECT_EQ(count.doubled, 42u);
  EXPECT_EQ(doubledLineShare({}).share, 0.0);
}

TEST(SmallMarks, BoundingBoxOfAtMostSixteenPixelsIsASmallMark) {
  struct Case {
    const char* name;
    Polyline polyline;
    bool small;
  };
  const std::vector<Case> cases = {
      {"10 px ring", ring(50, 50, 10), true},
      {"40 px ring", ring(50, 50, 40), false},
      {"16 px wide line", straightLine({0, 0}, {15, 0}), true},
      {"17 px wide line", straightLine({0, 0}, {16, 0}), false},
      {"17 px tall line", straightLine({3, 0}, {3, 16}), false},
      {"single point", Polyline{{7, 7}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isSmallMark(c.polyline), c.small);
  }
}

TEST(SmallMarks, ShareCountsPointsAsStoredOverAllFrames) {
  // Rings of 17 points (16 steps, closed); a 41-point line.
  const std::vector<EdgeFrame> frames = {
      {ring(0, 0, 10), ring(100, 0, 40)},
      {straightLine({0, 0}, {40, 0}), ring(0, 0, 12)},
  };
  const SmallMarkCount count = smallMarkShare(frames);
  EXPECT_EQ(count.points, 17u + 17u + 41u + 17u);
  EXPECT_EQ(count.smallPoints, 34u);
  EXPECT_DOUBLE_EQ(count.share, 34.0 / 92.0);
  EXPECT_EQ(smallMarkShare({}).share, 0.0);
}

TEST(ShownLuminance, RelativeLuminanceOfClampedSrgb) {
  struct Case {
    Vec3 colour;
    double luminance;
  };
  const std::vector<Case> cases = {
      {{0.0f, 0.0f, 0.0f}, 0.0},
      {{1.0f, 1.0f, 1.0f}, 1.0},
      {{1.0f, 0.0f, 0.0f}, 0.2126},
      {{0.0f, 0.0f, 1.0f}, 0.0722},
      // Below the curve's knee it is linear: 0.02 / 12.92.
      {{0.02f, 0.02f, 0.02f}, 0.0015480},
      // ((0.5 + 0.055) / 1.055)^2.4 = 0.21404.
      {{0.5f, 0.5f, 0.5f}, 0.21404},
      // Out of range components are clamped as the GL does.
      {{2.0f, -1.0f, 0.0f}, 0.2126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colour.x) + " " + std::to_string(c.colour.y) + " " +
                 std::to_string(c.colour.z));
    EXPECT_NEAR(relativeLuminance(c.colour), c.luminance, 1e-5);
  }
}

// Every colour has lightness 0.25, so the show brings them all to 0.5 with
// full saturation: pure red, green and blue. Scene 0 shows red, then the
// mean of red and green (0.5, 0.5, 0); scene 1 shows blue on both rows (the
// second row reuses the last colour).
TEST(ShownLuminance, NormalisesAllListsTogetherThenMixesNeighbouringColours) {
  palettes = {{{9.0f, 9.0f, 9.0f}}};  // the show's own state must survive
  const std::vector<ScenePalette> lists = {
      {{0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}},
      {{0.0f, 0.0f, 0.5f}},
  };
  const std::vector<uint32_t> rows = {2, 2};
  const std::vector<std::vector<double>> luminance = shownLineLuminance(lists, rows);
  ASSERT_EQ(luminance.size(), 2u);
  ASSERT_EQ(luminance[0].size(), 2u);
  ASSERT_EQ(luminance[1].size(), 2u);
  EXPECT_NEAR(luminance[0][0], 0.2126, 1e-5);
  EXPECT_NEAR(luminance[0][1], 0.21404 * (0.2126 + 0.7152), 1e-5);
  EXPECT_NEAR(luminance[1][0], 0.0722, 1e-5);
  EXPECT_NEAR(luminance[1][1], 0.0722, 1e-5);
  ASSERT_EQ(palettes.size(), 1u);
  EXPECT_EQ(palettes[0][0].x, 9.0f);
}

// Grey 0.75 has lightness 0.75: the target 1.5 gives (1.5, 1.5, 1.5), which
// the GL shows as white.
TEST(ShownLuminance, ComponentsAboveOneShowAsWhite) {
  const std::vector<ScenePalette> lists = {{{0.75f, 0.75f, 0.75f}}};
  const std::vector<uint32_t> rows = {1};
  const std::vector<std::vector<Vec3>> colours = shownLineColours(lists, rows);
  ASSERT_EQ(colours.size(), 1u);
  ASSERT_EQ(colours[0].size(), 1u);
  EXPECT_GT(colours[0][0].x, 1.0f);
  EXPECT_NEAR(shownLineLuminance(lists, rows)[0][0], 1.0, 1e-9);
}

TEST(FinaleCoverage, CountsPointsOnTheSubjectOrWithinTwoPixelsOfIt) {
  cv::Mat mask = cv::Mat::zeros(20, 20, CV_8UC1);
  mask(cv::Rect(5, 5, 10, 10)).setTo(255);  // subject: x, y in 5..14
  struct Case {
    const char* name;
    PixelPoint point;
    bool covered;
  };
  const std::vector<Case> cases = {
      {"inside", {10, 10}, true},
      {"on the subject's edge", {14, 10}, true},
      {"2 px outside", {16, 10}, true},
      {"3 px outside", {17, 10}, false},
      {"diagonal, 2.83 px from the corner", {3, 3}, false},
      {"far outside", {0, 0}, false},
      {"outside the picture", {-1, 10}, false},
      {"past the picture", {10, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PixelPoint> points = {c.point};
    const FinaleCoverage coverage = finaleCoverage(points, mask);
    EXPECT_EQ(coverage.points, 1u);
    EXPECT_EQ(coverage.covered, c.covered ? 1u : 0u);
  }
  const std::vector<PixelPoint> all = {{10, 10}, {16, 10}, {17, 10}, {0, 0}};
  EXPECT_DOUBLE_EQ(finaleCoverage(all, mask).share, 0.5);
  EXPECT_EQ(finaleCoverage(all, cv::Mat()).covered, 0u);
}

TEST(FinaleCoverage, SubjectIsWhereTheBrightestChannelExceeds24) {
  cv::Mat picture(1, 4, CV_8UC3, cv::Scalar(0, 0, 0));
  picture.at<cv::Vec3b>(0, 1) = {0, 0, 24};   // not above 24
  picture.at<cv::Vec3b>(0, 2) = {25, 0, 0};   // blue alone is enough
  picture.at<cv::Vec3b>(0, 3) = {10, 200, 10};
  const cv::Mat mask = brightSubjectMask(picture);
  ASSERT_EQ(mask.type(), CV_8UC1);
  EXPECT_EQ(mask.at<uint8_t>(0, 0), 0);
  EXPECT_EQ(mask.at<uint8_t>(0, 1), 0);
  EXPECT_NE(mask.at<uint8_t>(0, 2), 0);
  EXPECT_NE(mask.at<uint8_t>(0, 3), 0);
}

TEST(ShowDataLoading, DecodesFramesAndPolylinesOfAStream) {
  const std::vector<EdgeFrame> frames = {
      {{{1, 2}, {3, 4}}, {{5, 6}}},
      {{{7, 8}, {9, 10}, {11, 12}}},
      {{{0, 0}}},
  };
  SceneData scene;
  std::string error;
  ASSERT_TRUE(decodeStreamFrames(encodeStream(20, 30, frames), scene, error)) << error;
  EXPECT_EQ(scene.width, 20);
  EXPECT_EQ(scene.height, 30);
  EXPECT_EQ(scene.drawableFrames, 2u);
  EXPECT_EQ(scene.frames, frames);
  EXPECT_EQ(scene.drawn().size(), 2u);
}

TEST(ShowDataLoading, MissingOrBrokenFilesAreErrorsNamingTheFile) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / "show_metrics_loading";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  static ShowData show;
  std::string error;
  EXPECT_FALSE(loadShowData(folder / "absent", show, error));
  EXPECT_NE(error.find("IDR_SCEN1KANTSMART"), std::string::npos) << error;

  // A truncated stream: its header only.
  std::vector<uint8_t> stream = encodeStream(20, 30, {{{{1, 2}}}, {{{3, 4}}}});
  stream.resize(26);
  std::string writeError;
  ASSERT_TRUE(writeFileAtomically(folder / "IDR_SCEN1KANTSMART", stream, writeError)) << writeError;
  error.clear();
  EXPECT_FALSE(loadShowData(folder, show, error));
  EXPECT_NE(error.find("IDR_SCEN1KANTSMART"), std::string::npos) << error;

  SceneData scene;
  EXPECT_FALSE(decodeStreamFrames(std::vector<uint8_t>{1, 2, 3}, scene, error));
  std::filesystem::remove_all(folder);
}

}  // namespace

// A stream on a grid twice as fine is judged by what it looks like: the
// same lines at twice the coordinates measure as they did.
TEST(GridScale, FinerGridsAreMeasuredInMeasuringPixels) {
  EXPECT_DOUBLE_EQ(gridScaleOf(708), 2.0);
  EXPECT_DOUBLE_EQ(gridScaleOf(354), 1.0);
  EXPECT_DOUBLE_EQ(gridScaleOf(60), 1.0);

  struct DoubledScaleCase {
    const char* name;
    int32_t apart;  // grid pixels between two parallel 80-px lines
    bool doubled;
  };
  for (const DoubledScaleCase& c : std::vector<DoubledScaleCase>{
           {"6 grid px is 3 px", 6, true}, {"12 grid px is 6 px", 12, false},
           {"2 grid px is 1 px", 2, false}}) {
    SCOPED_TRACE(c.name);
    // Two-point segments, as the simplified outlines store straight parts:
    // 80 grid px are 40 measuring px, sampled at 40 steps and the end.
    const std::vector<EdgeFrame> frames = {
        {Polyline{{0, 20}, {80, 20}}, Polyline{{0, 20 + c.apart}, {80, 20 + c.apart}}}};
    const DoubledLineCount count = doubledLineShare(frames, 2.0);
    EXPECT_EQ(count.samples, 82u);  // 1-px steps of the measuring grid
    EXPECT_EQ(count.doubled, c.doubled ? 82u : 0u);
  }

  EXPECT_TRUE(isSmallMark(straightLine({0, 0}, {31, 0}), 2.0));
  EXPECT_FALSE(isSmallMark(straightLine({0, 0}, {33, 0}), 2.0));
  EXPECT_FALSE(isSmallMark(straightLine({0, 0}, {31, 0}), 1.0));

  // Points on the fine grid, subject on the picture's: (33, 20) lies in mask
  // pixel (16, 10), 2 px from the subject; (35, 20) in (17, 10), 3 px off.
  cv::Mat mask = cv::Mat::zeros(20, 20, CV_8UC1);
  mask(cv::Rect(5, 5, 10, 10)).setTo(255);
  const std::vector<PixelPoint> points = {{33, 20}, {35, 20}, {39, 39}, {40, 20}};
  EXPECT_EQ(finaleCoverage(points, mask, 2.0).covered, 1u);
}
