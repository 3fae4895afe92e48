// The painted clips: sizes, determinism, smooth motion and a clear hue in
// every scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "clock/timetable.h"
#include "tools/scenes/scene_build.h"
#include "tools/scenes/scene_kit.h"
#include "tools/scenes/scene_list.h"
#include "tools/scenes/show_metrics.h"
#include "tools/scenes/scenes_folk.h"
#include "tools/tracer/frame_colour.h"
#include "tools/tracer/scene_sizes.h"

namespace {

bool samePixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size == b.size && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

TEST(SceneClipTest, EveryPictureHasTheScenesSizeAndOutOfRangeIsEmpty) {
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    const SceneShape shape = sceneShape(n);
    const int32_t width = shape.width;
    const int32_t height = shape.height;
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

// What a picture shows in a band of rows: its lit pixels and visible ink.
// Extent of everything lit (tone above the black background) or inked in
// rows [top, bottom), as a rectangle; empty when nothing shows there.
cv::Rect shownExtent(const ScenePicture& picture, int top, int bottom) {
  int left = picture.tone.cols, right = -1, high = bottom, low = top - 1;
  for (int y = top; y < bottom; ++y) {
    const auto* row = picture.tone.ptr<uint8_t>(y);
    for (int x = 0; x < picture.tone.cols; ++x) {
      if (row[x] <= 24) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      high = std::min(high, y);
      low = std::max(low, y);
    }
  }
  for (const auto& line : picture.ink) {
    for (const P2& p : line) {
      const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
      if (y < top || y >= bottom) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      high = std::min(high, y);
      low = std::max(low, y);
    }
  }
  if (right < left) return {};
  return {left, high, right - left + 1, low - high + 1};
}

std::vector<uint32_t> firstMiddleLast(uint32_t scene) {
  const uint32_t last = sceneShape(scene).frameCount;
  return {0, last / 2, last};
}

// Scenery (ground, sea, floor, road, rails, skyline) runs to both sides of
// the picture in its bottom band: a band that stops short of a side reads
// as a stage flat cut off inside the picture.
TEST(SceneFramingTest, SceneryRunsToBothSides) {
  for (uint32_t n : {6u, 9u, 13u, 14u, 15u, 16u, 17u, 20u, 21u, 22u, 24u, 25u, 26u, 27u, 30u, 31u, 32u,
                     35u, 36u}) {
    for (uint32_t k : firstMiddleLast(n)) {
      const ScenePicture picture = paintScenePicture(n, k);
      const int rows = picture.tone.rows;
      const cv::Rect band = shownExtent(picture, rows - rows / 6, rows);
      EXPECT_LE(band.x, 1) << "scene " << n << " picture " << k;
      EXPECT_GE(band.x + band.width, picture.tone.cols - 1) << "scene " << n << " picture " << k;
    }
  }
}

// A subject stands whole inside the picture with a margin on every side
// (above its ground, for those that stand on one) and fills a fair share
// of the frame rather than sitting small in the middle of it.
TEST(SceneFramingTest, SubjectsStandWholeAndFillTheFrame) {
  struct Case {
    uint32_t scene;
    int groundRows;  // rows at the bottom that belong to the ground, not the subject
  };
  const Case cases[] = {{6, 84}, {7, 0},  {8, 0},   {19, 0},  {22, 53}, {23, 0},
                        {28, 0}, {29, 22}, {30, 32}, {31, 15}, {32, 26}, {35, 24}, {38, 0},
                        {39, 31}};
  constexpr int kMargin = 8;  // pixels
  for (const Case& c : cases) {
    for (uint32_t k : firstMiddleLast(c.scene)) {
      const ScenePicture picture = paintScenePicture(c.scene, k);
      const int bottom = picture.tone.rows - c.groundRows;
      const cv::Rect subject = shownExtent(picture, 0, bottom);
      const std::string where = "scene " + std::to_string(c.scene) + " picture " + std::to_string(k);
      ASSERT_FALSE(subject.empty()) << where;
      EXPECT_GE(subject.x, kMargin) << where;
      EXPECT_GE(subject.y, kMargin) << where;
      EXPECT_LE(subject.x + subject.width, picture.tone.cols - kMargin) << where;
      if (c.groundRows == 0) {
        EXPECT_LE(subject.y + subject.height, bottom - kMargin) << where;
      }
      EXPECT_GE(subject.height, picture.tone.rows / 2) << where;
    }
  }
}

// Pictures 0, a quarter, half, three quarters and the last of a clip:
// enough to catch a part that drifts out through an edge during the clip.
std::vector<uint32_t> quarters(uint32_t scene) {
  const uint32_t last = sceneShape(scene).frameCount;
  return {0, last / 4, last / 2, last * 3 / 4, last};
}

// Scenes whose sky things (clouds, smoke, stars, antennae) keep clear of
// the picture's top: cut by the top edge a cloud or a puff reads as sliced
// off. Nothing lit or inked in the top rows.
TEST(SceneFramingTest, SkyKeepsClearOfTheTop) {
  constexpr int kTopRows = 3;
  for (uint32_t n : {7u, 8u, 13u, 15u, 16u, 17u, 23u, 24u, 25u, 27u, 29u, 37u, 38u, 39u, 40u, 41u}) {
    for (uint32_t k : quarters(n)) {
      const ScenePicture picture = paintScenePicture(n, k);
      EXPECT_TRUE(shownExtent(picture, 0, kTopRows).empty()) << "scene " << n << " picture " << k;
    }
  }
}

// Ink drawn in the gaps of a solid subject (the rungs between the helix's
// strands, the wheel's spokes and hangers behind the frame's legs, the
// bicycle's tyres and spokes behind its frame and rider) is
// hidden wherever a part passes in front: no visible ink lies deep inside a
// painted part, where it reads as a line showing through it. "Deep" is a
// 5 x 5 block of painted pixels round the ink point, so ink ending at a
// part's edge is fine.
TEST(SceneFramingTest, GapInkNeverShowsThroughAPart) {
  constexpr int kReach = 2;     // pixels each side of an ink point
  constexpr uint8_t kLit = 24;  // tone above the black background
  for (uint32_t n : {19u, 23u, 31u, 33u}) {
    for (uint32_t k : quarters(n)) {
      const ScenePicture picture = paintScenePicture(n, k);
      int buried = 0;
      for (const auto& line : picture.ink) {
        for (const P2& p : line) {
          const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
          if (x < kReach || y < kReach || x >= picture.tone.cols - kReach || y >= picture.tone.rows - kReach)
            continue;
          bool allLit = true;
          for (int dy = -kReach; dy <= kReach && allLit; ++dy)
            for (int dx = -kReach; dx <= kReach && allLit; ++dx)
              allLit = picture.tone.at<uint8_t>(y + dy, x + dx) > kLit;
          if (allLit) ++buried;
        }
      }
      EXPECT_EQ(buried, 0) << "scene " << n << " picture " << k;
    }
  }
}

// Things of a group that must never touch (meshing gears, birds of a
// flock) stay separate shapes in every picture of the clip: the lit
// pixels, grown by a pixel each way so that a gap of two pixels or less
// counts as touching, fall into exactly the expected number of pieces.
TEST(SceneFramingTest, GroupedThingsNeverTouch) {
  struct Case {
    uint32_t scene;
    int pieces;
  };
  const Case cases[] = {{8, 3}, {18, 6}};
  const cv::Mat grow = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  for (const Case& c : cases) {
    for (uint32_t k = 0; k <= sceneShape(c.scene).frameCount; ++k) {
      const ScenePicture picture = paintScenePicture(c.scene, k);
      cv::Mat lit, labels;
      cv::compare(picture.tone, 24, lit, cv::CMP_GT);
      cv::dilate(lit, lit, grow);
      EXPECT_EQ(cv::connectedComponents(lit, labels, 8) - 1, c.pieces)
          << "scene " << c.scene << " picture " << k;
    }
  }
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
  // Outlines on the stream's finer grid, brought back to picture pixels: a
  // pixel is on a line when any of its stream pixels is.
  cv::Mat fine;
  cv::extractChannel(drawOutlines(traceScenePicture(painted), painted.tone.cols * kStreamScale,
                                  painted.tone.rows * kStreamScale),
                     fine, 0);
  cv::resize(fine, seen.lines, painted.tone.size(), 0.0, 0.0, cv::INTER_AREA);
  seen.lines = seen.lines > 0;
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
  // The tracer's blur and a pixel more, and the gap an outline leaves
  // before a shape that crosses in front of it, which moves with the shape.
  const int marginSide = 4 + static_cast<int>(std::ceil(kOverlapGapReach));
  const cv::Mat margin = cv::getStructuringElement(cv::MORPH_RECT, {2 * marginSide + 1, 2 * marginSide + 1});
  for (uint32_t n = 1; n <= kSceneCount; ++n) {
    const uint32_t pictures = sceneShape(n).frameCount + 1;
    for (uint32_t k : {1u, pictures / 2, pictures - 1}) {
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

      // Away from every painted change (by the margin above), each picture's outlines lie within two pixels of the other's:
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

// The five short scenes before the farewell each keep to their own family
// of hues; the dominant colour's hue (turns) lies in the family's range
// through the whole clip.
TEST(SceneClipTest, ShortScenesKeepTheirHueFamilies) {
  struct Case {
    uint32_t scene;
    double low, high;  // hue range in turns; low > high wraps through red
  };
  const Case cases[] = {{37, 0.5, 0.7},   // blue
                        {38, 0.03, 0.15},  // orange
                        {39, 0.2, 0.45},   // green
                        {40, 0.7, 0.9},    // violet
                        {41, 0.95, 0.03}};  // red
  for (const Case& c : cases) {
    const uint32_t last = sceneShape(c.scene).frameCount;
    for (uint32_t k : {0u, last / 2, last}) {
      const FrameColour colour = dominantColour(renderScenePicture(c.scene, k));
      const double r = colour.rgb.x, g = colour.rgb.y, b = colour.rgb.z;
      const double high = std::max({r, g, b}), low = std::min({r, g, b});
      ASSERT_GT(high, low) << "scene " << c.scene << " picture " << k;
      double hue = high == r ? (g - b) / (high - low) : high == g ? 2.0 + (b - r) / (high - low)
                                                               : 4.0 + (r - g) / (high - low);
      hue = std::fmod(hue / 6.0 + 1.0, 1.0);
      const bool inFamily = c.low < c.high ? hue >= c.low && hue <= c.high : hue >= c.low || hue <= c.high;
      EXPECT_TRUE(inFamily) << "scene " << c.scene << " picture " << k << " hue " << hue;
    }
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

// A subject that comes within a few rows of the picture's top or bottom
// reads as cut by the frame, even where nothing crosses it: every picture
// of the clip (a hop or a swing peaks between the quarters) keeps a clear
// band of 6% of the height above the subject, and below it where it does
// not stand on a ground that runs off the bottom.
TEST(SceneClipTest, SubjectsKeepAClearMarginAtTopAndBottom) {
  struct Case {
    uint32_t scene;
    bool bottomToo;
  };
  const Case cases[] = {{1, true},   {9, false},  {14, false}, {20, false},
                        {22, false}, {28, true},  {31, false}};
  for (const Case& c : cases) {
    for (uint32_t k = 0; k <= sceneShape(c.scene).frameCount; ++k) {
      const ScenePicture picture = paintScenePicture(c.scene, k);
      const int rows = picture.tone.rows;
      const int margin = static_cast<int>(std::ceil(0.06 * rows));
      const std::string where = "scene " + std::to_string(c.scene) + " picture " + std::to_string(k);
      const cv::Rect upper = shownExtent(picture, 0, rows / 2);
      ASSERT_FALSE(upper.empty()) << where;
      EXPECT_GE(upper.y, margin) << where;
      if (c.bottomToo) {
        // (A title being written may not reach the lower half yet.)
        const cv::Rect lower = shownExtent(picture, rows / 2, rows);
        if (!lower.empty()) {
          EXPECT_LE(lower.y + lower.height, rows - margin) << where;
        }
      }
    }
  }
}

// A ridge (mountains, hills) runs on past the picture's sides as a ridge
// does: where it meets a side it climbs gently at most, so no flank shoots
// up into the edge like a wall cut by the frame. The ridge is the top of
// the lit ground in the outer 24 columns (nothing else is lit there in
// these scenes). A still landscape is composed to reach both sides level
// or falling; a scrolling range brings peaks in and out through the sides,
// so its flanks there only have to stay gentle.
TEST(SceneClipTest, RidgesRunOffTheSidesWithoutAWall) {
  constexpr int kBand = 24;  // columns at each side
  struct Case {
    uint32_t scene;
    double slope;  // largest rise into a side, rows per column
  };
  const Case cases[] = {{13, 0.45}, {26, 0.1}};
  for (const Case& c : cases) {
    const uint32_t last = sceneShape(c.scene).frameCount;
    for (uint32_t k = 0; k <= last; k += std::max(1u, last / 12)) {
      const ScenePicture picture = paintScenePicture(c.scene, k);
      const auto ridgeAt = [&](int x) {
        for (int y = 0; y < picture.tone.rows; ++y)
          if (picture.tone.at<uint8_t>(y, x) > 24) return y;
        return picture.tone.rows;
      };
      const int cols = picture.tone.cols;
      for (const auto& [edge, inside] : {std::pair{0, kBand}, std::pair{cols - 1, cols - 1 - kBand}}) {
        const int rise = ridgeAt(inside) - ridgeAt(edge);
        EXPECT_LE(rise, c.slope * kBand) << "scene " << c.scene << " picture " << k << " side at column " << edge;
      }
    }
  }
}

// A picture whose lines all crowd into its upper part reads as lopsided,
// its lower part an empty field: the whale lies half under the water, its
// belly, flipper and the swell in front reach into the bottom third, which
// holds a fair share of the outlines all through the clip.
TEST(SceneClipTest, WhaleFillsThePicturesLowerThird) {
  const uint32_t last = sceneShape(37).frameCount;
  for (uint32_t k : {0u, last / 2, last}) {
    const Seen seen = seenOf(37, k);
    const int rows = seen.lines.rows;
    const int all = cv::countNonZero(seen.lines);
    const int low = cv::countNonZero(seen.lines.rowRange(rows - rows / 3, rows));
    ASSERT_GT(all, 0) << "picture " << k;
    EXPECT_GT(static_cast<double>(low) / all, 0.2) << "picture " << k;
  }
}

// The whale is one solid body in front of the sea, not a shape the water
// line runs through: its body's tone (the brightest above the swell in
// front) reaches from above the sea's surface to well under it, 40 px
// and more, the sea's edge stopping at its outline. Painted a tone darker
// under the water, the body's bright part ended at the surface, and the
// edge between the two ran across it eye to tail.
TEST(SceneClipTest, WhaleIsOneSolidBodyInFrontOfTheSea) {
  const uint32_t last = sceneShape(37).frameCount;
  for (uint32_t k : {0u, last / 3, 2 * last / 3, last}) {
    const cv::Mat tone = paintScenePicture(37, k).tone;
    // Down the picture's left edge, clear of the whale: black sky, then
    // the sea from its surface, then the swell.
    int surface = -1, swell = -1;
    for (int y = 0; y < tone.rows; ++y) {
      const int v = tone.at<uint8_t>(y, 1);
      if (surface < 0 && v > 24) surface = y;
      if (surface >= 0 && swell < 0 && v > tone.at<uint8_t>(surface + 4, 1) + 40) swell = y;
    }
    ASSERT_GT(surface, 0) << "picture " << k;
    ASSERT_GT(swell, surface + 40) << "picture " << k;
    double bodyTone = 0.0;
    cv::minMaxLoc(tone.rowRange(0, swell - 12), nullptr, &bodyTone);
    int top = tone.rows, bottom = -1;
    for (int y = 0; y < swell - 12; ++y)
      for (int x = 0; x < tone.cols; ++x)
        if (std::abs(tone.at<uint8_t>(y, x) - bodyTone) <= 6) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    EXPECT_LT(top, surface - 20) << "picture " << k;
    EXPECT_GT(bottom, surface + 40) << "picture " << k << ": the body's tone stops near the water line";
  }
}

// A growing tree's boughs stay under its leaves: a bough that outgrows
// the clump at its end pokes out of the crown as a bare, blunt stick, and
// one forking off below the crown crosses its scalloped bottom. In every
// picture no wood (reddish brown, red well over green) lies left or right
// of the leaves (green well over red), give or take an edge pixel; and no
// row shows more runs of wood than there are trees, so all that shows of
// each tree's wood is its one trunk.
TEST(SceneClipTest, TreeBoughsNeverPokeOutOfTheCrown) {
  constexpr int kTrees = 3;
  constexpr int kEdge = 2;  // pixels of anti-aliased rim
  const uint32_t last = sceneShape(16).frameCount;
  for (uint32_t k = 0; k <= last; k += 3) {
    const ScenePicture picture = paintScenePicture(16, k);
    const auto isWood = [](const cv::Vec3b& bgr) { return bgr[2] > 80 && bgr[2] > bgr[1] + 20; };
    const auto isLeaf = [](const cv::Vec3b& bgr) { return bgr[1] > 150 && bgr[1] > bgr[2] + 20; };
    int left = picture.colour.cols, right = -1;
    for (int y = 0; y < picture.colour.rows; ++y)
      for (int x = 0; x < picture.colour.cols; ++x)
        if (isLeaf(picture.colour.at<cv::Vec3b>(y, x))) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_LT(left, right) << "picture " << k;
    int poking = 0;
    for (int y = 0; y < picture.colour.rows; ++y)
      for (int x = 0; x < picture.colour.cols; ++x)
        if ((x < left - kEdge || x > right + kEdge) && isWood(picture.colour.at<cv::Vec3b>(y, x))) ++poking;
    EXPECT_EQ(poking, 0) << "picture " << k;
    for (int y = 0; y < picture.colour.rows; ++y) {
      // Runs a few pixels apart are one: a clump's rim dipping over a
      // trunk's top splits it with a pixel or two of leaf.
      int runs = 0, lastWood = -100;
      for (int x = 0; x < picture.colour.cols; ++x)
        if (isWood(picture.colour.at<cv::Vec3b>(y, x))) {
          if (x - lastWood > 2 * kEdge + 1) ++runs;
          lastWood = x;
        }
      EXPECT_LE(runs, kTrees) << "picture " << k << " row " << y;
    }
  }
}

// Masks of a colour picture's pixels that pass a test on their BGR values.
template <typename Keep>
cv::Mat colourMask(const cv::Mat& colour, Keep keep) {
  cv::Mat mask(colour.size(), CV_8UC1, cv::Scalar(0));
  for (int y = 0; y < colour.rows; ++y)
    for (int x = 0; x < colour.cols; ++x)
      if (keep(colour.at<cv::Vec3b>(y, x))) mask.at<uint8_t>(y, x) = 255;
  return mask;
}

// The balloons hang in front of the sky, whole above the hills: across
// each balloon's width, from its crown to below its basket, no hill shows,
// so no ridge runs behind an envelope, its rigging or the basket, and the
// basket stands clear of the ground line. A balloon is its orange parts
// (red well over green, brighter than the dim clouds), envelope, skirt and
// basket joined across the ropes' height; the hills are green.
TEST(SceneClipTest, BalloonsHangClearAboveTheHills) {
  constexpr int kClear = 8;  // pixels of sky under a basket
  const cv::Mat joinRopes = cv::getStructuringElement(cv::MORPH_RECT, {1, 61});
  const uint32_t last = sceneShape(24).frameCount;
  for (uint32_t k = 0; k <= last; k += 4) {
    const cv::Mat colour = paintScenePicture(24, k).colour;
    cv::Mat balloons = colourMask(colour, [](const cv::Vec3b& bgr) { return bgr[2] > 120 && bgr[2] > bgr[1] + 40; });
    const cv::Mat hills = colourMask(colour, [](const cv::Vec3b& bgr) { return bgr[1] > 40 && bgr[1] > bgr[2] + 20; });
    cv::dilate(balloons, balloons, joinRopes);
    cv::Mat labels, stats, centroids;
    const int pieces = cv::connectedComponentsWithStats(balloons, labels, stats, centroids, 8);
    ASSERT_GE(pieces - 1, 1) << "picture " << k;
    for (int i = 1; i < pieces; ++i) {
      const int left = stats.at<int>(i, cv::CC_STAT_LEFT), width = stats.at<int>(i, cv::CC_STAT_WIDTH);
      const int top = stats.at<int>(i, cv::CC_STAT_TOP);
      // The dilation reached 30 rows past the basket's floor.
      const int floor = top + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 30;
      const cv::Rect below(left, 0, width, std::min(colour.rows, floor + kClear));
      EXPECT_EQ(cv::countNonZero(hills(below)), 0) << "picture " << k << " balloon at column " << left;
    }
  }
}

// The steam leaves the chimney as a trail of separate puffs: the grey
// smoke (low in saturation, unlike the red engine) falls into several
// pieces in every picture; only the newest, the rightmost, ever touches
// the engine (no puff lying on the cab), and in most pictures it does,
// rising out of the chimney; and going back along the trail each puff
// stands higher and is bigger than the one after it (the newest, cut by
// the chimney's rim, and the oldest, shrinking away, left out). Puffs that
// overlap run together into one blob.
TEST(SceneClipTest, SmokeTrailsBackAsSeparatePuffsThatRiseAndGrow) {
  const cv::Mat reach = cv::getStructuringElement(cv::MORPH_RECT, {5, 5});
  const uint32_t last = sceneShape(27).frameCount;
  int pictures = 0, fromTheChimney = 0;
  for (uint32_t k = 0; k <= last; k += 3) {
    ++pictures;
    const cv::Mat colour = paintScenePicture(27, k).colour;
    const cv::Mat smoke = colourMask(colour, [](const cv::Vec3b& bgr) {
      const int high = std::max({bgr[0], bgr[1], bgr[2]}), low = std::min({bgr[0], bgr[1], bgr[2]});
      return high > 50 && high - low < 30;
    });
    const cv::Mat engine = colourMask(colour, [](const cv::Vec3b& bgr) { return bgr[2] > 50 && bgr[2] > bgr[1] + 40; });
    cv::Mat labels, stats, centroids;
    const int pieces = cv::connectedComponentsWithStats(smoke, labels, stats, centroids, 8);
    ASSERT_GE(pieces - 1, 4) << "picture " << k << ": the smoke runs together";
    std::vector<int> order;  // the pieces, newest (rightmost) first
    for (int i = 1; i < pieces; ++i) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return centroids.at<double>(a, 0) > centroids.at<double>(b, 0); });
    cv::Mat near;
    cv::dilate(engine, near, reach);
    for (size_t n = 0; n < order.size(); ++n) {
      cv::Mat piece, contact;
      cv::compare(labels, order[n], piece, cv::CMP_EQ);
      cv::bitwise_and(piece, near, contact);
      if (n == 0)
        fromTheChimney += cv::countNonZero(contact) > 0 ? 1 : 0;
      else
        EXPECT_EQ(cv::countNonZero(contact), 0) << "picture " << k << ": puff " << n << " lies on the engine";
    }
    for (size_t n = 2; n + 1 < order.size(); ++n) {
      const int older = order[n], newer = order[n - 1];
      EXPECT_LT(centroids.at<double>(older, 1), centroids.at<double>(newer, 1))
          << "picture " << k << ": puff " << n << " no higher than the one after it";
      EXPECT_GT(stats.at<int>(older, cv::CC_STAT_AREA), stats.at<int>(newer, cv::CC_STAT_AREA))
          << "picture " << k << ": puff " << n << " no bigger than the one after it";
    }
  }
  EXPECT_GE(2 * fromTheChimney, pictures) << "the smoke seldom comes out of the chimney";
}

// The flock is not a row of copies: its birds stand at different
// distances (the nearest at least twice the farthest's span) and each
// beats its wings in its own time, so in every picture their shapes
// (height for width) differ.
TEST(SceneClipTest, FlockBirdsDifferInSizeAndWingBeat) {
  const uint32_t last = sceneShape(18).frameCount;
  for (uint32_t k = 0; k <= last; ++k) {
    const ScenePicture picture = paintScenePicture(18, k);
    cv::Mat lit, labels, stats, centroids;
    cv::compare(picture.tone, 24, lit, cv::CMP_GT);
    const int pieces = cv::connectedComponentsWithStats(lit, labels, stats, centroids, 8);
    ASSERT_GE(pieces - 1, 5) << "picture " << k;
    double narrowest = 1e9, widest = 0.0, flattest = 1e9, tallest = 0.0;
    for (int i = 1; i < pieces; ++i) {
      const double width = stats.at<int>(i, cv::CC_STAT_WIDTH), height = stats.at<int>(i, cv::CC_STAT_HEIGHT);
      narrowest = std::min(narrowest, width);
      widest = std::max(widest, width);
      flattest = std::min(flattest, height / width);
      tallest = std::max(tallest, height / width);
    }
    EXPECT_GE(widest, 2.0 * narrowest) << "picture " << k;
    EXPECT_GT(tallest - flattest, 0.1) << "picture " << k;
  }
}

// Whether segments ab and cd cross (touching at an end counts as not).
bool segmentsCross(P2 a, P2 b, P2 c, P2 d) {
  const auto side = [](P2 p, P2 q, P2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The jellyfish's tentacles trail cleanly: in every picture no two of the
// ink lines that show (tentacles, and the bells' inner domes) cross.
TEST(SceneClipTest, JellyfishTentaclesNeverCross) {
  const uint32_t last = sceneShape(35).frameCount;
  for (uint32_t k = 0; k <= last; ++k) {
    const ScenePicture picture = paintScenePicture(35, k);
    int crossings = 0;
    for (size_t i = 0; i < picture.ink.size(); ++i)
      for (size_t j = i + 1; j < picture.ink.size(); ++j) {
        const std::vector<P2>& u = picture.ink[i];
        const std::vector<P2>& v = picture.ink[j];
        for (size_t a = 0; a + 1 < u.size(); ++a)
          for (size_t b = 0; b + 1 < v.size(); ++b)
            if (segmentsCross(u[a], u[a + 1], v[b], v[b + 1])) ++crossings;
      }
    EXPECT_EQ(crossings, 0) << "picture " << k;
  }
}

// The clock's two hands tell one time: wherever the minute hand points,
// the hour hand stands that share of the way from one hour to the next
// (its angle past the hour is a twelfth of the minute hand's), to within a
// degree. And they differ in shape: the hour hand is the short, broad one,
// ending short of where the minute hand still shows, and well over half as
// wide again where both pass. The hands are the dark paint on the face, found on
// rings round the face's centre (the centroid of the round white face),
// sampled bilinearly and weighted by darkness.
TEST(SceneObjectsTest, ClockHandsAgreeAndDifferInShape) {
  constexpr uint32_t kClock = 28;
  // Dark runs round a ring of radius rho: each run's weighted mean angle
  // (clockwise from twelve) and its angular width, in degrees.
  struct Run {
    double angle = 0.0, width = 0.0;
  };
  const auto runsOnRing = [](const cv::Mat& tone, cv::Point2d centre, double rho) {
    constexpr int kSamples = 3600;
    std::vector<double> dark(kSamples);
    for (int i = 0; i < kSamples; ++i) {
      const double a = 2.0 * std::numbers::pi * i / kSamples;
      const double x = centre.x + rho * std::sin(a) - 0.5, y = centre.y - rho * std::cos(a) - 0.5;
      const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
      const double fx = x - x0, fy = y - y0;
      const auto at = [&](int dx, int dy) { return static_cast<double>(tone.at<uint8_t>(y0 + dy, x0 + dx)); };
      const double v = (1 - fy) * ((1 - fx) * at(0, 0) + fx * at(1, 0)) + fy * ((1 - fx) * at(0, 1) + fx * at(1, 1));
      dark[static_cast<size_t>(i)] = std::clamp((200.0 - v) / 120.0, 0.0, 1.0);
    }
    // Start the walk round the ring at a light sample, so no run is split.
    int start = 0;
    while (start < kSamples && dark[static_cast<size_t>(start)] > 0.0) ++start;
    std::vector<Run> runs;
    double sum = 0.0, weighted = 0.0;
    int count = 0;
    for (int j = 1; j <= kSamples; ++j) {
      const int i = (start + j) % kSamples;
      const double w = dark[static_cast<size_t>(i)];
      if (w > 0.0) {
        // Unwrapped angle so a run through twelve averages correctly.
        const double a = 360.0 * (start + j) / kSamples;
        sum += w;
        weighted += w * a;
        ++count;
      } else if (count > 0) {
        runs.push_back({std::fmod(weighted / sum, 360.0), 360.0 * count / kSamples});
        sum = weighted = 0.0;
        count = 0;
      }
    }
    return runs;
  };
  const uint32_t last = sceneShape(kClock).frameCount;
  for (uint32_t k = 0; k <= last; k += 2) {
    const cv::Mat tone = paintScenePicture(kClock, k).tone;
    // The face: the biggest patch of its white, hands and hub (holes in
    // it) included.
    cv::Mat white;
    cv::compare(tone, 180, white, cv::CMP_GT);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(white, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    ASSERT_FALSE(contours.empty()) << "picture " << k;
    const auto face = std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
      return cv::contourArea(a) < cv::contourArea(b);
    });
    const cv::Moments m = cv::moments(*face);
    const cv::Point2d centre = {m.m10 / m.m00, m.m01 / m.m00};
    const double faceRadius = std::sqrt(m.m00 / std::numbers::pi);
    const std::vector<Run> outer = runsOnRing(tone, centre, 0.53 * faceRadius);
    const std::vector<Run> inner = runsOnRing(tone, centre, 0.3 * faceRadius);
    const std::string where = "picture " + std::to_string(k);
    ASSERT_EQ(outer.size(), 1u) << where << ": only the minute hand reaches the outer ring";
    ASSERT_EQ(inner.size(), 2u) << where << ": both hands cross the inner ring";
    const double minute = outer[0].angle;
    const auto apart = [](double a, double b, double turn = 360.0) { return std::abs(std::remainder(a - b, turn)); };
    const Run& hour = apart(inner[0].angle, minute) < apart(inner[1].angle, minute) ? inner[1] : inner[0];
    const Run& minuteInner = &hour == &inner[0] ? inner[1] : inner[0];
    EXPECT_LT(apart(minuteInner.angle, minute), 1.0) << where << ": the minute hand is straight";
    // Past its hour by a twelfth of the minute hand's angle.
    EXPECT_LT(apart(hour.angle, minute / 12.0, 30.0), 1.0)
        << where << " hour " << hour.angle << " minute " << minute;
    EXPECT_GT(hour.width, 1.6 * minuteInner.width) << where;
  }
}

// Every face of the die shown in its own tone shows its pips: each of the
// die's three face tones, where it covers a face's worth of the picture,
// holds black holes (the pips) in every picture of the clip. A face turned
// far enough to show in its tone but too flat for pips to be drawn read as
// a blank face. And the pips sit centred on their face.
TEST(SceneObjectsTest, EveryShownDieFaceHasCentredPips) {
  constexpr uint32_t kDie = 9;
  for (uint32_t k = 0; k <= sceneShape(kDie).frameCount; ++k) {
    const cv::Mat tone = paintScenePicture(kDie, k).tone;
    // The face tones: flat tones brighter than the floor (the die's faces
    // are the only parts above 60) covering a face's worth of pixels.
    std::vector<int> count(256);
    for (int y = 0; y < tone.rows; ++y)
      for (int x = 0; x < tone.cols; ++x) ++count[tone.at<uint8_t>(y, x)];
    std::vector<int> levels;
    for (int level = 61; level < 256; ++level)
      if (count[static_cast<size_t>(level)] >= 600) levels.push_back(level);
    int faces = 0;
    for (const int level : levels) {
      cv::Mat face;
      cv::inRange(tone, level, level, face);
      std::vector<std::vector<cv::Point>> contours;
      std::vector<cv::Vec4i> hierarchy;
      cv::findContours(face, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
      for (size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][3] >= 0 || cv::contourArea(contours[i]) < 600.0) continue;  // a hole, or a rim's sliver
        ++faces;
        int pips = 0;
        // The pips' layout is centred on its face: the mean of the pips'
        // centres (each a hole in the face) lies near the face's centre,
        // foreshortened or not, since a parallel view keeps centres (pips
        // laid out off the face's middle crowd one side of it).
        cv::Point2d pipSum{};
        for (int child = hierarchy[i][2]; child >= 0; child = hierarchy[static_cast<size_t>(child)][0]) {
          const auto& hole = contours[static_cast<size_t>(child)];
          if (cv::contourArea(hole) < 12.0) continue;
          ++pips;
          const cv::Moments pm = cv::moments(hole);
          pipSum += cv::Point2d{pm.m10 / pm.m00, pm.m01 / pm.m00};
        }
        EXPECT_GE(pips, 1) << "picture " << k << " face tone " << level;
        // Only a face alone in its tone, a four-cornered patch: a sliver
        // of a face nearly edge-on is painted in its neighbour's tone and
        // widens that patch beyond the face (its true edge is inked).
        std::vector<cv::Point> corners;
        cv::approxPolyDP(contours[i], corners, 0.02 * cv::arcLength(contours[i], true), true);
        if (pips == 0 || corners.size() != 4) continue;
        const cv::Moments fm = cv::moments(contours[i]);
        const cv::Point2d faceCentre = {fm.m10 / fm.m00, fm.m01 / fm.m00};
        const cv::Point2d pipCentre = pipSum / static_cast<double>(pips);
        EXPECT_LT(cv::norm(pipCentre - faceCentre), 0.08 * std::sqrt(fm.m00))
            << "picture " << k << " face tone " << level << ": pips off the face's centre";
      }
    }
    EXPECT_GE(faces, 1) << "picture " << k;
  }
}

// The die stands whole inside the picture with a margin and fills a fair
// share of its height (nearly half, turned any way), at every picture of
// its hops: the die is what is brighter than its floor (the floor and the
// shadow on it are the scene's darkest lit tones).
TEST(SceneObjectsTest, DieStandsWholeAndFillsTheFrame) {
  constexpr uint32_t kDie = 9;
  constexpr int kMargin = 8;  // pixels
  for (uint32_t k = 0; k <= sceneShape(kDie).frameCount; ++k) {
    const cv::Mat tone = paintScenePicture(kDie, k).tone;
    cv::Mat die;
    cv::compare(tone, 80, die, cv::CMP_GT);
    const cv::Rect box = cv::boundingRect(die);
    ASSERT_FALSE(box.empty()) << "picture " << k;
    EXPECT_GE(box.x, kMargin) << "picture " << k;
    EXPECT_GE(box.y, static_cast<int>(std::ceil(0.06 * tone.rows))) << "picture " << k;
    EXPECT_LE(box.x + box.width, tone.cols - kMargin) << "picture " << k;
    EXPECT_LE(box.y + box.height, tone.rows - kMargin) << "picture " << k;
    EXPECT_GE(box.height, 0.45 * tone.rows) << "picture " << k;
  }
}

// The die lands on the beat flat on a face: in the pictures within a
// twentieth of a beat of a landing, its upright edges stand upright on the
// screen, so the outline's leftmost column holds along a long straight run
// (over a third of the die's height). Resting on an edge, tipped, its sides
// slanted and no column held for more than a few rows.
TEST(SceneObjectsTest, DieLandsFlatOnAFace) {
  constexpr uint32_t kDie = 9;
  const uint32_t last = sceneShape(kDie).frameCount;
  int landings = 0;
  for (uint32_t k = 0; k <= last; ++k) {
    const double beats = kSceneBeats[kDie - 1] * k / last;
    if (std::abs(beats - std::round(beats)) > 0.05) continue;
    ++landings;
    const cv::Mat tone = paintScenePicture(kDie, k).tone;
    int top = -1, bottom = -1, leftmost = tone.cols;
    std::vector<int> leftAt(static_cast<size_t>(tone.rows), -1);
    for (int y = 0; y < tone.rows; ++y)
      for (int x = 0; x < tone.cols; ++x)
        if (tone.at<uint8_t>(y, x) > 80) {
          leftAt[static_cast<size_t>(y)] = x;
          leftmost = std::min(leftmost, x);
          if (top < 0) top = y;
          bottom = y;
          break;
        }
    ASSERT_GE(top, 0) << "picture " << k;
    int held = 0;
    for (const int x : leftAt)
      if (x >= 0 && x <= leftmost + 1) ++held;
    EXPECT_GT(held, (bottom - top) / 3) << "picture " << k;
  }
  EXPECT_GE(landings, 4);
}

// The kite's line is tied where its spars cross: the line (the piece of
// ink reaching farthest down and right, to the flyer) starts on the cross
// spar (the long straight ink piece) and on the spine, where the sail's
// two halves meet (their tones differ a few pixels to either side).
TEST(SceneObjectsTest, KiteLineStartsWhereTheSparsCross) {
  constexpr uint32_t kKite = 41;
  const uint32_t last = sceneShape(kKite).frameCount;
  for (uint32_t k : {0u, last / 3, 2 * last / 3, last}) {
    const ScenePicture picture = paintScenePicture(kKite, k);
    const std::vector<P2>* line = nullptr;
    const std::vector<P2>* spar = nullptr;
    for (const auto& piece : picture.ink) {
      const P2 end = piece.back();
      if (line == nullptr || end.x + end.y > line->back().x + line->back().y) line = &piece;
      // The spar: long and straight, every point on the chord between its ends.
      const P2 a = piece.front(), b = piece.back();
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (length < 150.0) continue;
      bool straight = true;
      for (const P2& p : piece)
        straight = straight && std::abs((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / length < 1.0;
      if (straight) spar = &piece;
    }
    const std::string where = "picture " + std::to_string(k);
    ASSERT_NE(line, nullptr) << where;
    ASSERT_NE(spar, nullptr) << where;
    const P2 start = line->front(), a = spar->front(), b = spar->back();
    // Distance from the line's start to the spar.
    const double along = ((start.x - a.x) * (b.x - a.x) + (start.y - a.y) * (b.y - a.y)) /
                         ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    const double off = std::hypot(start.x - (a.x + along * (b.x - a.x)), start.y - (a.y + along * (b.y - a.y)));
    EXPECT_LT(off, 3.0) << where;
    EXPECT_GT(along, 0.2) << where;
    EXPECT_LT(along, 0.8) << where;
    const int x = static_cast<int>(start.x), y = static_cast<int>(start.y) + 6;
    const int left = picture.tone.at<uint8_t>(y, x - 6), right = picture.tone.at<uint8_t>(y, x + 6);
    EXPECT_GT(std::abs(left - right), 40) << where << ": the line starts off the spine";
  }
}

// The rain falls over the whole umbrella picture and the umbrella keeps
// it off: every sixth of the picture's width holds marks of rain (short
// pieces of ink, not level: falling streaks, and the splashes where drops
// hit the canopy), and none falls in the dry space under the canopy, from
// its lower edge down to the street. The canopy is
// the largest lit shape in the picture's upper half; where it spans, the
// space below its lowest lit pixel in each column is sheltered.
TEST(SceneObjectsTest, RainFallsEverywhereButUnderTheUmbrella) {
  constexpr uint32_t kUmbrella = 40;
  for (uint32_t k = 0; k <= sceneShape(kUmbrella).frameCount; ++k) {
    const ScenePicture picture = paintScenePicture(kUmbrella, k);
    const cv::Mat& tone = picture.tone;
    cv::Mat lit, labels, stats, centroids;
    cv::compare(tone.rowRange(0, tone.rows / 2), 24, lit, cv::CMP_GT);
    const int shapes = cv::connectedComponentsWithStats(lit, labels, stats, centroids, 8);
    int canopy = 0;
    for (int i = 1; i < shapes; ++i)
      if (canopy == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(canopy, cv::CC_STAT_AREA)) canopy = i;
    const std::string where = "picture " + std::to_string(k);
    ASSERT_GT(canopy, 0) << where;
    std::vector<int> lowest(static_cast<size_t>(tone.cols), -1);
    for (int y = 0; y < labels.rows; ++y)
      for (int x = 0; x < labels.cols; ++x)
        if (labels.at<int>(y, x) == canopy) lowest[static_cast<size_t>(x)] = y;
    const int left = stats.at<int>(canopy, cv::CC_STAT_LEFT);
    const int right = left + stats.at<int>(canopy, cv::CC_STAT_WIDTH) - 1;
    std::vector<int> perSixth(6, 0);
    int sheltered = 0;
    for (const auto& piece : picture.ink) {
      const P2 a = piece.front(), b = piece.back();
      const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
      // A mark of rain: short, straight, leaning and not level (the
      // puddles' rings and the canopy's ribs are long, the handle's hook
      // curved, the shaft upright).
      double path = 0.0;
      for (size_t i = 1; i < piece.size(); ++i) path += std::hypot(piece[i].x - piece[i - 1].x, piece[i].y - piece[i - 1].y);
      if (length < 5.0 || path > 20.0 || path > 1.1 * length || std::abs(dy) < 0.5 * std::abs(dx) ||
          std::abs(dx) < 0.15 * std::abs(dy))
        continue;
      const P2 mid = {0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
      ++perSixth[static_cast<size_t>(std::clamp(static_cast<int>(6.0 * mid.x / tone.cols), 0, 5))];
      const int x = static_cast<int>(mid.x);
      if (x > left + 10 && x < right - 10 && lowest[static_cast<size_t>(x)] >= 0 &&
          mid.y > lowest[static_cast<size_t>(x)] + 2.0)
        ++sheltered;
    }
    for (size_t i = 0; i < perSixth.size(); ++i) EXPECT_GE(perSixth[i], 1) << where << " sixth " << i;
    EXPECT_EQ(sheltered, 0) << where;
  }
}

// The rain and the puddles' ripples never run as doubled lines: streaks
// in neighbouring columns side by side, or a ripple flat enough that its
// near and far sides ran a few pixels apart, read as one line drawn twice.
// Over the whole clip the umbrella scene stays within the show's goal.
TEST(SceneObjectsTest, RainAndRipplesNeverRunDoubled) {
  constexpr uint32_t kUmbrella = 40;
  std::vector<EdgeFrame> frames;
  for (uint32_t k = 0; k <= sceneShape(kUmbrella).frameCount; ++k)
    frames.push_back(traceScenePicture(paintScenePicture(kUmbrella, k)));
  EXPECT_LE(doubledLineShare(frames, kStreamScale).share, 0.05);
}

// The rocket's flame ends inside its smoke: down the picture's middle
// column, under the lowest flame pixel (orange to yellow, saturated and
// bright; the rocket's red parts are a redder hue) comes smoke (a dim,
// nearly grey tone), never the black sky or the ground, in every picture.
// A flame painted over the smoke poked its tip out below it.
TEST(SceneObjectsTest, RocketFlameEndsInsideTheSmoke) {
  constexpr uint32_t kRocket = 30;
  // Hue in degrees, saturation and value (0..1) of a BGR pixel.
  const auto hsvOf = [](const cv::Vec3b& bgr) {
    const double b = bgr[0] / 255.0, g = bgr[1] / 255.0, r = bgr[2] / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    double hue = 0.0;
    if (high > low) {
      hue = high == r ? (g - b) / (high - low) : high == g ? 2.0 + (b - r) / (high - low) : 4.0 + (r - g) / (high - low);
      hue = std::fmod(hue * 60.0 + 360.0, 360.0);
    }
    return cv::Vec3d(hue, high > 0.0 ? (high - low) / high : 0.0, high);
  };
  for (uint32_t k = 0; k <= sceneShape(kRocket).frameCount; ++k) {
    const cv::Mat colour = paintScenePicture(kRocket, k).colour;
    const int x = colour.cols / 2;
    int lowestFlame = -1;
    for (int y = 0; y < colour.rows; ++y) {
      const cv::Vec3d p = hsvOf(colour.at<cv::Vec3b>(y, x));
      if (p[0] >= 20.0 && p[0] <= 60.0 && p[1] > 0.5 && p[2] > 0.5) lowestFlame = y;
    }
    if (lowestFlame < 0) continue;  // on the pad the smoke may hide all of it
    ASSERT_LT(lowestFlame + 3, colour.rows) << "picture " << k;
    const cv::Vec3d below = hsvOf(colour.at<cv::Vec3b>(lowestFlame + 3, x));
    EXPECT_LT(below[1], 0.3) << "picture " << k << ": not smoke under the flame's end";
    EXPECT_GT(below[2], 0.3) << "picture " << k << ": not smoke under the flame's end";
  }
}

// The heart's pulse trace and the strokes flying from it keep a clear gap
// from the heart: no ink comes within a few pixels of the heart's paint
// (everything lit in the tone picture; ink leaves no paint there) in any
// picture, from outside it (the gloss is ink on the heart, well inside its
// outline). A trace running on to the outline fused with it, and a spike
// passing under the heart showed cut off at its edge.
TEST(SceneObjectsTest, HeartTraceStaysClearOfTheHeart) {
  constexpr uint32_t kHeart = 7;
  constexpr int kClear = 8;  // pixels
  const cv::Mat reach = cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * kClear + 1, 2 * kClear + 1});
  for (uint32_t k = 0; k <= sceneShape(kHeart).frameCount; ++k) {
    const ScenePicture picture = paintScenePicture(kHeart, k);
    cv::Mat heart, near;
    cv::compare(picture.tone, 24, heart, cv::CMP_GT);
    cv::dilate(heart, near, reach);
    int touching = 0;
    for (const auto& piece : picture.ink)
      for (const P2& p : piece) {
        const int x = std::clamp(static_cast<int>(p.x), 0, near.cols - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, near.rows - 1);
        if (near.at<uint8_t>(y, x) != 0 && heart.at<uint8_t>(y, x) == 0) ++touching;
      }
    EXPECT_EQ(touching, 0) << "picture " << k;
  }
}

// The rocket's smoke rests flat on the ground: along the row just above
// the ground (the topmost row lit all the way across, found from the
// bottom up), the smoke is one unbroken run from its left end to its
// right. Round puffs standing side by side left dark notches between their
// feet, which traced as a line wobbling along the ground.
TEST(SceneObjectsTest, RocketSmokeRestsFlatOnTheGround) {
  constexpr uint32_t kRocket = 30;
  for (uint32_t k : firstMiddleLast(kRocket)) {
    const cv::Mat tone = paintScenePicture(kRocket, k).tone;
    int groundTop = tone.rows;
    while (groundTop > 0 && cv::countNonZero(tone.row(groundTop - 1) > 10) == tone.cols) --groundTop;
    const std::string where = "picture " + std::to_string(k);
    ASSERT_LT(groundTop, tone.rows) << where;
    ASSERT_GT(groundTop, tone.rows / 2) << where;
    const cv::Mat row = tone.row(groundTop - 2);
    int left = -1, right = -1;
    for (int x = 0; x < row.cols; ++x)
      if (row.at<uint8_t>(0, x) > 10) {
        if (left < 0) left = x;
        right = x;
      }
    ASSERT_GE(left, 0) << where << ": no smoke on the ground";
    EXPECT_GT(right - left, tone.cols / 3) << where << ": the smoke spreads along the ground";
    int gaps = 0;
    for (int x = left; x <= right; ++x) gaps += row.at<uint8_t>(0, x) <= 10 ? 1 : 0;
    EXPECT_EQ(gaps, 0) << where;
  }
}

// The ink of one star's mark, drawn alone at the middle of a small
// canvas, as it would show.
constexpr P2 kStarPlace = {40.0, 40.0};
std::vector<std::vector<P2>> starInk(double brightness, double beats, double phase = 0.0) {
  Canvas canvas = makeCanvas(80, 80);
  starMark(canvas, kStarPlace, brightness, beats, phase);
  return visibleInk(canvas);
}

struct Box {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  double across() const { return std::max(right - left, bottom - top); }
};
Box boxOf(const std::vector<std::vector<P2>>& pieces) {
  Box box;
  for (const auto& piece : pieces)
    for (const P2& p : piece) {
      box.left = std::min(box.left, p.x);
      box.right = std::max(box.right, p.x);
      box.top = std::min(box.top, p.y);
      box.bottom = std::max(box.bottom, p.y);
    }
  return box;
}

// Every star mark shows, keeps within kStarReach of its place at every
// moment of a beat (the skies' clearances round moons, masts and beams
// count on it) and stays centred on its place; all but the dots twinkle,
// growing and shrinking by a pixel or more over the beat, while the dots
// hold still.
TEST(SceneKitTest, StarMarksTwinkleInPlaceWithinTheirReach) {
  struct Case {
    const char* kind;
    double brightness;
    bool twinkles;
  };
  const Case cases[] = {{"dot", 0.1, false}, {"glint", 0.5, true}, {"four-pointed star", 0.8, true},
                        {"five-pointed star", 0.95, true}};
  for (const Case& c : cases) {
    double smallest = 1e9, largest = 0.0;
    for (int step = 0; step < 16; ++step) {
      const double beats = step / 16.0;
      const auto ink = starInk(c.brightness, beats, 0.3);
      const std::string where = std::string(c.kind) + " at beat " + std::to_string(beats);
      ASSERT_FALSE(ink.empty()) << where;
      for (const auto& piece : ink)
        for (const P2& p : piece)
          EXPECT_LE(std::hypot(p.x - kStarPlace.x, p.y - kStarPlace.y), kStarReach + 1e-9) << where;
      const Box box = boxOf(ink);
      EXPECT_NEAR(0.5 * (box.left + box.right), kStarPlace.x, 0.5) << where;
      smallest = std::min(smallest, box.across());
      largest = std::max(largest, box.across());
    }
    if (c.twinkles) {
      EXPECT_GE(largest - smallest, 1.0) << c.kind;
    } else {
      EXPECT_EQ(largest, smallest) << c.kind;
    }
  }
}

// A sky's stars are a mix, never a field of like marks: among the first
// eight stars of any sky there is a dot (one closed mark a few pixels
// across), a glint (two strokes crossing) and a pointed star (one closed
// outline well over ten pixels across).
TEST(SceneKitTest, EverySkyMixesDotsGlintsAndPointedStars) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    int dots = 0, glints = 0, pointed = 0;
    for (uint32_t i = 0; i < 8; ++i) {
      const auto ink = starInk(starBrightness(seed, i), 0.0);
      const double across = boxOf(ink).across();
      if (ink.size() == 2) ++glints;
      if (ink.size() == 1 && across <= 6.0) ++dots;
      if (ink.size() == 1 && across > 10.0) ++pointed;
    }
    EXPECT_GE(dots, 1) << "seed " << seed;
    EXPECT_GE(glints, 1) << "seed " << seed;
    EXPECT_GE(pointed, 1) << "seed " << seed;
  }
}

// Embers fly up out of the fire and die out: over its life each ember's
// head climbs all the way (in every picture higher than the last) from
// inside the flame, its streak trails below the head and shrinks, yet
// stays long enough (3 pixels) to show until it goes.
TEST(SceneKitTest, EmbersRiseAndShrinkAsTheyGo) {
  constexpr P2 kBase = {300.0, 280.0};
  constexpr double kSize = 50.0;
  constexpr uint32_t kCount = 5;
  const auto length = [](const std::vector<P2>& streak) {
    double sum = 0.0;
    for (size_t i = 1; i < streak.size(); ++i)
      sum += std::hypot(streak[i].x - streak[i - 1].x, streak[i].y - streak[i - 1].y);
    return sum;
  };
  for (uint32_t k = 0; k < kCount; ++k) {
    // One life, from just after the ember leaves the flame to just before
    // it dies: ember k is born where (beats / life + k / count) is whole.
    const double born = kEmberLife * (1.0 - static_cast<double>(k) / kCount);
    std::vector<P2> last;
    for (int step = 1; step < 40; ++step) {
      const std::vector<P2> streak = emberStreak(kBase, kSize, k, kCount, born + kEmberLife * step / 40.0);
      const std::string where = "ember " + std::to_string(k) + " step " + std::to_string(step);
      ASSERT_GE(streak.size(), size_t{2}) << where;
      EXPECT_LT(streak.front().y, streak.back().y) << where << ": the streak trails below its head";
      EXPECT_GE(length(streak), 3.0) << where;
      EXPECT_LE(length(streak), 16.0) << where;
      if (step == 1) {
        EXPECT_GT(streak.front().y, kBase.y - 1.5 * kSize) << where << ": it starts in the flame";
      } else {
        EXPECT_LT(streak.front().y, last.front().y) << where;
        EXPECT_LT(length(streak), length(last)) << where;
      }
      last = streak;
    }
    EXPECT_LT(last.front().y, kBase.y - 2.5 * kSize) << "ember " << k << " climbs well clear of the flame";
  }
}

// The stars of a night sky shine on black in every picture: each star's
// ink (everything inked wholly within the sky's band) has nothing painted
// within two pixels of it, neither a moon nor the dark hills, and the sky
// holds the same number of marks in every picture, so none is cut short
// or comes and goes.
TEST(SceneClipTest, NightStarsShineClearOfMoonAndHills) {
  struct Case {
    uint32_t scene;
    double skyBottom;  // picture rows above this hold only the sky's stars
  };
  const Case cases[] = {{34, sceneShape(34).height * kFireHorizon},  // the ground's back edge
                        {15, 56.0}};                                 // above the masts' lights
  constexpr int kReach = 2;
  for (const Case& c : cases) {
    std::optional<size_t> marks;
    for (uint32_t k = 0; k <= sceneShape(c.scene).frameCount; k += 3) {
      const ScenePicture picture = paintScenePicture(c.scene, k);
      size_t inSky = 0;
      int touching = 0;
      for (const auto& piece : picture.ink) {
        if (std::any_of(piece.begin(), piece.end(), [&](const P2& p) { return p.y >= c.skyBottom; })) continue;
        ++inSky;
        for (const P2& p : piece) {
          const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
          for (int dy = -kReach; dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx) {
              const int sx = std::clamp(x + dx, 0, picture.tone.cols - 1);
              const int sy = std::clamp(y + dy, 0, picture.tone.rows - 1);
              if (picture.tone.at<uint8_t>(sy, sx) > 2) ++touching;
            }
        }
      }
      const std::string where = "scene " + std::to_string(c.scene) + " picture " + std::to_string(k);
      EXPECT_EQ(touching, 0) << where;
      EXPECT_GE(inSky, size_t{6}) << where;
      if (!marks) marks = inSky;
      EXPECT_EQ(inSky, *marks) << where;
    }
  }
}

}  // namespace
