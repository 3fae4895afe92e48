// Builds EdgeAnimation objects for tests from frames of points: the stream
// is written out and indexed by the show's own loader, so the object is in
// the state a loaded scene is in (zeroed offsets, every drawable frame
// flagged for renewal, countdown 0).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "data/edge_animation.h"
#include "data/show_format.h"

namespace fixture {

using Point = std::pair<int32_t, int32_t>;
using Polyline = std::vector<Point>;
using Frame = std::vector<Polyline>;

// The int32 values of one frame, closing kFrameEnd included.
inline std::vector<int32_t> frameValues(const Frame& frame) {
  std::vector<int32_t> values;
  for (size_t k = 0; k < frame.size(); ++k) {
    if (k > 0) values.push_back(kPolylineEnd);
    for (const Point& p : frame[k]) {
      values.push_back(p.first);
      values.push_back(p.second);
    }
  }
  values.push_back(kFrameEnd);
  return values;
}

// An animation over raw frame values (each frame's list ends with its own
// kFrameEnd). Every frame but the last is drawable, as in a shipped stream.
inline EdgeAnimation animationFromValues(int32_t width, int32_t height,
                                         const std::vector<std::vector<int32_t>>& frames) {
  EdgeAnimation a;
  appendInt32(a.stream, static_cast<int32_t>(kStreamHeaderSize));
  appendInt32(a.stream, width);
  appendInt32(a.stream, height);
  const uint8_t reserved[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  a.stream.insert(a.stream.end(), reserved, reserved + 14);
  for (const std::vector<int32_t>& frame : frames)
    for (int32_t v : frame) appendInt32(a.stream, v);
  appendInt32(a.stream, kFrameEnd);
  a.buildFrameIndex();
  return a;
}

// drawable frames of points, followed by one more (never drawn) frame.
inline EdgeAnimation animation(int32_t width, int32_t height, const std::vector<Frame>& drawable) {
  std::vector<std::vector<int32_t>> frames;
  for (const Frame& f : drawable) frames.push_back(frameValues(f));
  frames.push_back(frameValues({{{0, 0}}}));
  return animationFromValues(width, height, frames);
}

// The process-wide generator's formula, kept here so that tests predict
// offsets without calling the code under test.
struct ReferenceRandom {
  uint32_t state;
  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }
};

}  // namespace fixture
