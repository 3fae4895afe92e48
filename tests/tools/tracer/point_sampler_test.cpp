// The finale's point set: distinct points on the 4-pixel grid inside the
// margin, spread along the outline, filled outwards when it is short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "picture_maker.h"
#include "tools/tracer/edge_tracer.h"
#include "tools/tracer/point_sampler.h"

namespace {

constexpr int32_t kW = 474;
constexpr int32_t kH = 354;

// Every point on the grid (x, y = 2 mod 4), inside 6..size-4, none twice.
void expectGridPoints(const std::vector<PixelPoint>& points, int32_t width, int32_t height) {
  std::set<std::pair<int32_t, int32_t>> seen;
  for (const PixelPoint& p : points) {
    EXPECT_EQ(p.x % 4, 2) << p.x;
    EXPECT_EQ(p.y % 4, 2) << p.y;
    EXPECT_GE(p.x, 6);
    EXPECT_GE(p.y, 6);
    EXPECT_LE(p.x, width - 4);
    EXPECT_LE(p.y, height - 4);
    EXPECT_TRUE(seen.insert({p.x, p.y}).second) << "twice: " << p.x << "," << p.y;
  }
}

TEST(PointSamplerTest, GridLinesPerAxis) {
  // Lines at 6, 10, ... up to size - 4.
  const std::pair<int32_t, int32_t> cases[] = {{474, 117}, {354, 87}, {480, 118}, {360, 88},
                                               {10, 1}, {9, 0}, {0, 0}};
  for (const auto& [size, lines] : cases) EXPECT_EQ(gridLineCount(size), lines) << size;
}

Polyline circleOutline(double cx, double cy, double radius) {
  Polyline line;
  for (int i = 0; i <= 720; ++i) {
    const double a = i * 3.14159265358979323846 / 360.0;
    line.push_back({static_cast<int32_t>(std::lround(cx + radius * std::cos(a))),
                    static_cast<int32_t>(std::lround(cy + radius * std::sin(a)))});
  }
  return line;
}

TEST(PointSamplerTest, PointsFollowTheWholeOutline) {
  const double cx = 237, cy = 177, radius = 120;
  std::vector<PixelPoint> points;
  std::string error;
  ASSERT_TRUE(samplePointSet({circleOutline(cx, cy, radius)}, kW, kH, 100, points, error)) << error;
  ASSERT_EQ(points.size(), 100u);
  expectGridPoints(points, kW, kH);
  std::set<int> sectors;  // twelfths of the circle that hold a point
  for (const PixelPoint& p : points) {
    const double dx = p.x - cx, dy = p.y - cy;
    // Rounding the outline moves a point by up to half a pixel on each
    // axis, snapping by up to 2 more.
    EXPECT_NEAR(std::hypot(dx, dy), radius, 2.5 * std::sqrt(2.0) + 1e-9);
    sectors.insert(static_cast<int>(std::floor((std::atan2(dy, dx) + 3.15) / (6.3 / 12))));
  }
  EXPECT_EQ(sectors.size(), 12u);
}

TEST(PointSamplerTest, ShortOutlineIsKeptWholeAndFilledNearby) {
  // A ring of radius 8 snaps to a dozen or so grid points; 60 are asked.
  const Polyline ring = circleOutline(100, 100, 8);
  std::vector<PixelPoint> outlineOnly;
  std::string error;
  ASSERT_TRUE(samplePointSet({ring}, kW, kH, 1, outlineOnly, error));
  std::vector<PixelPoint> points;
  ASSERT_TRUE(samplePointSet({ring}, kW, kH, 60, points, error)) << error;
  ASSERT_EQ(points.size(), 60u);
  expectGridPoints(points, kW, kH);
  // Filled outwards: all within a few grid steps of the ring.
  for (const PixelPoint& p : points) EXPECT_LE(std::hypot(p.x - 100.0, p.y - 100.0), 8 + 4 * 4 + 3.0);
}

TEST(PointSamplerTest, EmptyOutlineFillsFromTheCentre) {
  std::vector<PixelPoint> points;
  std::string error;
  ASSERT_TRUE(samplePointSet({}, kW, kH, 49, points, error)) << error;
  ASSERT_EQ(points.size(), 49u);
  expectGridPoints(points, kW, kH);
  // Centre line 58 of 117 and 43 of 87: (238, 178); 49 points fill the
  // 7 x 7 block around it.
  for (const PixelPoint& p : points) {
    EXPECT_LE(std::abs(p.x - 238), 12);
    EXPECT_LE(std::abs(p.y - 178), 12);
  }
}

TEST(PointSamplerTest, OutlineOnTheBorderSnapsIntoTheMargin) {
  const Polyline frame = {{0, 0}, {kW - 1, 0}, {kW - 1, kH - 1}, {0, kH - 1}, {0, 0}};
  std::vector<PixelPoint> points;
  std::string error;
  ASSERT_TRUE(samplePointSet({frame}, kW, kH, 300, points, error)) << error;
  ASSERT_EQ(points.size(), 300u);
  expectGridPoints(points, kW, kH);
  for (const PixelPoint& p : points)
    EXPECT_TRUE(p.x == 6 || p.y == 6 || p.x == kW - 4 || p.y == kH - 4) << p.x << "," << p.y;
}

TEST(PointSamplerTest, AsksForAtMostTheWholeGrid) {
  const size_t capacity = 117u * 87u;
  std::vector<PixelPoint> points;
  std::string error;
  ASSERT_TRUE(samplePointSet({circleOutline(237, 177, 50)}, kW, kH, capacity, points, error)) << error;
  EXPECT_EQ(points.size(), capacity);
  expectGridPoints(points, kW, kH);
  EXPECT_FALSE(samplePointSet({}, kW, kH, capacity + 1, points, error));
  EXPECT_NE(error.find(std::to_string(capacity)), std::string::npos) << error;
  EXPECT_FALSE(samplePointSet({}, 8, 8, 1, points, error));
}

TEST(PointSamplerTest, ShowSizedPictureGivesTheFullDefaultSet) {
  const cv::Mat picture = makeShapesPicture(kW, kH, 7, 3.0);
  std::vector<PixelPoint> points;
  std::string error;
  ASSERT_TRUE(samplePointSet(linkEdges(detectEdges(picture)), kW, kH, kFinalePointCount, points, error))
      << error;
  EXPECT_EQ(points.size(), 5500u);
  expectGridPoints(points, kW, kH);
}

// A silhouette with room for the whole set gives only points inside it,
// its rim among them; a small one is kept whole and ringed by its nearest
// grid points; a mask of the wrong kind or a set bigger than the grid fails.
TEST(FilledPointSetTest, FillsTheSilhouetteFirst) {
  struct Case {
    const char* name;
    int radius;         // of the filled disc in the middle of the picture, pixels
    size_t count;
    double minInside;   // share of the points that must lie in the disc
  };
  const Case cases[] = {
      {"big disc", 170, kFinalePointCount, 1.0},
      {"small disc", 40, 400, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat mask(kH, kW, CV_8UC1, cv::Scalar(0));
    cv::circle(mask, {kW / 2, kH / 2}, c.radius, cv::Scalar(255), cv::FILLED);
    std::vector<PixelPoint> points;
    std::string error;
    ASSERT_TRUE(sampleFilledPointSet(mask, c.count, points, error)) << error;
    ASSERT_EQ(points.size(), c.count);
    expectGridPoints(points, kW, kH);
    size_t inside = 0;
    double farthest = 0.0;
    for (const PixelPoint& p : points) {
      const bool in = mask.at<uint8_t>(p.y, p.x) != 0;
      inside += in ? 1 : 0;
      farthest = std::max(farthest, std::hypot(p.x - kW / 2, p.y - kH / 2));
    }
    EXPECT_GE(static_cast<double>(inside), c.minInside * static_cast<double>(c.count));
    if (c.minInside == 0.0) {
      // Every grid point of the disc is taken; the rest hug it.
      size_t gridInDisc = 0;
      for (int y = 6; y <= kH - 4; y += 4)
        for (int x = 6; x <= kW - 4; x += 4) gridInDisc += mask.at<uint8_t>(y, x) != 0 ? 1u : 0u;
      EXPECT_EQ(inside, gridInDisc);
      EXPECT_LT(farthest, c.radius + 24.0);
    } else {
      // The points spread over the whole disc, not just one side of it.
      EXPECT_GT(farthest, c.radius - 6.0);
    }
  }

  std::vector<PixelPoint> points;
  std::string error;
  EXPECT_FALSE(sampleFilledPointSet(cv::Mat(kH, kW, CV_8UC3, cv::Scalar::all(0)), 10, points, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(sampleFilledPointSet(cv::Mat(20, 20, CV_8UC1, cv::Scalar(255)), 500, points, error));
  EXPECT_NE(error.find("grid points"), std::string::npos) << error;
}

}  // namespace
