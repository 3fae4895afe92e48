// The finale's point set: distinct samples of a picture's outline on a
// 4-pixel grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "tools/forge/show_files.h"

inline constexpr size_t kFinalePointCount = 5500;

// The grid: x and y are each 2 more than a multiple of 4 and lie inside the
// margin, 6 <= x <= width - 4 and 6 <= y <= height - 4.
inline constexpr int32_t kGridStep = 4;       // pixels
inline constexpr int32_t kGridLow = 6;        // first grid line, pixels
inline constexpr int32_t kGridHighMargin = 4; // last grid line at most size - 4

// Grid lines along an axis of the given size (0 when none fits).
int32_t gridLineCount(int32_t size);

// Picks count distinct grid points spread over the outline: every point the
// polylines pass through (segments included) is snapped to its nearest grid
// point, in outline order without repeats; when that yields count or more
// points, count of them are taken at even steps along that order; otherwise
// all of them are kept and the rest are the grid points nearest to them,
// filled outwards (from the grid's centre when the outline is empty).
// Fails with a message when the grid holds fewer than count points.
bool samplePointSet(const EdgeFrame& outline, int32_t width, int32_t height, size_t count,
                    std::vector<PixelPoint>& points, std::string& error);

// Picks count distinct grid points filling a silhouette (mask: CV_8UC1 of
// the picture's size, non-zero inside): first the grid points on its rim
// (inside, next to a grid point outside), then its inner points, spread
// evenly: every other point of every other row first, then the points
// between them. When the silhouette holds fewer than count grid points,
// all of them are kept and the rest are the grid points nearest to it,
// filled outwards. An empty mask is filled from the grid's centre. Fails
// with a message when the grid holds fewer than count points.
bool sampleFilledPointSet(const cv::Mat& mask, size_t count, std::vector<PixelPoint>& points,
                          std::string& error);
