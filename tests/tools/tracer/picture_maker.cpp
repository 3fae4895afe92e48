// Generated test pictures for the tracer's tests and benchmarks.
#include "picture_maker.h"

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

// Paints a shaded background, then 24 filled shapes one over another, then optional noise. A
// single generator seeded by the caller feeds the steps in turn, so adding, removing or reordering
// a draw changes everything drawn after it. Noise comes last, which leaves the shapes the same for
// a given seed and layout whether it is on or off.
cv::Mat makeShapesPicture(int width, int height, uint64_t seed, double noiseSigma,
                          ShapeLayout layout) {
  cv::RNG rng(seed);
  cv::Mat picture(height, width, CV_8UC3);
  // Background: a gentle diagonal shade, no edges of its own.
  for (int y = 0; y < height; ++y) {
    cv::Vec3b* row = picture.ptr<cv::Vec3b>(y);
    for (int x = 0; x < width; ++x) {
      // Runs from 40 to at most 99, so the brightest channel reaches 119, just below the shapes'
      // minimum of 120.
      const int shade = 40 + (60 * (x + y)) / (width + height);
      row[x] = cv::Vec3b(static_cast<uint8_t>(shade), static_cast<uint8_t>(shade + 10),
                         static_cast<uint8_t>(shade + 20));
    }
  }
  const bool apart = layout == ShapeLayout::Apart;
  const int columns = 6;
  const int rows = 4;
  const int shapes = apart ? columns * rows : 24;
  const int scale = std::min(width, height);
  for (int i = 0; i < shapes; ++i) {
    const cv::Scalar colour(rng.uniform(120, 256), rng.uniform(120, 256), rng.uniform(120, 256));
    cv::Point centre(rng.uniform(0, width), rng.uniform(0, height));
    int size = rng.uniform(scale / 12, scale / 4);
    if (apart) {
      // Centred in its cell and reaching at most 0.28 of the cell from its
      // centre: shapes never touch each other or the border.
      const int cellWidth = width / columns;
      const int cellHeight = height / rows;
      const int cell = std::min(cellWidth, cellHeight);
      centre = cv::Point((i % columns) * cellWidth + cellWidth / 2,
                         (i / columns) * cellHeight + cellHeight / 2);
      // A 474 x 354 picture has 79-pixel cells, giving sizes 9 to 18. The lower limits keep the
      // range from being empty in tiny cells.
      size = rng.uniform(std::max(4, cell / 8), std::max(5, cell / 4));
    }
    switch (i % 4) {
      case 0: cv::circle(picture, centre, size, colour, cv::FILLED, cv::LINE_AA); break;
      case 1:
        cv::ellipse(picture, centre, cv::Size(size, size / 2), rng.uniform(0.0, 180.0), 0.0, 360.0,
                    colour, cv::FILLED, cv::LINE_AA);
        break;
      case 2: {
        // The sides are full lengths, so a corner lies about 1.12 times size from the centre, the
        // farthest reach of the four kinds.
        const cv::RotatedRect box(cv::Point2f(static_cast<float>(centre.x), static_cast<float>(centre.y)),
                                  cv::Size2f(static_cast<float>(size * 2), static_cast<float>(size)),
                                  static_cast<float>(rng.uniform(0.0, 90.0)));
        cv::Point2f corners[4];
        box.points(corners);
        std::vector<cv::Point> polygon;
        for (const cv::Point2f& c : corners) polygon.emplace_back(cv::Point(c));
        cv::fillConvexPoly(picture, polygon, colour, cv::LINE_AA);
        break;
      }
      default: {
        // The centre is one corner, so the triangle extends right and down from it: size 12 gives
        // offsets (12, 4) and (3, 12).
        const std::vector<cv::Point> triangle = {
            centre, centre + cv::Point(size, size / 3), centre + cv::Point(size / 4, size)};
        cv::fillConvexPoly(picture, triangle, colour, cv::LINE_AA);
        break;
      }
    }
  }
  if (noiseSigma > 0.0) {
    // Signed 16-bit values hold negative noise and sums outside 0..255; converting back clamps
    // them, so 40 - 45 ends as 0.
    cv::Mat noise(picture.size(), CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, 0.0, noiseSigma);
    cv::Mat noisy;
    picture.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(picture, CV_8UC3);
  }
  return picture;
}
