// The tracer: a picture becomes edge polylines in its own pixel grid.
// OpenCV finds the edge pixels (Canny after a light blur, thresholds taken
// from the picture's own gradients); our linking walks them into polylines,
// each edge pixel used once, chains broken at junctions and ends, closed
// outlines returned closed. Deterministic: the same picture always gives the
// same polylines in the same order.
#pragma once

#include <opencv2/core.hpp>

#include "tools/forge/show_files.h"

// Douglas-Peucker tolerance in pixels used for the show's streams: about a
// pixel keeps every outline within reach of its edge pixels and drops most
// points of straight runs.
inline constexpr double kTraceTolerance = 1.0;

// Edge pixels of an 8-bit picture (grey, BGR or BGRA): a CV_8UC1 image of
// the picture's size, 255 on edges, 0 elsewhere. An empty picture gives an
// empty result.
cv::Mat detectEdges(const cv::Mat& picture);

// Links the non-zero pixels of a CV_8UC1 edge image into polylines. Redundant
// corner pixels of staircases and one-pixel spurs are dropped first (each
// lies next to a kept pixel); every remaining pixel then appears in exactly
// one polyline, once, in stream order. A closed outline comes back as one
// polyline whose last point repeats its first. All points lie inside the
// image.
EdgeFrame linkEdges(const cv::Mat& edges);

// Drops points that lie within tolerance pixels of the segment between the
// points kept around them (Douglas-Peucker). The first and last point always
// stay, so a closed polyline stays closed. tolerance <= 0 keeps every point.
void simplifyPolyline(Polyline& polyline, double tolerance);

// The least gradient that starts an edge in footage, whatever the picture
// (a clean step of about 30 grey levels).
inline constexpr double kMinEdgeGradient = 60.0;

// detectEdges, linkEdges, then simplifyPolyline on every polyline. A
// highThreshold above 0 replaces the thresholds taken from the picture's
// gradients by fixed ones (that gradient starts an edge, half of it
// continues one): pictures of flat tones then trace the same edges
// wherever they are, whatever else the picture holds.
EdgeFrame tracePicture(const cv::Mat& picture, double tolerance = kTraceTolerance,
                       double highThreshold = 0.0);
