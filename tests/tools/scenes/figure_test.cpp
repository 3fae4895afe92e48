// The folk figure: whatever the pose, hipHeight puts the lower foot on the
// ground line, and the figure stands its given height.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tools/scenes/figure.h"

namespace {

struct GaitCase {
  const char* name;
  std::function<Pose(double)> gait;
};

// Lowest and highest painted rows.
std::pair<int32_t, int32_t> paintedRows(const Canvas& canvas) {
  int32_t top = canvas.height, bottom = -1;
  for (int32_t y = 0; y < canvas.height; ++y)
    for (int32_t x = 0; x < canvas.width; ++x) {
      const Rgb& p = canvas.pixels[static_cast<size_t>(y * canvas.width + x)];
      if (p.r > 0.0 || p.g > 0.0 || p.b > 0.0) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  return {top, bottom};
}

TEST(FigureTest, EveryGaitKeepsAFootOnTheGround) {
  const GaitCase gaits[] = {{"walk", walkPose}, {"run", runPose}, {"dance", dancePose},
                            {"jump", jumpPose}, {"wave", wavePose}};
  constexpr double kGround = 250.0;
  constexpr double kHeight = 200.0;
  for (const GaitCase& gait : gaits) {
    for (double phase : {0.0, 0.2, 0.45, 0.7, 0.9}) {
      Pose pose = gait.gait(phase);
      pose.height = kHeight;
      pose.hip = {150.0, kGround - hipHeight(pose)};
      Canvas canvas = makeCanvas(300, 300);
      drawFigure(canvas, pose, {1, 1, 1});
      const auto [top, bottom] = paintedRows(canvas);
      // The lowest painted row is the one just above the ground line.
      EXPECT_NEAR(bottom, kGround - 1.0, 2.0) << gait.name << " at " << phase;
      // Nothing reaches above raised hands: hip 0.53 + torso 0.30 + arm 0.33
      // + hand 0.03 of the height.
      EXPECT_GE(top, static_cast<int32_t>(kGround - kHeight * 1.2)) << gait.name << " at " << phase;
    }
  }
}

TEST(FigureTest, StandingStraightReachesTheFullHeight) {
  Pose pose;  // every angle 0: legs and arms hang straight down
  pose.height = 200.0;
  pose.hip = {150.0, 250.0 - hipHeight(pose)};
  Canvas canvas = makeCanvas(300, 300);
  drawFigure(canvas, pose, {1, 1, 1});
  const auto [top, bottom] = paintedRows(canvas);
  EXPECT_NEAR(bottom - top + 1, 200.0, 200.0 * 0.05);
}

TEST(TitleTest, RevealDrawsTheStrokesProgressively) {
  auto painted = [](double reveal) {
    Canvas canvas = makeCanvas(300, 100);
    drawTitle(canvas, "WIREFOLK", {10, 10}, 25, 3, reveal, {1, 1, 1});
    size_t count = 0;
    for (const Rgb& p : canvas.pixels) count += p.r > 0.0 ? 1 : 0;
    return count;
  };
  EXPECT_EQ(painted(0.0), 0u);
  const size_t half = painted(0.5), full = painted(1.0);
  EXPECT_GT(half, 0u);
  EXPECT_LT(half, full);
  EXPECT_EQ(painted(2.0), full);  // reveal is clamped to 1
  EXPECT_TRUE(letterStrokes('Q').empty());
}

}  // namespace
