// Generated test pictures with real-world traits: overlapping shapes of
// different brightness on a shaded background, optional sensor noise.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

enum class ShapeLayout {
  Overlapping,  // shapes anywhere: outlines cross, meet the border, leave short pieces
  Apart,        // one shape per cell of a grid: every outline whole and long
};

// A width x height BGR picture of filled shapes (discs, ellipses, rotated
// rectangles, triangles) in varied colours over a gradient. seed picks
// sizes, places and colours; noiseSigma adds Gaussian noise (grey levels).
cv::Mat makeShapesPicture(int width, int height, uint64_t seed, double noiseSigma,
                          ShapeLayout layout = ShapeLayout::Overlapping);
