// Outlines behind a shape that crosses them stop short of it; outlines that
// a shape only touches stay whole.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "tools/scenes/raster.h"
#include "tools/scenes/scene_build.h"

namespace {

constexpr int32_t kWidth = 120, kHeight = 80;
// The shape behind: a grey block whose top edge runs along y = 20.
constexpr double kBlockTop = 20.0;
// The shape painted after it: a bar 10 px wide at x 55..65.
constexpr double kBarLeft = 55.0, kBarRight = 65.0;

struct Span {
  double top, bottom;  // picture pixels
};

struct Case {
  std::string name;
  std::vector<Span> bars;    // painted after the block, in this order
  double barGrey;            // the block is 0.5
  bool stamps;               // traced with the painting order (painted pictures), or without (footage)
  // Where along the block's top edge there must be a gap (x, picture
  // pixels); none, and the edge runs on right up to the bar.
  std::vector<std::pair<double, double>> gaps;
};

// Just beside the bar on each side.
const std::vector<std::pair<double, double>> kBesideBar = {{kBarLeft - 2.5, kBarLeft - 1.0},
                                                           {kBarRight + 1.0, kBarRight + 2.5}};

// Lit pixels of the traced outlines in a window of picture pixels (the
// outlines are drawn on the stream's finer grid).
int litIn(const cv::Mat& outlines, double x0, double x1, double y0, double y1) {
  const cv::Rect window(static_cast<int>(x0 * kStreamScale), static_cast<int>(y0 * kStreamScale),
                        static_cast<int>((x1 - x0) * kStreamScale), static_cast<int>((y1 - y0) * kStreamScale));
  cv::Mat grey;
  cv::extractChannel(outlines(window), grey, 0);
  return cv::countNonZero(grey);
}

TEST(OverlapGapTest, OutlinesStopShortOfWhatCrossesThemAndOnlyThat) {
  const std::array<Case, 6> cases = {{
      {"a bar crossing the edge", {{5.0, 40.0}}, 1.0, true, kBesideBar},
      {"the same picture traced without painting order", {{5.0, 40.0}}, 1.0, false, {}},
      {"a stripe inside the block, ending at its edge", {{kBlockTop, 40.0}}, 1.0, true, {}},
      {"a bar standing on the edge", {{5.0, kBlockTop}}, 1.0, true, {}},
      {"a bar of the block's own grey", {{5.0, 40.0}}, 0.5, true, {}},
      // Nothing meets the block's outline, so it is traced as one closed
      // line, which the gap opens without losing the rest of it.
      {"two bars just clear of the edge, one on each side", {{8.0, 18.0}, {22.0, 34.0}}, 1.0, true,
       {{kBarLeft - 1.0, kBarRight + 1.0}}},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas = makeCanvas(kWidth, kHeight, 3);
    const std::array<P2, 4> block = {P2{20, kBlockTop}, P2{100, kBlockTop}, P2{100, 60}, P2{20, 60}};
    fillPolygon(canvas, block, Rgb{0.5, 0.5, 0.5});
    for (const Span& span : c.bars) {
      const std::array<P2, 4> bar = {P2{kBarLeft, span.top}, P2{kBarRight, span.top},
                                     P2{kBarRight, span.bottom}, P2{kBarLeft, span.bottom}};
      fillPolygon(canvas, bar, Rgb{c.barGrey, c.barGrey, c.barGrey});
    }
    ScenePicture picture = scenePictureOf(canvas);
    if (!c.stamps) picture.stampSamples = cv::Mat();
    const cv::Mat outlines =
        drawOutlines(traceScenePicture(picture), kWidth * kStreamScale, kHeight * kStreamScale);

    // The block's top edge far from the bar is there in every case.
    EXPECT_GT(litIn(outlines, 25.0, 45.0, kBlockTop - 1.5, kBlockTop + 1.5), 0);
    EXPECT_GT(litIn(outlines, 75.0, 95.0, kBlockTop - 1.5, kBlockTop + 1.5), 0);
    if (c.gaps.empty()) {
      for (const auto& [x0, x1] : kBesideBar)
        EXPECT_GT(litIn(outlines, x0, x1, kBlockTop - 1.5, kBlockTop + 1.5), 0) << "x " << x0;
    } else {
      for (const auto& [x0, x1] : c.gaps)
        EXPECT_EQ(litIn(outlines, x0, x1, kBlockTop - 1.5, kBlockTop + 1.5), 0) << "x " << x0;
      // What is in front keeps its whole outline, above the block and on it.
      EXPECT_GT(litIn(outlines, kBarLeft - 1.0, kBarLeft + 1.0, 10.0, 17.0), 0);
      EXPECT_GT(litIn(outlines, kBarLeft - 1.0, kBarLeft + 1.0, 23.0, 33.0), 0);
    }
  }
}

}  // namespace
