// Measurement of trace quality against the detector's edge pixels.
#include "tools/tracer/trace_quality.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "tools/tracer/edge_tracer.h"

// Scores polylines against the edge pixels they were traced from. measurePictureTrace detects,
// links and simplifies, then hands all three results to measureTraceQuality, which takes point
// density from the linked lines and coverage and long share from the simplified ones. Length
// counts a joint between segments once: (0,0), (3,1), (3,5) gives 1 + 3 + 4 = 8 pixels.
size_t polylinePixelLength(const Polyline& polyline) {
  if (polyline.empty()) return 0;
  size_t length = 1;
  for (size_t i = 1; i < polyline.size(); ++i) {
    const int dx = std::abs(polyline[i].x - polyline[i - 1].x);
    const int dy = std::abs(polyline[i].y - polyline[i - 1].y);
    length += static_cast<size_t>(std::max(dx, dy));
  }
  return length;
}

TraceQuality measureTraceQuality(const cv::Mat& edges, const EdgeFrame& linked,
                                 const EdgeFrame& traced) {
  TraceQuality quality;
  cv::Mat edgeMask;
  cv::compare(edges, 0, edgeMask, cv::CMP_NE);
  quality.edgePixels = static_cast<size_t>(cv::countNonZero(edgeMask));
  // A pixel that occurs in several polylines counts each time, so the ratio below can exceed 1.
  for (const Polyline& line : linked) quality.linkedPoints += line.size();
  if (quality.edgePixels > 0)
    quality.pointsPerEdgePixel =
        static_cast<double>(quality.linkedPoints) / static_cast<double>(quality.edgePixels);

  // Rasterise the stored polylines with OpenCV's own line drawing, widen by
  // one pixel and count the edge pixels inside.
  cv::Mat drawn = cv::Mat::zeros(edges.size(), CV_8UC1);
  for (const Polyline& line : traced) {
    // A single point has no segment for the loop below to draw, so its pixel is set directly. at
    // takes row before column, and the point must lie inside the picture.
    if (line.size() == 1) drawn.at<uint8_t>(line[0].y, line[0].x) = 255;
    for (size_t i = 1; i < line.size(); ++i)
      cv::line(drawn, cv::Point(line[i - 1].x, line[i - 1].y), cv::Point(line[i].x, line[i].y),
               cv::Scalar(255), 1, cv::LINE_8);
  }
  cv::Mat reach;
  cv::dilate(drawn, reach, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
  cv::Mat covered;
  // Only edge pixels are kept, so lines drawn far from any edge do not lower the coverage.
  cv::bitwise_and(edgeMask, reach, covered);
  quality.coverage = quality.edgePixels == 0
                         ? 1.0
                         : static_cast<double>(cv::countNonZero(covered)) /
                               static_cast<double>(quality.edgePixels);

  // Each polyline weighs the same whatever its length: (0,0) to (9,0) is 10 pixels and counts as
  // long, (0,0) to (8,0) is 9 and does not.
  size_t longOnes = 0;
  for (const Polyline& line : traced)
    if (polylinePixelLength(line) >= kLongPolylinePixels) ++longOnes;
  quality.longShare = traced.empty() ? 1.0
                                     : static_cast<double>(longOnes) /
                                           static_cast<double>(traced.size());
  return quality;
}

TraceQuality measurePictureTrace(const cv::Mat& picture, double tolerance) {
  const cv::Mat edges = detectEdges(picture);
  const EdgeFrame linked = linkEdges(edges);
  // simplifyPolyline works in place, so it gets a copy and the linked points stay countable.
  EdgeFrame traced = linked;
  for (Polyline& line : traced) simplifyPolyline(line, tolerance);
  return measureTraceQuality(edges, linked, traced);
}
