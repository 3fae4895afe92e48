// The tracer on hand-drawn edge masks and small synthetic pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/tracer/edge_tracer.h"

namespace {

cv::Mat maskFromRows(const std::vector<std::string>& rows) {
  cv::Mat mask = cv::Mat::zeros(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), CV_8UC1);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') mask.at<uint8_t>(static_cast<int>(y), static_cast<int>(x)) = 255;
  return mask;
}

// Test names from the cases' own names, spaces made underscores.
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& param) const {
    std::string name = param.param.name;
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    return name;
  }
};

bool isClosed(const Polyline& line) { return line.size() >= 5 && line.front() == line.back(); }

size_t closedCount(const EdgeFrame& frame) {
  size_t n = 0;
  for (const Polyline& line : frame)
    if (isClosed(line)) ++n;
  return n;
}

// What every linking must give, whatever the mask: points on edge pixels,
// neighbouring points 8-adjacent, every pixel inside a polyline used only
// there (junctions and closing points may repeat, as ends), and edge pixels
// next to a point: all of them in drawn shapes (coverage 1). In dense
// noise the knots and spurs that are dropped can leave a few pixels two
// away, so there the share asked for is the tracer's goal of 90%.
void expectSoundLinking(const cv::Mat& mask, const EdgeFrame& frame, double coverage = 1.0) {
  std::multiset<std::pair<int, int>> ends;
  std::multiset<std::pair<int, int>> insides;
  for (const Polyline& line : frame) {
    ASSERT_FALSE(line.empty());
    for (size_t i = 0; i < line.size(); ++i) {
      const PixelPoint p = line[i];
      ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < mask.cols && p.y < mask.rows);
      EXPECT_NE(mask.at<uint8_t>(p.y, p.x), 0) << p.x << "," << p.y;
      const bool end = i == 0 || i + 1 == line.size();
      (end ? ends : insides).insert({p.x, p.y});
      if (i > 0) {
        EXPECT_LE(std::abs(p.x - line[i - 1].x), 1);
        EXPECT_LE(std::abs(p.y - line[i - 1].y), 1);
      }
    }
  }
  for (const auto& inside : insides) {
    EXPECT_EQ(insides.count(inside), 1u) << "pixel traced twice: " << inside.first << "," << inside.second;
    EXPECT_EQ(ends.count(inside), 0u) << "pixel traced twice: " << inside.first << "," << inside.second;
  }
  size_t edgePixels = 0;
  size_t covered = 0;
  for (int y = 0; y < mask.rows; ++y)
    for (int x = 0; x < mask.cols; ++x) {
      if (mask.at<uint8_t>(y, x) == 0) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = insides.count({x + dx, y + dy}) != 0 || ends.count({x + dx, y + dy}) != 0;
      ++edgePixels;
      if (near) ++covered;
      if (coverage >= 1.0) {
        EXPECT_TRUE(near) << "edge pixel left out: " << x << "," << y;
      }
    }
  EXPECT_GE(static_cast<double>(covered), coverage * static_cast<double>(edgePixels));
}

struct LinkCase {
  const char* name;
  std::vector<std::string> rows;
  size_t polylines;
  size_t closed;
};

class LinkEdgesTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkEdgesTest, ChainsEveryPixelOnceAndClosesOnlyLoops) {
  const LinkCase& c = GetParam();
  const cv::Mat mask = maskFromRows(c.rows);
  const EdgeFrame frame = linkEdges(mask);
  expectSoundLinking(mask, frame);
  EXPECT_EQ(frame.size(), c.polylines);
  EXPECT_EQ(closedCount(frame), c.closed);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, LinkEdgesTest,
    testing::Values(
        LinkCase{"empty", {".....", ".....", "....."}, 0, 0},
        LinkCase{"dot", {".....", "..#..", "....."}, 1, 0},
        LinkCase{"line", {"........", ".######.", "........"}, 1, 0},
        // Canny's staircases: the corner pixels must not read as junctions.
        LinkCase{"staircase", {"##.....", ".##....", "..##...", "...##..", "....##."}, 1, 0},
        LinkCase{"thick bar", {"..........", ".########.", ".########.", ".........."}, 1, 0},
        LinkCase{"ring", {"........", ".######.", ".#....#.", ".#....#.", ".#....#.", ".######.", "........"}, 1, 1},
        LinkCase{"two rings", {"#####.####", "#...#.#..#", "#...#.#..#", "#####.####"}, 2, 2},
        LinkCase{"diagonal diamond", {"...#...", "..#.#..", ".#...#.", "..#.#..", "...#..."}, 1, 1},
        // A junction splits the T into its three arms.
        LinkCase{"tee", {"#######", "...#...", "...#...", "...#..."}, 3, 0},
        // A one-pixel spur next to a line is noise, not a branch.
        LinkCase{"spur", {"..#.....", "########", "........"}, 1, 0},
        // A loop hanging off a tail: the tail ends at the junction, the loop
        // starts there and comes back to it.
        LinkCase{"lasso", {"....###.", "...#...#", "####...#", "...#...#", "....###."}, 2, 1},
        LinkCase{"border square", {"####", "#..#", "#..#", "####"}, 1, 1}),
    CaseName());

TEST(LinkEdgesTest, StraightLineIsOnePolylineFromEndToEnd) {
  // The there-and-back walk of border following would give a loop of 2n-2
  // points here.
  const cv::Mat mask = maskFromRows({"..........", "..........", ".########.", ".........."});
  const EdgeFrame frame = linkEdges(mask);
  ASSERT_EQ(frame.size(), 1u);
  ASSERT_EQ(frame[0].size(), 8u);
  const std::set<int> ends = {frame[0].front().x, frame[0].back().x};
  EXPECT_EQ(ends, (std::set<int>{1, 8}));
}

struct SimplifyCase {
  const char* name;
  Polyline input;
  double tolerance;
  Polyline expected;
};

class SimplifyTest : public testing::TestWithParam<SimplifyCase> {};

TEST_P(SimplifyTest, KeepsOnlyPointsFartherThanTheTolerance) {
  Polyline line = GetParam().input;
  simplifyPolyline(line, GetParam().tolerance);
  EXPECT_EQ(line, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Polylines, SimplifyTest,
    testing::Values(
        SimplifyCase{"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 1.0, {{0, 0}, {4, 0}}},
        SimplifyCase{"corner", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, 1.0, {{0, 0}, {2, 0}, {2, 2}}},
        // 1-pixel wobble under a tolerance of 1 is dropped; 2 pixels stay.
        SimplifyCase{"small wobble", {{0, 0}, {2, 1}, {4, 0}, {6, 1}, {8, 0}}, 1.0, {{0, 0}, {8, 0}}},
        SimplifyCase{"large wobble", {{0, 0}, {2, 2}, {4, 0}}, 1.0, {{0, 0}, {2, 2}, {4, 0}}},
        SimplifyCase{"zero tolerance", {{0, 0}, {1, 0}, {2, 0}}, 0.0, {{0, 0}, {1, 0}, {2, 0}}},
        // Closed: the start is repeated, the far corners survive.
        SimplifyCase{"closed square",
                     {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}},
                     0.5,
                     {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}}),
    CaseName());

// Textbook Douglas-Peucker in exact arithmetic: the squared distance to
// the segment is a fraction compared by cross-multiplication, and the first
// of equally far points is kept.
__extension__ typedef __int128 Wide;  // products of squared distances

struct Fraction {
  Wide num;
  Wide den;
  bool operator>(const Fraction& o) const { return num * o.den > o.num * den; }
};

Fraction squaredDistance(PixelPoint p, PixelPoint a, PixelPoint b) {
  const Wide abx = b.x - a.x, aby = b.y - a.y, apx = p.x - a.x, apy = p.y - a.y;
  const Wide length2 = abx * abx + aby * aby;
  const Wide along = apx * abx + apy * aby;
  if (length2 == 0 || along <= 0) return {apx * apx + apy * apy, 1};
  if (along >= length2) return {(apx - abx) * (apx - abx) + (apy - aby) * (apy - aby), 1};
  const Wide cross = abx * apy - aby * apx;
  return {cross * cross, length2};
}

void referenceSimplify(const Polyline& line, size_t first, size_t last, const Fraction& limit,
                       std::vector<bool>& keep) {
  if (last <= first + 1) return;
  Fraction farthest{-1, 1};
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    const Fraction d = squaredDistance(line[i], line[first], line[last]);
    if (d > farthest) {
      farthest = d;
      at = i;
    }
  }
  if (!(farthest > limit)) return;
  keep[at] = true;
  referenceSimplify(line, first, at, limit, keep);
  referenceSimplify(line, at, last, limit, keep);
}

