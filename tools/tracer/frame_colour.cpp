// Dominant-colour picking and temporal smoothing of the per-frame colours.
#include "tools/tracer/frame_colour.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <opencv2/imgproc.hpp>

namespace {

// OpenCV's 8-bit HSV: hue 0..179 in steps of 2 degrees, saturation and
// value 0..255.
constexpr int kHueBins = 180;
constexpr int kMinSaturation = 64;   // about a quarter: paler pixels are grey
constexpr int kMinValue = 64;        // darker pixels carry no colour a viewer sees
constexpr int kPeakWindow = 5;       // bins each side summed when looking for the peak (10 degrees)
constexpr int kMeanWindow = 8;       // bins each side averaged around the peak (16 degrees)
// Below this share of coloured pixels a picture counts as grey.
constexpr double kMinColouredShare = 0.01;
constexpr double kPi = 3.14159265358979323846;

// C++ keeps the sign of a remainder, so the second addition brings negative bins back into range:
// bin -3 becomes 177. Windows around hue 0 thus take in the reds at both ends of the histogram.
int wrapBin(int bin) { return ((bin % kHueBins) + kHueBins) % kHueBins; }

float clampUnit(double v) {
  return static_cast<float>(v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v));
}

// hue in degrees, saturation and value in 0..1.
Vec3 hsvToRgb(double hue, double saturation, double value) {
  // The double remainder also takes negative hues: -30 becomes 330, so h is 5.5 and the last
  // branch applies. h stays below 6.
  const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
  const double chroma = value * saturation;
  const double x = chroma * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  double r = 0.0, g = 0.0, b = 0.0;
  if (h < 1.0) { r = chroma; g = x; }
  else if (h < 2.0) { r = x; g = chroma; }
  else if (h < 3.0) { g = chroma; b = x; }
  else if (h < 4.0) { g = x; b = chroma; }
  else if (h < 5.0) { r = x; b = chroma; }
  else { r = chroma; b = x; }
  // Lifts all three components equally so that the largest equals value. With value 1 and
  // saturation 0.5, chroma and m are both 0.5, giving components between 0.5 and 1.
  const double m = value - chroma;
  return {clampUnit(r + m), clampUnit(g + m), clampUnit(b + m)};
}

}  // namespace

