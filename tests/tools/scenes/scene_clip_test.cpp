// The painted clips: sizes, determinism, smooth motion and a clear hue in
// every scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "tools/scenes/montage.h"
#include "tools/scenes/scene_build.h"
#include "tools/scenes/scene_list.h"
#include "tools/tracer/frame_colour.h"
#include "tools/tracer/scene_sizes.h"

namespace {

bool samePixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size == b.size && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// The montage scenes cut to another subject every quarter of their clip.
bool isCut(uint32_t scene, uint32_t picture, uint32_t pictures) {
  return isMontage(scene) && picture > 0 && montageCut(picture, pictures) != montageCut(picture - 1, pictures);
}

TEST(SceneClipTest, EveryPictureHasTheScenesSizeAndOutOfRangeIsEmpty) {
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    const SceneShape shape = sceneShape(n);
    const int32_t width = n == 1 ? 480 : 474;
    const int32_t height = n == 1 ? 360 : 354;
    for (uint32_t k : {0u, shape.frameCount}) {
      const cv::Mat picture = renderScenePicture(n, k);
      EXPECT_EQ(picture.cols, width) << "scene " << n;
      EXPECT_EQ(picture.rows, height) << "scene " << n;
      EXPECT_EQ(picture.type(), CV_8UC3) << "scene " << n;
    }
    EXPECT_TRUE(renderScenePicture(n, shape.frameCount + 1).empty()) << "scene " << n;
    EXPECT_FALSE(sceneSubject(n).empty()) << "scene " << n;
  }
  EXPECT_TRUE(renderScenePicture(0, 0).empty());
  EXPECT_TRUE(renderScenePicture(kSceneCount + 1, 0).empty());
}

TEST(SceneClipTest, SubjectsAreDistinct) {
  std::set<std::string> subjects;
  for (uint32_t n = 1; n <= kSceneCount; ++n) subjects.insert(std::string(sceneSubject(n)));
  EXPECT_EQ(subjects.size(), size_t{kSceneCount});
}

TEST(SceneClipTest, PaintingIsDeterministic) {
  for (uint32_t n : {1u, 9u, 16u, 39u, 42u}) {
    const uint32_t k = sceneShape(n).frameCount / 2;
    EXPECT_TRUE(samePixels(renderScenePicture(n, k), renderScenePicture(n, k))) << "scene " << n;
  }
}

// What a viewer sees of a picture: its outlines, one pixel wide; and where
// anything was painted or inked, to tell which parts of two pictures differ.
struct Seen {
  cv::Mat lines;    // CV_8UC1, 255 on outlines
  cv::Mat painted;  // CV_8UC1: the tone picture with the ink drawn over it
};

Seen seenOf(uint32_t scene, uint32_t picture) {
  const ScenePicture painted = paintScenePicture(scene, picture);
  Seen seen;
  cv::extractChannel(drawOutlines(traceScenePicture(painted), painted.tone.cols, painted.tone.rows),
                     seen.lines, 0);
  seen.painted = painted.tone.clone();
  for (const std::vector<P2>& piece : painted.ink) {
    std::vector<cv::Point> points;
    for (const P2& p : piece) points.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
    cv::polylines(seen.painted, points, false, cv::Scalar(255), 1);
  }
  return seen;
}