// Random 8-connected pixel chains with long straight runs, open and closed:
// the simplification must keep exactly the points the textbook method keeps
// (it skips straight runs and works on integers to get there faster).
TEST(SimplifyTest, KeepsWhatTheTextbookMethodKeepsOnPixelChains) {
  const int steps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  uint32_t state = 12345;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  // Tolerances as quarters: 1/4, 1 and 9/4 pixels.
  for (const int quarters : {1, 4, 9}) {
    for (int trial = 0; trial < 300; ++trial) {
      Polyline line = {{500, 500}};
      int direction = static_cast<int>(next(8));
      const size_t length = 3 + next(200);
      while (line.size() < length) {
        if (next(3) == 0) direction = (direction + static_cast<int>(next(3)) + 7) % 8;  // turn by -1, 0 or 1
        const size_t run = 1 + next(6);
        for (size_t i = 0; i < run && line.size() < length; ++i)
          line.push_back({line.back().x + steps[direction][0], line.back().y + steps[direction][1]});
      }
      if (trial % 4 == 0) line.push_back(line.front());
      std::vector<bool> keep(line.size(), false);
      keep.front() = keep.back() = true;
      const double tolerance = quarters / 4.0;
      referenceSimplify(line, 0, line.size() - 1, Fraction{quarters * quarters, 16}, keep);
      Polyline expected;
      for (size_t i = 0; i < line.size(); ++i)
        if (keep[i]) expected.push_back(line[i]);
      Polyline simplified = line;
      simplifyPolyline(simplified, tolerance);
      ASSERT_EQ(simplified, expected) << "tolerance " << tolerance << ", trial " << trial;
    }
  }
}

