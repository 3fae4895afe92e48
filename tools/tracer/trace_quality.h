// How well a set of polylines traces a picture's edge pixels: the figures
// the tracer is held to, measured the same way by tests and benchmarks.
#pragma once

#include <cstddef>

#include <opencv2/core.hpp>

#include "tools/forge/show_files.h"

struct TraceQuality {
  size_t edgePixels = 0;         // non-zero pixels of the detector's output
  size_t linkedPoints = 0;       // points of the polylines before simplification
  double pointsPerEdgePixel = 0; // linkedPoints / edgePixels (0 without edges)
  // share of the edge pixels within one pixel (8-neighbourhood) of a pixel
  // that the final polylines pass through; 1 without edges
  double coverage = 0;
  // share of the final polylines at least kLongPolylinePixels long (1
  // without polylines)
  double longShare = 0;
};

// A polyline "of n pixels" passes through n pixels: 1 plus the sum over its
// segments of max(|dx|, |dy|).
inline constexpr size_t kLongPolylinePixels = 10;

// Pixels that a polyline passes through, as defined above.
size_t polylinePixelLength(const Polyline& polyline);

// edges: the detector's output (non-zero on edges); linked: the polylines
// before simplification; traced: the polylines as stored.
TraceQuality measureTraceQuality(const cv::Mat& edges, const EdgeFrame& linked,
                                 const EdgeFrame& traced);

// Runs the tracer's stages on picture with the given tolerance and measures
// them.
TraceQuality measurePictureTrace(const cv::Mat& picture, double tolerance);