// Neighbouring pictures' outlines differ (the clip moves), most of one
// picture's lines lie within 15 pixels of the next one's (it moves
// smoothly, no jump), and wherever the two pictures are painted alike the
// outlines are the same pixels (what stands still does not boil), at the
// start, middle and end of every clip.
TEST(SceneClipTest, EveryClipMovesSmoothlyAndItsStillPartsStayPut) {
  const cv::Mat reach = cv::getStructuringElement(cv::MORPH_ELLIPSE, {31, 31});
  const cv::Mat margin = cv::getStructuringElement(cv::MORPH_RECT, {9, 9});
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    const uint32_t pictures = sceneShape(n).frameCount + 1;
    for (uint32_t k : {1u, pictures / 2, pictures - 1}) {
      if (isCut(n, k, pictures)) ++k;
      if (k >= pictures) continue;
      SCOPED_TRACE("scene " + std::to_string(n) + " pictures " + std::to_string(k - 1) + ".." +
                   std::to_string(k));
      const Seen before = seenOf(n, k - 1), after = seenOf(n, k);
      EXPECT_GT(cv::norm(before.lines, after.lines, cv::NORM_INF), 0.0) << "the picture stands still";
      cv::Mat near, kept;
      cv::dilate(after.lines, near, reach);
      cv::bitwise_and(before.lines, near, kept);
      // (A clip may start from nothing.)
      if (cv::countNonZero(before.lines) > 0) {
        const double share =
            static_cast<double>(cv::countNonZero(kept)) / cv::countNonZero(before.lines);
        EXPECT_GT(share, 0.5) << "most lines jump more than 15 pixels";
      }

      // Away from every painted change (by the tracer's blur and a pixel
      // more), each picture's outlines lie within two pixels of the other's:
      // where a moving part meets a still one the edge detector and the
      // simplification may shift the still line a pixel or two, no more
      // than the show's own jitter moves every point, but a still outline
      // must not come, go or wander.
      cv::Mat changed, still;
      cv::absdiff(before.painted, after.painted, changed);
      cv::compare(changed, 0, changed, cv::CMP_GT);
      cv::dilate(changed, changed, margin);
      cv::bitwise_not(changed, still);
      const cv::Mat pixel = cv::getStructuringElement(cv::MORPH_RECT, {5, 5});
      for (const auto& [from, to] : {std::pair{&before, &after}, std::pair{&after, &before}}) {
        cv::Mat nearTo, strays;
        cv::dilate(to->lines, nearTo, pixel);
        cv::bitwise_not(nearTo, strays);
        cv::bitwise_and(strays, from->lines, strays);
        cv::bitwise_and(strays, still, strays);
        EXPECT_EQ(cv::countNonZero(strays), 0) << "outlines of still parts moved";
      }
    }
  }
}

// Each scene is painted in one clear hue, so its line colour is a real
// colour and not the grey fallback.
TEST(SceneClipTest, EveryScenePaintsADominantSaturatedColour) {
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    const FrameColour colour = dominantColour(renderScenePicture(n, sceneShape(n).frameCount / 2));
    EXPECT_GT(colour.weight, 0.0f) << "scene " << n;
    // HSL saturation: what the show keeps when it evens out the lightness.
    const double high = std::max({colour.rgb.x, colour.rgb.y, colour.rgb.z});
    const double low = std::min({colour.rgb.x, colour.rgb.y, colour.rgb.z});
    const double lightness = (high + low) / 2.0;
    ASSERT_GT(high, low) << "scene " << n;
    const double saturation =
        lightness < 0.5 ? (high - low) / (high + low) : (high - low) / (2.0 - high - low);
    EXPECT_GT(saturation, 0.35) << "scene " << n;
  }
}

// The title must read for at least half of its scene: from 35% of the clip
// on, all eight letters of WIRE and FOLK stand whole, apart from each other
// (eight separate shapes) and clear of the picture's edges.
TEST(SceneClipTest, TitleStandsWholeForMostOfItsScene) {
  const uint32_t pictures = sceneShape(1).frameCount + 1;
  for (uint32_t k = (pictures * 35 + 99) / 100; k < pictures; ++k) {
    const ScenePicture picture = paintScenePicture(1, k);
    cv::Mat lit;
    cv::compare(picture.tone, 24, lit, cv::CMP_GT);
    cv::Mat labels, stats, centroids;
    const int shapes = cv::connectedComponentsWithStats(lit, labels, stats, centroids, 8);
    EXPECT_EQ(shapes - 1, 8) << "picture " << k;
    for (int i = 1; i < shapes; ++i) {
      const int left = stats.at<int>(i, cv::CC_STAT_LEFT), top = stats.at<int>(i, cv::CC_STAT_TOP);
      const int right = left + stats.at<int>(i, cv::CC_STAT_WIDTH);
      const int bottom = top + stats.at<int>(i, cv::CC_STAT_HEIGHT);
      EXPECT_GE(std::min({left, top, lit.cols - right, lit.rows - bottom}), 12) << "picture " << k;
      // Each letter is a letter's size, not a fragment of one.
      EXPECT_GT(stats.at<int>(i, cv::CC_STAT_HEIGHT), 100) << "picture " << k;
    }
  }
}

}  // namespace
