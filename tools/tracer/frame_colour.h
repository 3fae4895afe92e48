// One line colour per picture, taken from the picture itself, and the
// smoothing over time that keeps neighbouring frames' colours close.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "data/show_types.h"

// The colour of a picture without saturated colour of its own: a soft sky
// blue, red, green, blue in 0..1.
inline constexpr Vec3 kDefaultLineColour = {0.55f, 0.80f, 1.0f};

struct FrameColour {
  Vec3 rgb;            // red, green, blue in 0..1
  float weight = 0.0f; // share of the picture's pixels behind rgb; 0: the picture is grey
};

// The dominant saturated colour of an 8-bit BGR (or BGRA) picture: the peak
// of a hue histogram of the saturated, not too dark pixels, each weighted by
// saturation times value, then the mean hue, saturation and value of the
// pixels around that peak. A grey, dark or single-channel picture gives
// kDefaultLineColour with weight 0.
FrameColour dominantColour(const cv::Mat& picture);

// One colour per frame, in frame order: frames without a colour of their
// own take the nearest frame's (the earlier one on a tie; kDefaultLineColour
// when no frame has one), then every colour becomes the 1-4-6-4-1 weighted
// mean of itself and its two neighbours on each side (frames past either end
// are left out and the weights renormalised). Components stay in 0..1.
std::vector<Vec3> smoothFrameColours(const std::vector<FrameColour>& frames);