FrameColour dominantColour(const cv::Mat& picture) {
  // Every early return below hands back this default; its weight of 0 is what tells
  // smoothFrameColours to borrow a neighbour's colour.
  FrameColour result{kDefaultLineColour, 0.0f};
  if (picture.empty() || (picture.channels() != 3 && picture.channels() != 4)) return result;
  cv::Mat bgr = picture;
  // 65535 / 257 is 255, so the full 16-bit range lands on the full 8-bit range. The conversion
  // writes to a new buffer, leaving the caller's pixels as they were.
  if (picture.depth() != CV_8U) picture.convertTo(bgr, CV_8U, picture.depth() == CV_16U ? 1.0 / 257.0 : 1.0);
  if (bgr.channels() == 4) cv::cvtColor(bgr, bgr, cv::COLOR_BGRA2BGR);
  cv::Mat hsv;
  cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);

  std::array<double, kHueBins> weight{};
  std::array<double, kHueBins> saturationSum{};
  std::array<double, kHueBins> valueSum{};
  std::array<double, kHueBins> pixelCount{};
  for (int y = 0; y < hsv.rows; ++y) {
    const cv::Vec3b* row = hsv.ptr<cv::Vec3b>(y);
    for (int x = 0; x < hsv.cols; ++x) {
      const int s = row[x][1];
      const int v = row[x][2];
      if (s < kMinSaturation || v < kMinValue) continue;
      const size_t bin = static_cast<size_t>(row[x][0] % kHueBins);
      // A fully saturated, bright pixel weighs 255 * 255 = 65025, one at both thresholds only
      // 4096, so a small vivid area can outweigh a larger dull one.
      const double w = static_cast<double>(s) * static_cast<double>(v);
      weight[bin] += w;
      saturationSum[bin] += w * s;
      valueSum[bin] += w * v;
      pixelCount[bin] += 1.0;
    }
  }

  int peak = -1;
  double peakWeight = 0.0;
  for (int bin = 0; bin < kHueBins; ++bin) {
    double sum = 0.0;
    for (int d = -kPeakWindow; d <= kPeakWindow; ++d) sum += weight[static_cast<size_t>(wrapBin(bin + d))];
    // The strict comparison lets the lowest bin win a tie and never accepts an empty window. A
    // peak therefore has weight near it, and since the mean window is the wider one, w is above 0
    // in the divisions below.
    if (sum > peakWeight) {
      peakWeight = sum;
      peak = bin;
    }
  }
  if (peak < 0) return result;

  // Hue is circular: average it as a direction.
  double cosSum = 0.0, sinSum = 0.0, w = 0.0, s = 0.0, v = 0.0, pixels = 0.0;
  for (int d = -kMeanWindow; d <= kMeanWindow; ++d) {
    const size_t bin = static_cast<size_t>(wrapBin(peak + d));
    const double angle = static_cast<double>(bin) * 2.0 * kPi / kHueBins;
    // Bins 179 and 1 (358 and 2 degrees) average to 0 this way; a plain mean of the numbers would
    // give 180 degrees, the opposite hue.
    cosSum += weight[bin] * std::cos(angle);
    sinSum += weight[bin] * std::sin(angle);
    w += weight[bin];
    s += saturationSum[bin];
    v += valueSum[bin];
    pixels += pixelCount[bin];
  }
  // Counts only the pixels within the mean window, not all coloured ones, so a picture whose
  // colours are spread thinly over many hues can still count as grey.
  const double share = pixels / static_cast<double>(hsv.total());
  if (share < kMinColouredShare) return result;
  const double hueDegrees = std::atan2(sinSum, cosSum) * 180.0 / kPi;
  result.rgb = hsvToRgb(hueDegrees, s / w / 255.0, v / w / 255.0);
  result.weight = static_cast<float>(share);
  return result;
}

std::vector<Vec3> smoothFrameColours(const std::vector<FrameColour>& frames) {
  const size_t n = frames.size();
  std::vector<Vec3> filled(n, kDefaultLineColour);
  // Nearest frame with a colour of its own, scanning outwards.
  for (size_t i = 0; i < n; ++i) {
    // Distance 0 tests the frame itself, so a frame with its own colour keeps it. Looking back
    // before looking ahead settles ties in favour of the earlier frame.
    for (size_t distance = 0; distance < n; ++distance) {
      if (i >= distance && frames[i - distance].weight > 0.0f) {
        filled[i] = frames[i - distance].rgb;
        break;
      }
      if (i + distance < n && frames[i + distance].weight > 0.0f) {
        filled[i] = frames[i + distance].rgb;
        break;
      }
    }
  }
  constexpr std::array<double, 5> kKernel = {1.0, 4.0, 6.0, 4.0, 1.0};
  std::vector<Vec3> smoothed(n);
  for (size_t i = 0; i < n; ++i) {
    double r = 0.0, g = 0.0, b = 0.0, total = 0.0;
    for (size_t k = 0; k < kKernel.size(); ++k) {
      // Both tests add before they subtract, because i + k - 2 would wrap around in size_t. k = 2
      // always passes, so total is at least 6; the first frame of a long scene uses weights 6, 4
      // and 1, total 11.
      if (i + k < 2 || i + k - 2 >= n) continue;
      const Vec3& c = filled[i + k - 2];
      r += kKernel[k] * c.x;
      g += kKernel[k] * c.y;
      b += kKernel[k] * c.z;
      total += kKernel[k];
    }
    smoothed[i] = {clampUnit(r / total), clampUnit(g / total), clampUnit(b / total)};
  }
  return smoothed;
}
