// The tracer's quality goals on generated pictures of the show's size:
// compact (at most 1.02 points per edge pixel before simplification),
// faithful (90% of edge pixels within a pixel of a stored polyline) and made
// of long strokes (90% of polylines at least 10 pixels).
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "picture_maker.h"
#include "tools/tracer/edge_tracer.h"
#include "tools/tracer/trace_quality.h"

namespace {

TEST(TraceQualityTest, PolylinePixelLengthCountsPixelsPassedThrough) {
  EXPECT_EQ(polylinePixelLength({}), 0u);
  EXPECT_EQ(polylinePixelLength({{3, 3}}), 1u);
  EXPECT_EQ(polylinePixelLength({{0, 0}, {9, 0}}), 10u);
  EXPECT_EQ(polylinePixelLength({{0, 0}, {4, 4}, {4, 9}}), 10u);
}

TEST(TraceQualityTest, MeasuresAgainstHandMadeEdges) {
  // A 10-pixel edge row; the polyline covers its left half only.
  cv::Mat edges = cv::Mat::zeros(5, 20, CV_8UC1);
  edges(cv::Rect(2, 2, 10, 1)).setTo(255);
  const EdgeFrame linked = {{{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}};
  const EdgeFrame traced = {{{2, 2}, {6, 2}}, {{9, 3}}};
  const TraceQuality q = measureTraceQuality(edges, linked, traced);
  EXPECT_EQ(q.edgePixels, 10u);
  EXPECT_EQ(q.linkedPoints, 5u);
  EXPECT_DOUBLE_EQ(q.pointsPerEdgePixel, 0.5);
  // Pixels 2..7 are within one of the stroke 2..6; the dot at (9, 3)
  // reaches 8..10 of the row.
  EXPECT_DOUBLE_EQ(q.coverage, 9.0 / 10.0);
  // 5 pixels and 1 pixel: neither is long.
  EXPECT_DOUBLE_EQ(q.longShare, 0.0);
}

struct QualityCase {
  const char* name;
  uint64_t seed;
  double noise;  // grey levels
};

const auto kQualityCases = testing::Values(QualityCase{"clean_a", 1, 0.0}, QualityCase{"clean_b", 2, 0.0},
                                           QualityCase{"noisy_a", 3, 4.0}, QualityCase{"noisy_b", 4, 6.0});

std::string qualityCaseName(const testing::TestParamInfo<QualityCase>& param) {
  return param.param.name;
}

class CompactCoverageTest : public testing::TestWithParam<QualityCase> {};

// Crossing outlines, junctions, border cuts: still compact and faithful.
TEST_P(CompactCoverageTest, FewPointsPerEdgePixelAndNearlyAllPixelsReached) {
  const cv::Mat picture = makeShapesPicture(474, 354, GetParam().seed, GetParam().noise);
  const TraceQuality q = measurePictureTrace(picture, kTraceTolerance);
  ASSERT_GT(q.edgePixels, 1000u) << "the picture must have edges to measure";
  EXPECT_LE(q.pointsPerEdgePixel, 1.02);
  EXPECT_GE(q.coverage, 0.90);
}

INSTANTIATE_TEST_SUITE_P(OverlappingShapes, CompactCoverageTest, kQualityCases, qualityCaseName);

class LongStrokeTest : public testing::TestWithParam<QualityCase> {};

// Separate shapes: every true outline is long, so short polylines could
// only come from the tracer breaking them up.
TEST_P(LongStrokeTest, PolylinesAreLongWhereThePictureAllows) {
  const cv::Mat picture =
      makeShapesPicture(474, 354, GetParam().seed, GetParam().noise, ShapeLayout::Apart);
  const TraceQuality q = measurePictureTrace(picture, kTraceTolerance);
  ASSERT_GT(q.edgePixels, 1000u) << "the picture must have edges to measure";
  EXPECT_GE(q.longShare, 0.90);
  EXPECT_LE(q.pointsPerEdgePixel, 1.02);
  EXPECT_GE(q.coverage, 0.90);
}

INSTANTIATE_TEST_SUITE_P(SeparateShapes, LongStrokeTest, kQualityCases, qualityCaseName);

}  // namespace