// Dense random masks, a quarter of the pixels set: every kind of knot and
// junction cluster. The linking keeps its work space between calls; what it
// returns must depend only on the mask, whatever was linked before and at
// whatever size.
TEST(LinkEdgesTest, ResultDependsOnlyOnTheMask) {
  auto randomMask = [](int width, int height, uint64_t seed) {
    cv::Mat mask(height, width, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(mask, cv::RNG::UNIFORM, 0, 4);
    cv::threshold(mask, mask, 2, 255, cv::THRESH_BINARY);  // a quarter of the pixels
    return mask;
  };
  const cv::Mat a = randomMask(53, 41, 1);
  const cv::Mat b = randomMask(53, 41, 2);
  const cv::Mat c = randomMask(97, 12, 3);
  const EdgeFrame first = linkEdges(a);
  expectSoundLinking(a, first, 0.9);
  for (const cv::Mat& other : {b, c, b}) {
    expectSoundLinking(other, linkEdges(other), 0.9);
    EXPECT_EQ(linkEdges(a), first);
  }
}

// Synthetic pictures, 80 x 60, grey 8-bit.
constexpr int kW = 80;
constexpr int kH = 60;

cv::Mat blankPicture() { return cv::Mat(kH, kW, CV_8UC1, cv::Scalar(120)); }

cv::Mat stepPicture() {
  cv::Mat p(kH, kW, CV_8UC1, cv::Scalar(40));
  p(cv::Rect(40, 0, kW - 40, kH)).setTo(cv::Scalar(200));
  return p;
}

cv::Mat rectanglePicture() {
  cv::Mat p(kH, kW, CV_8UC1, cv::Scalar(30));
  cv::rectangle(p, cv::Rect(20, 15, 40, 30), cv::Scalar(220), cv::FILLED);
  return p;
}

cv::Mat leftBorderPicture() {
  cv::Mat p(kH, kW, CV_8UC1, cv::Scalar(30));
  cv::rectangle(p, cv::Rect(0, 15, 40, 30), cv::Scalar(220), cv::FILLED);
  return p;
}

cv::Mat cornerDiscPicture() {
  cv::Mat p(kH, kW, CV_8UC1, cv::Scalar(30));
  cv::circle(p, cv::Point(0, 0), 35, cv::Scalar(220), cv::FILLED);
  return p;
}

cv::Mat noisePicture() {
  cv::Mat p(kH, kW, CV_8UC1);
  cv::RNG rng(20240611);
  rng.fill(p, cv::RNG::UNIFORM, 0, 256);
  return p;
}

bool allInside(const EdgeFrame& frame) {
  for (const Polyline& line : frame)
    for (const PixelPoint& p : line)
      if (p.x < 0 || p.y < 0 || p.x >= kW || p.y >= kH) return false;
  return true;
}

TEST(TracePictureTest, BlankPictureHasNoPolylines) {
  EXPECT_TRUE(tracePicture(blankPicture()).empty());
  EXPECT_TRUE(tracePicture(cv::Mat()).empty());
}

TEST(TracePictureTest, StepEdgeIsOneOpenStraightPolyline) {
  const EdgeFrame frame = tracePicture(stepPicture());
  ASSERT_EQ(frame.size(), 1u);
  const Polyline& line = frame[0];
  EXPECT_FALSE(line.front() == line.back());
  for (const PixelPoint& p : line) EXPECT_NEAR(p.x, 39.5, 1.5);
  // Straight: simplification leaves its two ends, one at each border.
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(std::min(line.front().y, line.back().y), 0);
  EXPECT_EQ(std::max(line.front().y, line.back().y), kH - 1);
}

TEST(TracePictureTest, FilledRectangleIsOneClosedOutline) {
  const EdgeFrame frame = tracePicture(rectanglePicture());
  ASSERT_EQ(frame.size(), 1u);
  const Polyline& line = frame[0];
  EXPECT_EQ(line.front(), line.back());
  // Every point on the rectangle's border (x 20..59, y 15..44), give or
  // take the pixel either side of the step.
  for (const PixelPoint& p : line) {
    const bool onSide = (std::abs(p.x - 20) <= 1 || std::abs(p.x - 59) <= 1) && p.y >= 14 && p.y <= 45;
    const bool onTopOrBottom = (std::abs(p.y - 15) <= 1 || std::abs(p.y - 44) <= 1) && p.x >= 19 && p.x <= 60;
    EXPECT_TRUE(onSide || onTopOrBottom) << p.x << "," << p.y;
  }
  // A rectangle keeps roughly its four corners and nothing much else.
  EXPECT_LE(line.size(), 13u);
}

struct BorderCase {
  const char* name;
  cv::Mat (*picture)();
};

class BorderShapeTest : public testing::TestWithParam<BorderCase> {};

TEST_P(BorderShapeTest, OutlineCutByTheBorderIsOneOpenPolylineEndingThere) {
  const EdgeFrame frame = tracePicture(GetParam().picture());
  ASSERT_EQ(frame.size(), 1u);
  ASSERT_TRUE(allInside(frame));
  const Polyline& line = frame[0];
  ASSERT_FALSE(line.front() == line.back());
  for (const PixelPoint& end : {line.front(), line.back()}) {
    const bool atBorder = end.x <= 0 || end.y <= 0 || end.x >= kW - 1 || end.y >= kH - 1;
    EXPECT_TRUE(atBorder) << end.x << "," << end.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BorderShapeTest,
                         testing::Values(BorderCase{"rectangle", leftBorderPicture},
                                         BorderCase{"disc", cornerDiscPicture}),
                         CaseName());

TEST(TracePictureTest, NoiseGivesBoundedOutput) {
  const cv::Mat picture = noisePicture();
  const cv::Mat edges = detectEdges(picture);
  const EdgeFrame linked = linkEdges(edges);
  size_t points = 0;
  for (const Polyline& line : linked) points += line.size();
  // At most every edge pixel once plus one closing point per loop.
  EXPECT_LE(points, static_cast<size_t>(cv::countNonZero(edges)) + linked.size());
  EXPECT_LE(points, static_cast<size_t>(kW * kH));
  EXPECT_TRUE(allInside(linked));
  EXPECT_TRUE(allInside(tracePicture(picture)));
}

TEST(TracePictureTest, SamePictureGivesTheSamePolylines) {
  // Noise plus shapes, and a copy living elsewhere in memory with another
  // row stride: the result may depend only on the pixels.
  cv::Mat picture = rectanglePicture();
  cv::circle(picture, cv::Point(30, 30), 12, cv::Scalar(90), cv::FILLED);
  cv::Mat noise = noisePicture();
  cv::addWeighted(picture, 0.8, noise, 0.2, 0.0, picture);
  cv::Mat wide(kH, kW + 13, CV_8UC1, cv::Scalar(0));
  cv::Mat view = wide(cv::Rect(7, 0, kW, kH));
  picture.copyTo(view);
  const EdgeFrame first = tracePicture(picture);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(tracePicture(picture), first);
  EXPECT_EQ(tracePicture(view), first);
  EXPECT_EQ(encodeStream(kW, kH, {first, first}), encodeStream(kW, kH, {tracePicture(view), first}));
}

// With fixed thresholds a faint step traces the same whatever else the
// picture holds; with thresholds taken from the picture, a crowd of strong
// edges elsewhere raises them until the faint step is lost.
TEST(TracePictureTest, FixedThresholdsKeepAFaintEdgeWhateverElseIsThere) {
  cv::Mat alone(120, 200, CV_8UC1, cv::Scalar(0));
  alone(cv::Rect(0, 60, 100, 60)).setTo(40);  // a faint step along y = 60, left half
  cv::Mat busy = alone.clone();
  for (int x = 110; x < 200; x += 6) busy(cv::Rect(x, 0, 3, 120)).setTo(255);  // strong stripes

  // The faint step's traced pixels, left of the stripes.
  auto faintStep = [](const EdgeFrame& frame) {
    std::set<std::pair<int32_t, int32_t>> points;
    for (const Polyline& line : frame)
      for (const PixelPoint& p : line)
        if (p.x < 95 && p.y > 40 && p.y < 80) points.insert({p.x, p.y});
    return points;
  };
  const auto fixedAlone = faintStep(tracePicture(alone, 0.0, kMinEdgeGradient));
  EXPECT_FALSE(fixedAlone.empty());
  EXPECT_EQ(faintStep(tracePicture(busy, 0.0, kMinEdgeGradient)), fixedAlone);
  EXPECT_TRUE(faintStep(tracePicture(busy, 0.0)).empty());
}

TEST(TracePictureTest, ColourAndGreyPicturesTraceAlike) {
  cv::Mat grey = rectanglePicture();
  cv::Mat bgr;
  cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
  EXPECT_EQ(tracePicture(bgr), tracePicture(grey));
}

}  // namespace
