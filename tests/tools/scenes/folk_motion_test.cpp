// The folk scenes' motion, measured on the painted pictures (the tone
// picture the tracer reads), not on the code that lays them out: a planted
// foot keeps pace with the ground under it, backgrounds scroll by the same
// step every picture, a runner is highest when no foot is down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tools/scenes/scene_build.h"
#include "tools/tracer/scene_sizes.h"

namespace {

cv::Mat tonePicture(uint32_t scene, uint32_t picture) { return paintScenePicture(scene, picture).tone; }

bool near(uint8_t value, int level, int tolerance = 14) { return std::abs(int{value} - level) <= tolerance; }

// Left edges of the ground's dashes along row y: where the dash tone starts
// after the ground's own tone.
std::vector<double> dashEdges(const cv::Mat& tone, int y, int groundLevel, int dashLevel) {
  std::vector<double> edges;
  const uint8_t* row = tone.ptr<uint8_t>(y);
  for (int x = 1; x < tone.cols; ++x) {
    const int a = row[x - 1], b = row[x];
    // Crossing halfway between the two levels, to a fraction of a pixel.
    const double mid = (groundLevel + dashLevel) / 2.0;
    if (a < mid && b >= mid && near(row[std::min(x + 3, tone.cols - 1)], dashLevel, 20))
      edges.push_back(x - 1 + (mid - a) / std::max(1, b - a));
  }
  return edges;
}

// How far the dashes moved from one picture to the next (negative: left),
// matching each edge to the nearest one in the next picture within half the
// dashes' spacing.
std::optional<double> dashStep(const std::vector<double>& before, const std::vector<double>& after,
                               double spacing) {
  std::vector<double> steps;
  for (double a : before) {
    double best = 1e9;
    for (double b : after)
      if (b - a <= 0.0 && b - a > -spacing / 2.0 && std::abs(b - a) < std::abs(best)) best = b - a;
    if (best < 1e8 && a > 20 && a < 560) steps.push_back(best);
  }
  if (steps.empty()) return std::nullopt;
  std::sort(steps.begin(), steps.end());
  return steps[steps.size() / 2];
}

// The columns of a foot's sole touching the ground: pixels of the foot's
// tone in the row just above the ground line, as a rightmost column (the toe,
// facing right), or nothing when that foot is off the ground.
std::optional<double> soleFront(const cv::Mat& tone, int groundRow, int level) {
  const uint8_t* row = tone.ptr<uint8_t>(groundRow - 2);
  int count = 0, right = -1;
  for (int x = 0; x < tone.cols; ++x)
    if (near(row[x], level, 10)) {
      ++count;
      right = x;
    }
  if (count < 8) return std::nullopt;
  return right;
}

struct Track {
  std::vector<double> slides;  // |foot step - ground step| per pair of pictures with the foot down
  std::vector<double> groundSteps;
};

// Scene whose figure faces right, held in place over scrolling ground
// dashes; near foot at nearLevel, far foot at farLevel.
Track trackFeet(uint32_t scene, int groundRow, int dashRow, int groundLevel, int dashLevel,
                int nearLevel, int farLevel) {
  Track track;
  const uint32_t pictures = sceneShape(scene).frameCount + 1;
  cv::Mat before = tonePicture(scene, 0);
  for (uint32_t k = 1; k < pictures; ++k) {
    const cv::Mat after = tonePicture(scene, k);
    const auto ground = dashStep(dashEdges(before, dashRow, groundLevel, dashLevel),
                                 dashEdges(after, dashRow, groundLevel, dashLevel), 80.0);
    EXPECT_TRUE(ground.has_value()) << "scene " << scene << " picture " << k;
    if (ground) {
      track.groundSteps.push_back(*ground);
      for (int level : {nearLevel, farLevel}) {
        const auto a = soleFront(before, groundRow, level), b = soleFront(after, groundRow, level);
        if (a && b) track.slides.push_back(std::abs((*b - *a) - *ground));
      }
    }
    before = after;
  }
  return track;
}

// The tone picture's value for a colour of level share: proportional to the
// level, the figure's near limbs (level 1) being the brightest thing above
// the ground in the first picture.
double fullTone(uint32_t scene, int groundRow) {
  double most = 0.0;
  cv::minMaxLoc(tonePicture(scene, 0).rowRange(0, groundRow - 1), nullptr, &most);
  return most;
}

void expectSteady(const Track& track, uint32_t scene) {
  ASSERT_GE(track.groundSteps.size(), 10u) << "scene " << scene;
  const auto [low, high] = std::minmax_element(track.groundSteps.begin(), track.groundSteps.end());
  EXPECT_LE(*high - *low, 1.0) << "scene " << scene << ": ground steps from " << *low << " to " << *high;
  EXPECT_LT(*high, -2.0) << "scene " << scene << ": the ground moves left";
}

// Scene 2: the walker held in the middle, the ground's dashes passing; both
// feet's tones are told apart (near at full tone, far at 0.55 of it).
TEST(FolkMotionTest, WalkerPlantsItsFeetOnSteadilyScrollingGround) {
  const int groundRow = static_cast<int>(std::ceil(kSceneHeight * 0.9));
  const double full = fullTone(2, groundRow);
  const auto level = [full](double share) { return static_cast<int>(std::lround(share * full)); };
  const Track track = trackFeet(2, groundRow, groundRow + 16, level(0.35), level(0.65), level(1.0),
                                level(0.55));
  expectSteady(track, 2);
  ASSERT_GE(track.slides.size(), 15u);
  for (double slide : track.slides) EXPECT_LE(slide, 2.0);
}

// Scene 5: the runner's standing foot keeps pace with the dashes too.
TEST(FolkMotionTest, RunnerPlantsItsFeetOnSteadilyScrollingGround) {
  const int groundRow = static_cast<int>(std::ceil(kSceneHeight * 0.93));
  const double full = fullTone(5, groundRow);
  const auto level = [full](double share) { return static_cast<int>(std::lround(share * full)); };
  const Track track = trackFeet(5, groundRow, groundRow + 16, level(0.2), level(0.45), level(1.0),
                                level(0.55));
  expectSteady(track, 5);
  ASSERT_GE(track.slides.size(), 4u);
  for (double slide : track.slides) EXPECT_LE(slide, 2.0);
}

// Scene 33: the ground passes as fast as the wheels roll, at one pace.
TEST(FolkMotionTest, CyclistsGroundScrollsSteadily) {
  const int groundRow = static_cast<int>(std::ceil(kSceneHeight * 0.92));
  const double full = fullTone(33, groundRow);
  const auto level = [full](double share) { return static_cast<int>(std::lround(share * full)); };
  expectSteady(trackFeet(33, groundRow, groundRow + 16, level(0.3), level(0.6), 1000, 1000), 33);
}

// The runner is highest off the ground: the top of the head is higher in
// the pictures with no foot down than in any with a foot down.
TEST(FolkMotionTest, RunnerIsHighestInTheAir) {
  const int groundRow = static_cast<int>(std::ceil(kSceneHeight * 0.93));
  const double full = fullTone(5, groundRow);
  const auto level = [full](double share) { return static_cast<int>(std::lround(share * full)); };
  const uint32_t pictures = sceneShape(5).frameCount + 1;
  int highestDown = kSceneHeight, highestUp = kSceneHeight, lowestUp = 0;
  int flying = 0;
  for (uint32_t k = 0; k < pictures; ++k) {
    const cv::Mat tone = tonePicture(5, k);
    int top = kSceneHeight;
    for (int y = 0; y < tone.rows && top == kSceneHeight; ++y)
      for (int x = 0; x < tone.cols; ++x)
        if (tone.at<uint8_t>(y, x) > level(0.6)) {
          top = y;
          break;
        }
    const bool down = soleFront(tone, groundRow, level(1.0)) || soleFront(tone, groundRow, level(0.55));
    if (down) {
      highestDown = std::min(highestDown, top);
    } else {
      ++flying;
      highestUp = std::min(highestUp, top);
      lowestUp = std::max(lowestUp, top);
    }
  }
  ASSERT_GE(flying, 2);
  EXPECT_LT(highestUp, highestDown) << "the runner's highest point is not in the air";
}

}  // namespace
