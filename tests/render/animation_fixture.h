// Builds EdgeAnimation objects for tests directly from frames of points, in
// the state the loader leaves them: verbatim stream, frame index, zeroed
// offsets, every drawable frame flagged for renewal, countdown 0.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "data/edge_animation.h"

namespace fixture {

using Point = std::pair<int32_t, int32_t>;
using Polyline = std::vector<Point>;
using Frame = std::vector<Polyline>;

inline void appendInt32(std::vector<uint8_t>& bytes, int32_t value) {
  uint8_t raw[4];
  std::memcpy(raw, &value, 4);
  bytes.insert(bytes.end(), raw, raw + 4);
}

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
  a.width = width;
  a.height = height;
  for (const std::vector<int32_t>& frame : frames) {
    a.frameStarts.push_back(static_cast<uint32_t>(a.stream.size()));
    for (int32_t v : frame) appendInt32(a.stream, v);
  }
  a.frameStarts.push_back(static_cast<uint32_t>(a.stream.size()));
  appendInt32(a.stream, kFrameEnd);
  a.frameCount = static_cast<uint32_t>(frames.size()) - 1;
  a.jitter.resize(frames.size());
  a.renewJitter.assign(frames.size(), false);
  for (uint32_t k = 0; k < a.frameCount; ++k) {
    a.jitter[k].assign(frames[k].size(), JitterOffset{});
    a.renewJitter[k] = true;
  }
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
