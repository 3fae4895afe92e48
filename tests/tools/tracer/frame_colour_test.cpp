// Picking a picture's dominant saturated colour and smoothing the colours
// of a scene over time.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/tracer/frame_colour.h"

namespace {

constexpr int kW = 60;
constexpr int kH = 40;

// Picture of one colour given as BGR 0..255.
cv::Mat uniform(cv::Scalar bgr) { return cv::Mat(kH, kW, CV_8UC3, bgr); }

// Left `share` of the columns in one colour, the rest in another.
cv::Mat split(cv::Scalar left, cv::Scalar right, double share) {
  cv::Mat p = uniform(right);
  p(cv::Rect(0, 0, static_cast<int>(kW * share), kH)).setTo(left);
  return p;
}

void expectColour(const Vec3& actual, double r, double g, double b, double tolerance) {
  EXPECT_NEAR(actual.x, r, tolerance);
  EXPECT_NEAR(actual.y, g, tolerance);
  EXPECT_NEAR(actual.z, b, tolerance);
}

struct DominantCase {
  const char* name;
  cv::Mat picture;
  Vec3 expected;  // red, green, blue in 0..1
};

class DominantColourTest : public testing::TestWithParam<DominantCase> {};

TEST_P(DominantColourTest, FindsTheColourAViewerSees) {
  const FrameColour c = dominantColour(GetParam().picture);
  EXPECT_GT(c.weight, 0.0f);
  // Hue is binned in steps of 2 degrees: allow that and rounding.
  expectColour(c.rgb, GetParam().expected.x, GetParam().expected.y, GetParam().expected.z, 0.03);
}

// BGR order for OpenCV, expected values as red, green, blue.
INSTANTIATE_TEST_SUITE_P(
    Pictures, DominantColourTest,
    testing::Values(
        DominantCase{"red", uniform({0, 0, 255}), {1.0f, 0.0f, 0.0f}},
        DominantCase{"orange", uniform({0, 128, 255}), {1.0f, 128 / 255.0f, 0.0f}},
        DominantCase{"pale_teal", uniform({200, 200, 100}), {100 / 255.0f, 200 / 255.0f, 200 / 255.0f}},
        // The larger of two colours wins.
        DominantCase{"mostly_blue", split({255, 0, 0}, {0, 255, 0}, 0.6), {0.0f, 0.0f, 1.0f}},
        // Dark pixels carry no colour, however many there are.
        DominantCase{"dark_red_bright_green", split({0, 0, 50}, {0, 255, 0}, 0.8), {0.0f, 1.0f, 0.0f}},
        // Grey pixels do not vote either.
        DominantCase{"grey_with_yellow", split({128, 128, 128}, {0, 255, 255}, 0.7), {1.0f, 1.0f, 0.0f}}),
    [](const testing::TestParamInfo<DominantCase>& param) { return std::string(param.param.name); });

TEST(DominantColourTest, HuesEitherSideOfRedAverageToRed) {
  // Hues 356 and 4 degrees: a plain average would give cyan (180).
  cv::Mat hsv(kH, kW, CV_8UC3, cv::Scalar(178, 255, 255));
  hsv(cv::Rect(0, 0, kW / 2, kH)).setTo(cv::Scalar(2, 255, 255));
  cv::Mat bgr;
  cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
  const FrameColour c = dominantColour(bgr);
  EXPECT_NEAR(c.rgb.x, 1.0, 0.02);
  EXPECT_LT(c.rgb.y, 0.1);
  EXPECT_LT(c.rgb.z, 0.1);
}

TEST(DominantColourTest, GreyPicturesGetTheDefaultWithNoWeight) {
  cv::Mat speck = uniform({120, 120, 120});
  speck(cv::Rect(0, 0, 3, 3)).setTo(cv::Scalar(0, 0, 255));  // 9 of 2400 pixels
  const cv::Mat greyChannel(kH, kW, CV_8UC1, cv::Scalar(90));
  for (const cv::Mat& picture : {uniform({120, 120, 120}), uniform({0, 0, 0}), speck, greyChannel, cv::Mat()}) {
    const FrameColour c = dominantColour(picture);
    EXPECT_EQ(c.weight, 0.0f);
    expectColour(c.rgb, kDefaultLineColour.x, kDefaultLineColour.y, kDefaultLineColour.z, 0.0);
  }
}

constexpr Vec3 kRed = {1.0f, 0.0f, 0.0f};
constexpr Vec3 kBlue = {0.0f, 0.0f, 1.0f};
constexpr FrameColour kRedFrame = {kRed, 0.5f};
constexpr FrameColour kBlueFrame = {kBlue, 0.5f};
constexpr FrameColour kGreyFrame = {kDefaultLineColour, 0.0f};

TEST(SmoothFrameColoursTest, StepBecomesABinomialRamp) {
  std::vector<FrameColour> frames(6, kRedFrame);
  frames.resize(12, kBlueFrame);
  const std::vector<Vec3> smooth = smoothFrameColours(frames);
  ASSERT_EQ(smooth.size(), 12u);
  // Weights 1 4 6 4 1 over frames i-2..i+2 (sum 16).
  for (size_t i : {0u, 1u, 2u, 3u}) expectColour(smooth[i], 1.0, 0.0, 0.0, 1e-6);
  expectColour(smooth[4], 15 / 16.0, 0.0, 1 / 16.0, 1e-6);
  expectColour(smooth[5], 11 / 16.0, 0.0, 5 / 16.0, 1e-6);
  expectColour(smooth[6], 5 / 16.0, 0.0, 11 / 16.0, 1e-6);
  expectColour(smooth[7], 1 / 16.0, 0.0, 15 / 16.0, 1e-6);
  for (size_t i : {8u, 9u, 10u, 11u}) expectColour(smooth[i], 0.0, 0.0, 1.0, 1e-6);
}

TEST(SmoothFrameColoursTest, EndsRenormaliseTheWeights) {
  const std::vector<Vec3> smooth = smoothFrameColours({kRedFrame, kBlueFrame, kBlueFrame, kBlueFrame});
  // Frame 0 sees frames 0, 1, 2 with weights 6, 4, 1.
  expectColour(smooth[0], 6 / 11.0, 0.0, 5 / 11.0, 1e-6);
  // Frame 1 sees frames 0..3 with weights 4, 6, 4, 1.
  expectColour(smooth[1], 4 / 15.0, 0.0, 11 / 15.0, 1e-6);
}

TEST(SmoothFrameColoursTest, GreyFramesTakeTheNearestColour) {
  // Frames 0 and 1 take red (frame 2); frame 4 is as near to red as to
  // blue and takes the earlier.
  const std::vector<FrameColour> frames = {kGreyFrame, kGreyFrame, kRedFrame, kGreyFrame,
                                           kGreyFrame, kGreyFrame, kBlueFrame};
  const std::vector<Vec3> smooth = smoothFrameColours(frames);
  // Filled: R R R R R B B. Frame 0..2 windows hold only red.
  for (size_t i : {0u, 1u, 2u}) expectColour(smooth[i], 1.0, 0.0, 0.0, 1e-6);
  expectColour(smooth[3], 15 / 16.0, 0.0, 1 / 16.0, 1e-6);
  // Frame 4 sees frames 2..6 (weights 1 4 6 4 1): blue weights 4 + 1.
  expectColour(smooth[4], 11 / 16.0, 0.0, 5 / 16.0, 1e-6);
}

TEST(SmoothFrameColoursTest, AllGreyGivesTheDefaultAndEmptyGivesNothing) {
  for (const Vec3& c : smoothFrameColours({kGreyFrame, kGreyFrame, kGreyFrame}))
    expectColour(c, kDefaultLineColour.x, kDefaultLineColour.y, kDefaultLineColour.z, 1e-6);
  EXPECT_TRUE(smoothFrameColours({}).empty());
}

}  // namespace
